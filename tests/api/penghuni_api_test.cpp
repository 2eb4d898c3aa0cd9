/*
 * Tests check-in and tenant edits through POST /api/penghuni on a KostUji server whose room type
 * costs 800000 a month with a 500000 deposit. Each test fixes the clock, creates rooms through the
 * API and checks tenants in. It then reads the document to check the tenant record, the rent and
 * deposit bills, any opening-balance payment and the audit line. Refusals go through
 * KostUji::tolak, which also requires the encoded document to stay exactly as it was.
 */
#include <gtest/gtest.h>

#include "kost_uji.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Check-in body; extra fields in lain are appended after a comma only when non-empty.
std::string masuk(const std::string& nama, int64_t kamarId, const std::string& tgl, const std::string& lain = "") {
  return strf(R"({"nama":"%s","kamarId":%lld,"masuk":"%s"%s%s})", nama.c_str(), (long long)kamarId,
              tgl.c_str(), lain.empty() ? "" : ",", lain.c_str());
}

}  // namespace

TEST(CheckIn, HariIniDenganDeposit) {
  JamTetap jam("2024-03-15 08:00:00");
  KostUji k;
  int64_t a1 = k.kamar("A1");
  // The status and tagihMulai sent by the client are ignored on check-in: the tenant becomes
  // active, and the billing position is set by the server.
  int64_t id = k.checkIn(masuk("  Budi  ", a1, "2024-03-15", R"("siklus":1,"tarif":600000,"deposit":500000,"status":"keluar","tagihMulai":"2020-01-01")"));
  Data d = k.data();
  const Penghuni* p = penghuniDari(d, id);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->nama, "Budi");
  EXPECT_EQ(p->status, "aktif");
  // The first rent period, 03-15 to 04-14, is issued at once, so the next one starts on
  // 2024-04-15.
  EXPECT_EQ(p->tagihMulai, "2024-04-15");
  ASSERT_EQ(p->riwayat.size(), 1u);
  EXPECT_EQ(encode(p->riwayat[0]), encode(Riwayat{"2024-03-15", a1, 600000, "Masuk"}));
  auto dep = tagihanDari(d, id, "deposit");
  ASSERT_EQ(dep.size(), 1u);
  EXPECT_EQ(dep[0].jatuhTempo, "2024-03-15");
  EXPECT_EQ(dep[0].periode, "Deposit");
  EXPECT_EQ(dep[0].total, 500000);
  EXPECT_EQ(dep[0].items[0].nama, "Deposit / uang jaminan kamar A1");
  EXPECT_EQ(dep[0].oleh, "Bu Sari");
  // The number takes year and month from the check-in date, with a running count of 0001.
  EXPECT_EQ(dep[0].no, "TG-2403-0001");
  auto sewa = tagihanDari(d, id, "sewa");
  ASSERT_EQ(sewa.size(), 1u);
  EXPECT_EQ(sewa[0].mulai, "2024-03-15");
  EXPECT_EQ(sewa[0].sampai, "2024-04-14");
  EXPECT_EQ(sewa[0].jatuhTempo, "2024-03-15");
  EXPECT_EQ(sewa[0].total, 600000);
  EXPECT_TRUE(d.payments.empty());
  EXPECT_EQ(d.audit.back().aksi, "Check-in Budi di kamar A1");
}

// The clock is on 2024-03-01. Each case checks a fresh tenant in and reads the document after
// hitung, so the bill statuses are current.
TEST(CheckIn, MulaiTagihSiklusTarifDeposit) {
  JamTetap jam("2024-03-01 08:00:00");
  KostUji k;
  struct {
    const char* nama;
    std::string lain;
    const char* tagihMulai;    // after the issuing pass
    const char* sewaPertama;   // mulai of the first rent bill ("" for none)
    int64_t siklus, tarif, tagihanDeposit, bayar;
  } kasus[] = {
      // moved in long before the system: billed from the period holding 2024-03-01
      {"lama", R"("masuk":"2023-05-10","mulaiTagih":"2024-03-01","tarif":100000)", "2024-03-10", "2024-02-10", 1, 100000, 0, 0},
      // a billing start before check-in is as if there were none
      {"sebelum", R"("masuk":"2024-03-20","mulaiTagih":"2024-01-01","siklus":3)", "2024-03-20", "", 3, 800000, 0, 0},
      // an unknown cycle becomes monthly, a zero rate takes the room type's
      {"siklus2", R"("masuk":"2024-03-01","siklus":2,"tarif":0)", "2024-04-01", "2024-03-01", 1, 800000, 0, 0},
      // no deposit, no deposit bill and no opening balance whatever depositLunas says
      {"tanpadeposit", R"("masuk":"2024-03-01","deposit":0,"depositLunas":true)", "2024-04-01", "2024-03-01", 1, 800000, 0, 0},
      {"lunas", R"("masuk":"2024-02-01","deposit":750000,"depositLunas":true)", "2024-04-01", "2024-02-01", 1, 800000, 1, 1},
  };
  // Payments are counted before each check-in, so only the payments that check-in itself created
  // are compared.
  for (const auto& c : kasus) {
    int64_t kid = k.kamar(std::string("K-") + c.nama);
    size_t bayarSebelum = k.data().payments.size();
    int64_t id = k.checkIn(strf(R"({"nama":"%s","kamarId":%lld,%s})", c.nama, (long long)kid, c.lain.c_str()));
    Data d = k.hitungData();
    const Penghuni* p = penghuniDari(d, id);
    ASSERT_TRUE(p) << c.nama;
    EXPECT_EQ(p->tagihMulai, c.tagihMulai) << c.nama;
    EXPECT_EQ(p->siklus, c.siklus) << c.nama;
    EXPECT_EQ(p->tarif, c.tarif) << c.nama;
    auto sewa = tagihanDari(d, id, "sewa");
    // An empty string stands for no rent bill issued yet.
    EXPECT_EQ(sewa.empty() ? "" : sewa[0].mulai, c.sewaPertama) << c.nama;
    auto dep = tagihanDari(d, id, "deposit");
    EXPECT_EQ((int64_t)dep.size(), c.tagihanDeposit) << c.nama;
    EXPECT_EQ((int64_t)(d.payments.size() - bayarSebelum), c.bayar) << c.nama;
    if (c.bayar) {
      const Payment& pay = d.payments.back();
      EXPECT_EQ(pay.metode, "Saldo awal");
      // The opening-balance payment is dated on the check-in day 2024-02-01, not on the clock's
      // day.
      EXPECT_EQ(pay.tgl, "2024-02-01");
      EXPECT_EQ(pay.catatan, "Deposit diterima sebelum memakai aplikasi");
      EXPECT_EQ(pay.total, 750000);
      EXPECT_EQ(dep[0].status, "lunas");
    }
  }
  // The long-standing tenant: exactly one rent bill, 2024-02-10 to 2024-03-09.
  auto lama = tagihanDari(k.data(), k.data().penghuni[0].id, "sewa");
  ASSERT_EQ(lama.size(), 1u);
  EXPECT_EQ(lama[0].sampai, "2024-03-09");
}

// With Budi in A1, each body must be refused with its exact message and the document left
// unchanged.
TEST(CheckIn, Penolakan) {
  JamTetap jam("2024-03-01 08:00:00");
  KostUji k;
  int64_t a1 = k.kamar("A1"), a2 = k.kamar("A2");
  k.checkIn(masuk("Budi", a1, "2024-03-01"));
  struct {
    std::string body, pesan;
  } kasus[] = {
      {masuk("   ", a2, "2024-03-01"), "Nama penghuni wajib diisi"},
      {masuk("Sari", a2, "2024-03-01", R"("tarif":-1)"), "Tarif tidak valid"},
      {masuk("Sari", a2, "2024-03-01", R"("deposit":-1)"), "Tarif tidak valid"},
      {masuk("Sari", a2, "2024-03-01", R"("siklus":12,"tarif":922337203685477581)"), "Tarif tidak valid"},
      {masuk("Sari", 999, "2024-03-01"), "Pilih kamar"},
      {masuk("Sari", a1, "2024-03-01"), "Kamar A1 masih ditempati Budi"},
      {masuk("Sari", a2, "2024-3-1"), "Tanggal masuk tidak valid"},
      {masuk("Sari", a2, "2024-03-01", R"("mulaiTagih":"besok")"), "Tanggal mulai ditagih tidak valid"},
      {R"({"id":999,"nama":"Sari"})", "Penghuni tidak ditemukan"},
      {R"({"nama":"Sari","kamarId":"A2"})", "Data yang dikirim tidak valid"},
  };
  // The cases include the largest rate with a 12 cycle (12 times it does not fit in 64 bits), a
  // date that is not zero-padded, an unknown id on edit, and a room id sent as a string.
  for (const auto& c : kasus) k.tolak("/api/penghuni", c.body, c.pesan);
}

// A room whose tenant has checked out can take a new check-in.
TEST(CheckIn, KamarBekasPenghuniKeluarBisaDipakai) {
  JamTetap jam("2024-03-01 08:00:00");
  KostUji k;
  int64_t a1 = k.kamar("A1");
  int64_t budi = k.checkIn(masuk("Budi", a1, "2024-01-01", R"("tarif":100)"));
  ASSERT_EQ(k.post("/api/penghuni/keluar", strf(R"({"id":%lld,"tgl":"2024-02-29"})", (long long)budi)).status, 200);
  EXPECT_GT(k.checkIn(masuk("Sari", a1, "2024-03-01")), 0);
}

// An edit changes name, contact, cycle, rate and fees, and leaves room, check-in date, deposit and
// status as they were. Moving the billing position is reserved to an administrator.
TEST(UbahPenghuni, FieldTetapDanPosisiTagihan) {
  JamTetap jam("2024-03-01 08:00:00");
  KostUji k;
  int64_t a1 = k.kamar("A1"), a2 = k.kamar("A2");
  // Billed from April on: nothing is issued yet.
  int64_t id = k.checkIn(masuk("Budi", a1, "2024-01-01", R"("mulaiTagih":"2024-04-01","deposit":300000)"));
  // A billing start after today (2024-03-01) stores the position and issues no rent yet.
  ASSERT_EQ(k.data().penghuni[0].tagihMulai, "2024-04-01");
  ASSERT_TRUE(tagihanDari(k.data(), id, "sewa").empty());

  // An edit changes personal data, cycle, rate and fees; never room, check-in date or deposit.
  Jawab j = k.post("/api/penghuni", strf(R"({"id":%lld,"nama":" Budi S ","wa":"0812","siklus":6,"tarif":900000,"biaya":[7],
      "kamarId":%lld,"masuk":"2023-01-01","deposit":1,"status":"keluar","tagihMulai":"2024-04-01"})", (long long)id, (long long)a2));
  ASSERT_EQ(j.status, 200) << j.body;
  // A successful edit answers with just the tenant id.
  EXPECT_EQ(j.body, strf("{\"id\":%lld}\n", (long long)id));
  Penghuni p = *penghuniDari(k.data(), id);
  EXPECT_EQ(p.nama, "Budi S");
  EXPECT_EQ(p.wa, "0812");
  EXPECT_EQ(p.siklus, 6);
  EXPECT_EQ(p.tarif, 900000);
  EXPECT_EQ(p.biaya, (std::vector<int64_t>{7}));
  EXPECT_EQ(p.kamarId, a1);
  EXPECT_EQ(p.masuk, "2024-01-01");
  EXPECT_EQ(p.deposit, 300000);
  EXPECT_EQ(p.status, "aktif");
  EXPECT_EQ(k.data().audit.back().aksi, "Mengubah data penghuni Budi S");

  // An administrator moves the billing position back: the owed bills are issued at once.
  k.tolak("/api/penghuni", strf(R"({"id":%lld,"nama":"Budi","tagihMulai":"2024-02-31"})", (long long)id),
          "Tanggal tagihan berikutnya tidak valid");
  // Moving the position back to 2024-01-01 issues January through March at once at the new 900000
  // rate, and the position advances to 2024-04-01.
  ASSERT_EQ(k.post("/api/penghuni", strf(R"({"id":%lld,"nama":"Budi","siklus":1,"tarif":900000,"tagihMulai":"2024-01-01"})", (long long)id)).status, 200);
  auto sewa = tagihanDari(k.data(), id, "sewa");
  ASSERT_EQ(sewa.size(), 3u);
  EXPECT_EQ(sewa[0].mulai, "2024-01-01");
  EXPECT_EQ(sewa[2].mulai, "2024-03-01");
  EXPECT_EQ(sewa[2].total, 900000);
  EXPECT_EQ(penghuniDari(k.data(), id)->tagihMulai, "2024-04-01");

  // Staff cannot move it.
  ASSERT_EQ(k.post("/api/user", R"({"nama":"Andi","username":"andi","password":"sandi123","role":"petugas","aktif":true})").status, 200);
  // Cookies are dropped so that the next login switches the session to the staff account.
  k.srv.cookie.clear();
  ASSERT_EQ(k.post("/api/login", R"({"username":"andi","password":"sandi123"})").status, 200);
  // A staff edit still succeeds, but its tagihMulai is ignored: no bills are added and the
  // position stays.
  ASSERT_EQ(k.post("/api/penghuni", strf(R"({"id":%lld,"nama":"Budi","tagihMulai":"2023-01-01"})", (long long)id)).status, 200);
  EXPECT_EQ(penghuniDari(k.data(), id)->tagihMulai, "2024-04-01");
  EXPECT_EQ(tagihanDari(k.data(), id, "sewa").size(), 3u);
}

// After checkout the billing position is empty, and an administrator's tagihMulai neither sets it
// nor issues bills.
TEST(UbahPenghuni, AdminTidakMemindahPosisiPenghuniKeluar) {
  JamTetap jam("2024-03-01 08:00:00");
  KostUji k;
  int64_t id = k.checkIn(masuk("Budi", k.kamar("A1"), "2024-03-01"));
  ASSERT_EQ(k.post("/api/penghuni/keluar", strf(R"({"id":%lld,"tgl":"2024-03-01"})", (long long)id)).status, 200);
  size_t n = k.data().tagihan.size();
  ASSERT_EQ(k.post("/api/penghuni", strf(R"({"id":%lld,"nama":"Budi","tagihMulai":"2023-01-01"})", (long long)id)).status, 200);
  EXPECT_EQ(penghuniDari(k.data(), id)->tagihMulai, "");
  EXPECT_EQ(k.data().tagihan.size(), n);
}
