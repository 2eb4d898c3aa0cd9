// The running program: its store, its API route table and the port it serves on. Start-up builds
// one App; tests build their own around a temporary data folder.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "server/api.h"

namespace lorvika {

struct App {
  Store* s = nullptr;
  RouteTable api;
  int port = 0;  // the port in use, for alamatLAN and the Google login
};

// The full API route table.
RouteTable ruteApi();

// Answers one request under /api/ (other than the Drive and phone routes). `reader` is the body
// reader of a POST, null for other methods.
void dispatch(App& app, const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader* reader);

// Registers every HTTP route of the program on svr, wrapped by the fault guard.
void pasangServer(httplib::Server& svr, App& app);

// Binds svr on all interfaces at port, or the next free one of 20 in all. Returns the port in
// use, or -1 with the last error in err.
int bukaPort(httplib::Server& svr, int port, std::string& err);

// The addresses other devices on the local network reach this server at, sorted.
std::vector<std::string> alamatLAN(int port);
// The rule behind alamatLAN: up, not loopback, not a virtual adapter, IPv4, not link-local.
std::vector<std::string> saringAlamat(const std::vector<platform::Antarmuka>& semua, int port);

}  // namespace lorvika
