// The handler contract of the API. A handler runs with the store lock held, may read and change
// the document freely, never saves (the dispatcher does) and returns either a result or an
// ApiErr. A failed POST leaves no trace: the dispatcher puts the document back as it was.
#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/codec.h"
#include "store/err.h"
#include "store/records.h"
#include "store/store.h"

namespace lorvika {

struct App;

// Writes (a part of) a JSON answer into w; see `Hasil::bagian`.
using Aliran = std::function<void(Penulis& w)>;

// The result of a handler: an error, or a JSON value (empty: the dispatcher answers {"ok":true}).
struct Hasil {
  Err err;
  Json val;
  // Set instead of val for a large answer: parts written one after the other, encoded at the
  // same time on threads of their own once the store lock is released, from what the handler
  // captured (a copy of the document costs little, see store/daftar.h).
  std::vector<Aliran> bagian;
  Hasil() = default;
  Hasil(Json v) : val(std::move(v)) {}
  Hasil(ApiErr e) : err(std::move(e)) {}
  Hasil(Err e) : err(std::move(e)) {}
};

struct Ctx {
  App& app;
  Store& s;
  const httplib::Request& r;
  httplib::Response& w;
  std::optional<User> u;  // the logged-in user, a copy taken when the request began
  std::string b;          // the body of a POST

  // Decodes the body into the handler's request record.
  template <class T>
  Err bind(T& out) const {
    if (b.empty() || decode(b, out)) return gagal("Data yang dikirim tidak valid");
    return std::nullopt;
  }
  // The acting user's display name for audit entries and stamps; "-" when none.
  std::string oleh() const { return u ? u->nama : "-"; }
};

using HandlerFn = std::function<Hasil(Ctx&)>;

struct Handler {
  HandlerFn fn;
  bool admin = false;
  bool tanpaLogin = false;
};

using RouteTable = std::map<std::string, Handler>;

// Writes a JSON answer: content type, Cache-Control no-store, the value and a line feed.
void tulisJSON(httplib::Response& w, int status, Json v);
// Sets body as the answer without copying it (large bodies are streamed from the buffer pool).
void kirimBody(httplib::Response& w, std::string&& body, const char* tipe);
void tulisError(httplib::Response& w, int status, const std::string& msg);
// Encodes the parts of a JSON answer side by side and sends them (status 200) as one.
void tulisBagian(httplib::Response& w, std::vector<Aliran> bagian);

// Largest accepted POST body, in bytes (40 MiB).
constexpr size_t kBodyMaks = 41943040;

}  // namespace lorvika
