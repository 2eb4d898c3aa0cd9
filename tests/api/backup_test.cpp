#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform.h"
#include "store/codec.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

const std::string kTidakValid = "{\"error\":\"File backup tidak valid\"}\n";

std::vector<std::string> backups(const ServerUji& srv) {
  auto v = platform::isiFolder(srv.folder / "backups");
  std::sort(v.begin(), v.end());
  return v;
}

Data dokumen(ServerUji& srv) {
  std::lock_guard<std::mutex> lk(srv.store->mu);
  return *srv.store->D;
}

// A kost with the administrator logged in and a few records, so a round trip has content.
struct Kost {
  ServerUji srv;
  std::string adminCookie;
  Kost() {
    srv.siapkan();
    adminCookie = srv.cookie;
    EXPECT_EQ(srv.post("/api/user", R"({"nama":"Andi","username":"andi","password":"sandi123","role":"petugas","aktif":true})").status, 200);
    std::lock_guard<std::mutex> lk(srv.store->mu);
    Data& d = *srv.store->D;
    d.tipe.push_back(Tipe{srv.store->id(), "Standar <AC> & TV", 800000, 500000, "AC\nTV"});
    d.kamar.push_back(Kamar{srv.store->id(), "A1", d.tipe[0].id, "Lt 1", "siap", "", false});
    d.ingat["5"] = "2024-03-01";
    d.seq["TG2403"] = 4;
  }
  void sebagaiAndi() {
    srv.cookie.clear();
    ASSERT_EQ(srv.post("/api/login", R"({"username":"andi","password":"sandi123"})").status, 200);
  }
};

}  // namespace

TEST(Backup, OnlyAdministratorsDownload) {
  Kost k;
  k.srv.cookie.clear();
  Jawab j = k.srv.get("/api/backup");
  EXPECT_EQ(j.status, 403) << "no session: 403 as well, not 401";
  EXPECT_EQ(j.body, "{\"error\":\"Hanya admin\"}\n");
  EXPECT_EQ(k.srv.post("/api/backup", "{}").status, 403);
  k.sebagaiAndi();
  j = k.srv.get("/api/backup");
  EXPECT_EQ(j.status, 403);
  EXPECT_EQ(j.body, "{\"error\":\"Hanya admin\"}\n");
  EXPECT_EQ(j.body.find("salt"), std::string::npos);
  // Staff cannot restore either (the dispatcher's own refusal).
  EXPECT_EQ(k.srv.post("/api/restore", j.body).status, 403);
}

TEST(Backup, RoundTripReproducesTheDocument) {
  JamTetap jam("2025-03-14 09:30:59");
  Kost k;
  Jawab j = k.srv.get("/api/backup");
  ASSERT_EQ(j.status, 200) << j.body;
  EXPECT_EQ(j.header("Content-Type"), "application/json");
  EXPECT_EQ(j.header("Content-Disposition"), "attachment; filename=\"backup-kost-20250314-0930.json\"");
  const Data sebelum = dokumen(k.srv);
  EXPECT_EQ(j.body, indent(encodeData(sebelum)));
  EXPECT_EQ(j.body.rfind("{\n \"settings\": {\n  \"nama\": \"Kost Melati\",", 0), 0u) << j.body.substr(0, 60);

  const auto salinan = backups(k.srv);
  Jawab r = k.srv.post("/api/restore", j.body);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "{\"ok\":true}\n");

  Data sesudah;
  ASSERT_FALSE(decode(k.srv.dataJson(), sesudah));
  EXPECT_EQ(sesudah.meta.id, sebelum.meta.id);
  EXPECT_EQ(sesudah.meta.rev, sebelum.meta.rev + 1);
  ASSERT_EQ(sesudah.audit.size(), sebelum.audit.size() + 1);
  EXPECT_EQ(sesudah.audit.back().aksi, "Memulihkan data dari file backup");
  EXPECT_EQ(sesudah.audit.back().oleh, "Bu Sari");
  // Apart from the stamped meta and the new audit entry the document is the one downloaded.
  Data a = sebelum, b = sesudah;
  a.meta = b.meta = DataMeta{};
  b.audit.pop_back();
  EXPECT_EQ(encodeData(a), encodeData(b));

  // A copy of the document as it was before the restore.
  auto baru = backups(k.srv);
  std::vector<std::string> tambah;
  std::set_difference(baru.begin(), baru.end(), salinan.begin(), salinan.end(), std::back_inserter(tambah));
  ASSERT_EQ(tambah.size(), 1u);
  EXPECT_EQ(tambah[0], "data-20250314-093059-sebelum-pulihkan.json");
  Data copy;
  ASSERT_FALSE(decode(bacaIsi(k.srv.folder / ("backups/" + tambah[0])), copy));
  EXPECT_EQ(encodeData(copy), encodeData(sebelum));

  // The administrator's session still works: the same account in the restored document.
  EXPECT_EQ(k.srv.get("/api/backup").status, 200);
}

TEST(Backup, InvalidFilesChangeNothing) {
  Kost k;
  Data d = dokumen(k.srv);
  d.settings.nama = "";
  const std::string tanpaNama = encodeData(d);
  d = dokumen(k.srv);
  d.users.clear();
  const std::string tanpaUser = encodeData(d);
  const std::string sebelum = k.srv.dataJson();
  const auto salinan = backups(k.srv);
  for (const std::string& body : {std::string("{}"), tanpaNama, tanpaUser, std::string("bukan json"),
                                  std::string(""), std::string("[1,2]"),
                                  std::string(R"({"settings":{"nama":"X"},"users":[{"id":"satu"}]})")}) {
    Jawab j = k.srv.post("/api/restore", body);
    EXPECT_EQ(j.status, 400) << body.substr(0, 40);
    EXPECT_EQ(j.body, kTidakValid) << body.substr(0, 40);
  }
  EXPECT_EQ(k.srv.dataJson(), sebelum);
  EXPECT_EQ(backups(k.srv), salinan) << "no copy is written for a refused file";
}

TEST(Backup, IdentityAndRevision) {
  Kost k;
  ASSERT_EQ(k.srv.post("/api/user", R"({"nama":"Citra","username":"citra","password":"sandi123","role":"admin","aktif":true})").status, 200);
  const Data kini = dokumen(k.srv);
  ASSERT_FALSE(kini.meta.id.empty());

  // No meta at all: the current identity stays, the revision ends above the current one.
  Data f = kini;
  f.meta = DataMeta{};
  ASSERT_EQ(k.srv.post("/api/restore", encodeData(f)).status, 200);
  Data d = dokumen(k.srv);
  EXPECT_EQ(d.meta.id, kini.meta.id);
  EXPECT_EQ(d.meta.rev, kini.meta.rev + 1);

  // Another identity with an older revision: the file's identity, the revision never goes down.
  f.meta = DataMeta{"abcd1234", 1, "2020-01-01T00:00:00+07:00", "lain"};
  const int64_t rev = d.meta.rev;
  ASSERT_EQ(k.srv.post("/api/restore", encodeData(f)).status, 200);
  d = dokumen(k.srv);
  EXPECT_EQ(d.meta.id, "abcd1234");
  EXPECT_EQ(d.meta.rev, rev + 1);

  // A higher revision in the file remains (and the save goes past it).
  f.meta.rev = 1000;
  ASSERT_EQ(k.srv.post("/api/restore", encodeData(f)).status, 200);
  EXPECT_EQ(dokumen(k.srv).meta.rev, 1001);
}

TEST(Backup, RestoredAccountsDecideTheSessions) {
  Kost k;
  const Data kini = dokumen(k.srv);
  const int64_t adminId = kini.users[0].id;

  // A file in which the administrator's id belongs to another account: the old session must not
  // become that account.
  Data f = kini;
  f.users[0].username = "orang.lain";
  f.users[0].nama = "Orang Lain";
  ASSERT_EQ(k.srv.post("/api/restore", encodeData(f)).status, 200);
  EXPECT_EQ(k.srv.get("/api/backup").status, 403);
  EXPECT_EQ(k.srv.post("/api/restore", encodeData(kini)).status, 401);

  // A file without the caller's account: the restore succeeds, the session ends with it.
  k.srv.cookie.clear();
  ASSERT_EQ(k.srv.post("/api/login", R"({"username":"orang.lain","password":"rahasia1"})").status, 200);
  f = kini;
  f.users.erase(f.users.begin());
  ASSERT_EQ(k.srv.post("/api/restore", encodeData(f)).status, 200);
  EXPECT_EQ(dokumen(k.srv).audit.back().oleh, "Orang Lain");
  EXPECT_EQ(k.srv.post("/api/restore", encodeData(kini)).status, 401);
  for (const auto& u : dokumen(k.srv).users) EXPECT_NE(u.id, adminId);
}
