// A small kost for the add-on module tests: a signed-in administrator, rooms and tenants put
// straight into the document, the clock fixed on a June day.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "store/codec.h"
#include "support.h"

namespace lorvika::uji {

struct KostModul {
  JamTetap jam{"2024-06-15 10:00:00"};
  ServerUji srv;

  KostModul() { srv.siapkan(); }

  Data& d() { return *srv.store->D; }

  int64_t kamar(const std::string& nama) {
    std::lock_guard<std::mutex> lk(srv.store->mu);
    int64_t id = srv.store->id();
    d().kamar.push_back(Kamar{id, nama, 0, "", "siap", "", true});
    return id;
  }
  int64_t penghuni(const std::string& nama, int64_t kamarId, const std::string& status = "aktif") {
    std::lock_guard<std::mutex> lk(srv.store->mu);
    Penghuni p;
    p.id = srv.store->id();
    p.nama = nama;
    p.kamarId = kamarId;
    p.masuk = "2024-01-01";
    p.siklus = 1;
    p.status = status;
    d().penghuni.push_back(p);
    return p.id;
  }

  // A successful POST, decoded into T.
  template <class T>
  T ok(const std::string& path, const std::string& body) {
    Jawab j = srv.post(path, body);
    EXPECT_EQ(j.status, 200) << path << " " << body << " -> " << j.body;
    T out{};
    if (j.status == 200) {
      EXPECT_FALSE(decode(j.body, out)) << j.body;
    }
    return out;
  }
  void ok(const std::string& path, const std::string& body) {
    Jawab j = srv.post(path, body);
    EXPECT_EQ(j.status, 200) << path << " " << body << " -> " << j.body;
  }

  // A refusal: 400 with exactly this message, and the document as it was (also the id counter).
  void tolak(const std::string& path, const std::string& body, const std::string& pesan) {
    std::string sebelum = encodeData(d());
    Jawab j = srv.post(path, body);
    EXPECT_EQ(j.status, 400) << path << " " << body;
    EXPECT_EQ(j.body, encode(Obj{{"error", json(pesan)}}) + "\n") << path << " " << body;
    EXPECT_EQ(encodeData(d()), sebelum) << path << " " << body;
  }

  std::string auditTerakhir() { return d().audit.empty() ? "" : d().audit.back().aksi; }
};

}  // namespace lorvika::uji
