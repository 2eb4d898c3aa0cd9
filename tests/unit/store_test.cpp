/*
 * Unit tests for Store, each opened over its own throwaway FolderUji through OpenStore. They cover
 * document numbering per prefix and month, the id counter, audit trimming, the first save with its
 * daily copies, loading an existing or damaged data.json, backup rotation, and the LORVIKA_PC
 * override read by namaPC. JamTetap pins the clock wherever a backup name depends on the time.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "store/codec.h"
#include "store/store.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;
namespace fs = std::filesystem;

namespace {

// Backup names begin with data-YYYYMMDD-HHMMSS, so sorting by name also sorts the copies oldest to
// newest, which is why tests can index into the result.
std::vector<std::string> backups(const FolderUji& f) {
  auto v = platform::isiFolder(f / "backups");
  std::sort(v.begin(), v.end());
  return v;
}

// Uses EXPECT rather than ASSERT, so a failed open does not stop the test and the returned pointer
// may then be null.
std::unique_ptr<Store> buka(const FolderUji& f) {
  std::unique_ptr<Store> s;
  auto e = OpenStore(f.path, s);
  EXPECT_FALSE(e) << (e ? e->msg : "");
  return s;
}

}  // namespace

TEST(Store, NomorPerPrefixAndMonth) {
  FolderUji f;
  auto s = buka(f);
  EXPECT_EQ(s->nomor("KW", "2024-05-02"), "KW-2405-0001");
  EXPECT_EQ(s->nomor("KW", "2024-05-30"), "KW-2405-0002");
  EXPECT_EQ(s->nomor("KW", "2024-04-30"), "KW-2404-0001");  // April after May continues April
  EXPECT_EQ(s->nomor("TG", "2024-05-01"), "TG-2405-0001");
  // A date that cannot be read still gets a number; its month part falls back to 0000.
  EXPECT_EQ(s->nomor("KW", "x"), "KW-0000-0001");
  // The counter key is the prefix plus yymm. Starting from 9999, the next number is 10000 and is
  // printed in full, so the counter neither wraps nor is cut to four digits.
  s->D->seq["KK2401"] = 9999;
  EXPECT_EQ(s->nomor("KK", "2024-01-15"), "KK-2401-10000");
  // id() hands out nextId and then advances it, so after the values 1 and 2 the field holds 3.
  EXPECT_EQ(s->id(), 1);
  EXPECT_EQ(s->id(), 2);
  EXPECT_EQ(s->D->nextId, 3);
}

TEST(Store, AuditKeepsNewest500) {
  FolderUji f;
  auto s = buka(f);
  // 501 entries against a cap of 500: the oldest entry, aksi 0, is the only one dropped.
  for (int i = 0; i < 501; ++i) s->audit("-", "aksi " + std::to_string(i));
  ASSERT_EQ(s->D->audit.size(), 500u);
  EXPECT_EQ(s->D->audit.front().aksi, "aksi 1");
  EXPECT_EQ(s->D->audit.back().aksi, "aksi 500");
}

TEST(Store, NewFolderWritesNothingUntilFirstSave) {
  FolderUji f;
  JamTetap jam("2024-03-01 09:00:00");
  auto s = buka(f);
  EXPECT_TRUE(fs::is_directory(f / "backups"));
  EXPECT_FALSE(fs::exists(f / "data.json"));
  EXPECT_EQ(s->D->settings.tema, "biru");
  EXPECT_EQ(s->D->settings.kasKat.size(), 10u);
  EXPECT_EQ(s->D->nextId, 1);

  // save() returns an error that tests as false on success.
  ASSERT_FALSE(s->save());
  std::string isi = bacaIsi(f / "data.json");
  EXPECT_NE(isi.find(R"("tipe":[],"kamar":[])"), std::string::npos);
  EXPECT_NE(isi.find(R"("seq":{})"), std::string::npos);
  // The first save gives the document an 8-character identity and sets rev to 1.
  EXPECT_EQ(s->D->meta.id.size(), 8u);
  EXPECT_EQ(s->D->meta.rev, 1);
  EXPECT_FALSE(fs::exists(f / "data.json.tmp"));

  // One daily copy for two saves on the same day, another after midnight.
  ASSERT_FALSE(s->save());
  EXPECT_EQ(backups(f).size(), 1u);
  // Moving the fixed clock past midnight starts a new day, so the next save makes a second harian
  // copy named after the new time.
  jam.atur("2024-03-02 00:00:01");
  ASSERT_FALSE(s->save());
  auto b = backups(f);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1], "data-20240302-000001-harian.json");
}

TEST(Store, OpenExistingDocument) {
  FolderUji f;
  tulisIsi(f / "data.json",
           R"({"settings":{"meterTempo":0},"users":[{"id":1,"username":"a"}],"nextId":0,"extra":1})");
  int64_t sebelum = sekarangMs();
  auto s = buka(f);
  EXPECT_GE(s->v, sebelum);
  // A stored meterTempo of 0 comes back as 7, and a nextId of 0 comes back as 1.
  EXPECT_EQ(s->D->settings.meterTempo, 7);
  EXPECT_EQ(s->D->nextId, 1);
  // Users without an identity: saved once at start, with a "mulai" copy of what was loaded.
  EXPECT_EQ(s->D->meta.rev, 1);
  std::string isi = bacaIsi(f / "data.json");
  // Opening this file rewrote it, and the unknown key extra was not kept.
  EXPECT_EQ(isi.find("extra"), std::string::npos);
  auto b = backups(f);
  ASSERT_EQ(b.size(), 2u);  // "mulai" and the first "harian"
  bool mulai = false;
  for (auto& n : b) mulai |= n.find("-mulai.json") != std::string::npos;
  EXPECT_TRUE(mulai);

  // A document that already has its identity is not rewritten at start.
  FolderUji g;
  tulisIsi(g / "data.json", R"({"users":[{"id":1}],"meta":{"id":"abcd0123","rev":4}})");
  std::string awal = bacaIsi(g / "data.json");
  auto t = buka(g);
  EXPECT_EQ(bacaIsi(g / "data.json"), awal);
  EXPECT_EQ(backups(g).size(), 1u);
}

TEST(Store, DamagedFileIsRefusedAndUntouched) {
  // Three failing inputs: an empty file, truncated JSON, and a nextId of the wrong type.
  for (std::string isi : {std::string(""), std::string("{\"kamar\":"), std::string(R"({"nextId":"x"})")}) {
    FolderUji f;
    tulisIsi(f / "data.json", isi);
    std::unique_ptr<Store> s;
    auto e = OpenStore(f.path, s);
    ASSERT_TRUE(e) << isi;
    EXPECT_EQ(e->msg.rfind("file data.json rusak: ", 0), 0u) << e->msg;
    EXPECT_NE(e->msg.find("(pulihkan dari folder backups)"), std::string::npos);
    // A refused file stays byte-for-byte as it was, and no backup is made from it.
    EXPECT_EQ(bacaIsi(f / "data.json"), isi);
    EXPECT_TRUE(backups(f).empty());
  }
}

TEST(Store, BackupRotationKeeps60) {
  FolderUji f;
  auto s = buka(f);
  for (int i = 0; i < 60; ++i) {
    char nama[64];
    // Seconds 00 to 59 give 60 copies, with 000000 the oldest.
    std::snprintf(nama, sizeof nama, "data-20240101-0000%02d-x.json", i);
    tulisIsi(f / ("backups/" + std::string(nama)), "{}");
  }
  tulisIsi(f / "backups/catatan.txt", "milik pengguna");
  tulisIsi(f / "backups/dat", "pendek");
  // This 61st copy pushes the count over 60, so the oldest copy is removed; catatan.txt and dat do
  // not follow the data- name pattern and are left alone.
  s->backup("uji");
  auto b = backups(f);
  EXPECT_EQ(b.size(), 62u);  // 60 copies plus the two foreign files
  EXPECT_EQ(std::count(b.begin(), b.end(), "data-20240101-000000-x.json"), 0);
  EXPECT_EQ(std::count(b.begin(), b.end(), "data-20240101-000001-x.json"), 1);
  EXPECT_EQ(std::count(b.begin(), b.end(), "catatan.txt"), 1);
}

TEST(Store, NamaPC) {
  setenv("LORVIKA_PC", "KASIR-1", 1);
  EXPECT_EQ(namaPC(), "KASIR-1");
  setenv("LORVIKA_PC", "", 1);
  // An empty LORVIKA_PC still yields a non-empty name.
  EXPECT_FALSE(namaPC().empty());
  unsetenv("LORVIKA_PC");
}

// A document of several pieces reaches the file whole, the daily copy matches it, and a save that
// cannot put its file in place reports it and leaves no temporary file behind.
TEST(Store, SaveWritesEveryPieceOrNothing) {
  FolderUji f;
  JamTetap jam("2024-03-01 09:00:00");
  auto s = buka(f);
  // 20000 bills make a document larger than 3 MiB, and the item text holds < > & to check that
  // encoding survives whole.
  for (int64_t i = 1; i <= 20000; ++i) {
    Tagihan t;
    t.id = i;
    t.no = "TG-2403-" + std::to_string(i);
    t.items = {Item{"Sewa kamar <A1> & listrik", 800000}};
    s->D->tagihan.push_back(std::move(t));
  }
  ASSERT_FALSE(s->save());
  const std::string isi = bacaIsi(f / "data.json");
  // 3u << 20 is 3145728 bytes.
  EXPECT_GT(isi.size(), 3u << 20);
  EXPECT_EQ(isi, encodeData(*s->D));
  auto b = backups(f);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(bacaIsi(f / ("backups/" + b[0])), isi);

  FolderUji g;
  auto t = buka(g);
  // A non-empty directory at the target path makes the rename of data.json.tmp fail.
  fs::create_directories(g / "data.json/isi");  // rename over it must fail
  auto e = t->save();
  ASSERT_TRUE(e);
  EXPECT_NE(e->msg.find("rename"), std::string::npos) << e->msg;
  EXPECT_FALSE(fs::exists(g / "data.json.tmp"));
  EXPECT_TRUE(fs::is_directory(g / "data.json/isi"));
}
