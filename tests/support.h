// Test support: a temporary data folder, a real server on an ephemeral loopback port, and a
// small HTTP client that keeps the session cookie like a browser does.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "server/app.h"
#include "store/clock.h"
#include "store/store.h"

namespace lorvika::uji {

// A fresh empty folder below the system's temporary folder, removed at destruction.
struct FolderUji {
  std::string path;
  FolderUji();
  ~FolderUji();
  std::string operator/(const std::string& nama) const { return path + "/" + nama; }
};

std::string bacaIsi(const std::string& path);
void tulisIsi(const std::string& path, const std::string& isi);

// Fixes the clock at a local time "YYYY-MM-DD HH:MM:SS" until destruction (or the next call).
struct JamTetap {
  std::atomic<int64_t> ms;
  explicit JamTetap(const std::string& waktu);
  ~JamTetap();
  void atur(const std::string& waktu);
  void maju(int64_t detik) { ms += detik * 1000; }
};
int64_t msLokal(const std::string& waktu);

struct Jawab {
  int status = 0;
  std::string body;
  httplib::Headers headers;
  std::string header(const std::string& k) const;
};

struct ServerUji {
  FolderUji folder;
  std::unique_ptr<Store> store;
  App app;
  httplib::Server svr;
  std::thread t;
  int port = 0;
  std::string cookie;  // "lorvika_sesi=..." once logged in

  explicit ServerUji(RouteTable tabel = ruteApi(), bool mulai = true);
  ~ServerUji();
  void start();

  Jawab get(const std::string& path, const httplib::Headers& h = {});
  Jawab post(const std::string& path, const std::string& body);
  Jawab postTanpaSesi(const std::string& path, const std::string& body);
  // set-up of the first administrator "admin" / "rahasia1" (logs in)
  void siapkan();
  std::string dataJson() const { return bacaIsi(folder / "data.json"); }
};

}  // namespace lorvika::uji
