// A small kost for API tests of rooms, tenants, bills and payments: a running server with the
// administrator logged in, one room type and helpers to read the document and answers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "billing/hitung.h"
#include "store/codec.h"
#include "support.h"

namespace lorvika::uji {

struct KostUji {
  ServerUji srv;
  int64_t tipeId = 0;

  // Sets up the administrator and a room type "Standar" of 800000 a month, deposit 500000.
  KostUji() {
    srv.siapkan();
    ubah([&](Data& d, Store& s) {
      tipeId = s.id();
      d.tipe.push_back(Tipe{tipeId, "Standar", 800000, 500000, ""});
    });
  }

  // Changes the document directly under the store lock (test set-up only).
  template <class F>
  void ubah(F f) {
    std::lock_guard<std::mutex> lk(srv.store->mu);
    f(*srv.store->D, *srv.store);
  }

  // The whole document as encoded now.
  std::string dokumen() {
    std::lock_guard<std::mutex> lk(srv.store->mu);
    return encodeData(*srv.store->D);
  }

  Data data() {
    std::lock_guard<std::mutex> lk(srv.store->mu);
    return *srv.store->D;
  }

  // The document after a recomputation of every balance, as the state read shows it.
  Data hitungData() {
    std::lock_guard<std::mutex> lk(srv.store->mu);
    hitung(*srv.store);
    return *srv.store->D;
  }

  Jawab post(const std::string& path, const std::string& body) { return srv.post(path, body); }

  // Checks a tenant in by the API (body fields as the client sends them) and returns the id.
  int64_t checkIn(const std::string& body) {
    Jawab j = post("/api/penghuni", body);
    EXPECT_EQ(j.status, 200) << j.body;
    struct Id {
      int64_t id = 0;
      static constexpr auto fields() { return std::tuple{fld("id", &Id::id)}; }
    } id;
    EXPECT_FALSE(decode(j.body, id)) << j.body;
    return id.id;
  }

  // Creates a room by the API and returns its id.
  int64_t kamar(const std::string& nama, const std::string& blok = "") {
    Jawab j = post("/api/kamar", strf(R"({"nama":"%s","tipeId":%lld,"blok":"%s"})", nama.c_str(),
                                      static_cast<long long>(tipeId), blok.c_str()));
    EXPECT_EQ(j.status, 200) << j.body;
    for (const auto& k : data().kamar)
      if (k.nama == nama) return k.id;
    return 0;
  }

  // Posts and expects the refusal `pesan` with status 400 and an unchanged document.
  void tolak(const std::string& path, const std::string& body, const std::string& pesan) {
    std::string sebelum = dokumen();
    Jawab j = post(path, body);
    EXPECT_EQ(j.status, 400) << path << " " << body;
    EXPECT_EQ(j.body, encode(Obj{{"error", json(pesan)}}) + "\n") << path << " " << body;
    EXPECT_EQ(dokumen(), sebelum) << path << " " << body;
  }
};

// The tenant's bills of one kind, in document order.
inline std::vector<Tagihan> tagihanDari(const Data& d, int64_t penghuniId, const std::string& jenis) {
  std::vector<Tagihan> v;
  for (const auto& t : d.tagihan)
    if (t.penghuniId == penghuniId && t.jenis == jenis) v.push_back(t);
  return v;
}

inline const Penghuni* penghuniDari(const Data& d, int64_t id) {
  for (const auto& p : d.penghuni)
    if (p.id == id) return &p;
  return nullptr;
}

template <class T>
T baca(const Jawab& j) {
  T out{};
  EXPECT_FALSE(decode(j.body, out)) << j.body;
  return out;
}

}  // namespace lorvika::uji
