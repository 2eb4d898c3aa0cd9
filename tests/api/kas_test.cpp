/*
 * Tests the cash ledger endpoints through the KostModul fixture: recording entries, voiding them,
 * and setting the opening balance and category list. Entry numbers are checked to restart for each
 * prefix and for each month of the entry date. Refusals are checked in the order the handler
 * validates the fields. The recorded time and user come from the fixture, not from the request.
 */
#include "modul_support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Returns a copy of the entry with the given number, or a default-constructed Kas when no entry
// matches.
Kas cariKas(const Data& d, const std::string& no) {
  for (const auto& k : d.kas)
    if (k.no == no) return k;
  return {};
}

}  // namespace

TEST(Kas, RefusalsInOrder) {
  KostModul k;
  // Each case breaks the earliest field the handler checks, so the message names the first failing
  // check in the order jenis, date, amount, description. jenis must be exactly lower-case masuk or
  // keluar. The day after the fixture's date is refused like an impossible date.
  struct Kasus {
    const char* body;
    const char* pesan;
  } kasus[] = {
      {R"({"jenis":"Masuk","tgl":"2024-06-15","ket":"x","jumlah":1})", "Jenis tidak valid"},
      {R"({"jenis":"","tgl":"besok","ket":"","jumlah":0})", "Jenis tidak valid"},
      {R"({"jenis":"keluar","tgl":"2024-06-16","ket":"x","jumlah":1})", "Tanggal tidak valid"},
      {R"({"jenis":"keluar","tgl":"2024-02-30","ket":"x","jumlah":1})", "Tanggal tidak valid"},
      {R"({"jenis":"keluar","tgl":"","ket":"","jumlah":0})", "Tanggal tidak valid"},
      {R"({"jenis":"masuk","tgl":"2024-06-15","ket":"x","jumlah":0})", "Isi jumlah uang"},
      {R"({"jenis":"masuk","tgl":"2024-06-15","ket":"","jumlah":-5})", "Isi jumlah uang"},
      {R"({"jenis":"masuk","tgl":"2024-06-15","ket":" \t ","jumlah":5})", "Isi keterangan"},
  };
  for (const auto& c : kasus) k.tolak("/api/kas", c.body, c.pesan);
  // None of the refused requests left an entry behind.
  EXPECT_TRUE(k.d().kas.empty());
}

TEST(Kas, NumbersPerPrefixAndMonthOfTheEntryDate) {
  KostModul k;
  Kas a = k.ok<Kas>("/api/kas",
                    R"({"jenis":"keluar","tgl":"2024-06-15","kategori":"Listrik PLN","ket":"  token listrik ","jumlah":150000})");
  // The number is KK for keluar, then the entry date's year and month as YYMM, then a four-digit
  // counter.
  EXPECT_EQ(a.no, "KK-2406-0001");
  EXPECT_EQ(a.ket, "token listrik");
  EXPECT_EQ(a.kategori, "Listrik PLN");
  EXPECT_EQ(a.userNama, "Bu Sari");
  EXPECT_NE(a.userId, 0);
  // waktu carries the clock's time of day, while tgl stays as sent.
  EXPECT_EQ(a.waktu, "2024-06-15 10:00:00");
  EXPECT_EQ(k.auditTerakhir(), "Mencatat kas keluar KK-2406-0001 Rp150000");

  EXPECT_EQ(k.ok<Kas>("/api/kas", R"({"jenis":"masuk","tgl":"2024-06-01","ket":"parkir","jumlah":5000})").no,
            "KM-2406-0001");
  // The key is matched without regard to case. The June keluar counter moves on to 2, while May
  // starts its own counter at 1.
  EXPECT_EQ(k.ok<Kas>("/api/kas", R"({"JENIS":"keluar","tgl":"2024-06-02","ket":"sapu","jumlah":1})").no,
            "KK-2406-0002");
  EXPECT_EQ(k.ok<Kas>("/api/kas", R"({"jenis":"keluar","tgl":"2024-05-31","ket":"air","jumlah":1})").no,
            "KK-2405-0001");
  // Manual entries carry no source key at all.
  std::string body = k.srv.post("/api/kas", R"({"jenis":"masuk","tgl":"2024-06-15","ket":"x","jumlah":2})").body;
  // The raw body is searched because decoding it into Kas would hide whether these keys were
  // present.
  EXPECT_EQ(body.find("sumber"), std::string::npos);
  EXPECT_EQ(body.find("batal"), std::string::npos);
}

TEST(Kas, VoidOnceWithReason) {
  KostModul k;
  Kas a = k.ok<Kas>("/api/kas", R"({"jenis":"keluar","tgl":"2024-06-15","ket":"x","jumlah":10})");
  std::string id = std::to_string(a.id);
  k.tolak("/api/kas/void", R"({"id":)" + id + R"(,"alasan":"  "})", "Tulis alasan pembatalan");
  k.tolak("/api/kas/void", R"({"id":99999,"alasan":"salah"})", "Catatan tidak ditemukan");
  k.ok("/api/kas/void", R"({"id":)" + id + R"(,"alasan":" salah ketik "})");
  Kas b = cariKas(k.d(), a.no);
  ASSERT_TRUE(b.batal);
  // The reason is stored as sent, spaces included, even though a blank reason was refused above.
  EXPECT_EQ(b.batal->alasan, " salah ketik ");
  EXPECT_EQ(b.batal->oleh, "Bu Sari");
  EXPECT_EQ(k.auditTerakhir(), "Membatalkan catatan kas KK-2406-0001");
  // A voided entry counts as not found, so it cannot be voided twice.
  k.tolak("/api/kas/void", R"({"id":)" + id + R"(,"alasan":"lagi"})", "Catatan tidak ditemukan");
}

TEST(Kas, AturCleansCategories) {
  KostModul k;
  // The opening balance may be negative. Blank categories are trimmed away, but duplicates are
  // kept.
  k.ok("/api/kas/atur", R"({"awal":-2500,"kat":[" Listrik ","","Air","Air"]})");
  EXPECT_EQ(k.d().settings.kasAwal, -2500);
  EXPECT_EQ(k.d().settings.kasKat, (std::vector<std::string>{"Listrik", "Air", "Air"}));
  EXPECT_EQ(k.auditTerakhir(), "Mengubah saldo awal & kategori kas");
  k.tolak("/api/kas/atur", R"({"awal":100,"kat":[" ",""]})", "Isi minimal satu kategori");
  // A missing list is refused in the same way as a list of blanks.
  k.tolak("/api/kas/atur", R"({"awal":100})", "Isi minimal satu kategori");
}
