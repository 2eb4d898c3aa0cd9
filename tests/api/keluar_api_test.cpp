/*
 * Tests check-out and room moves through the KostKeluar fixture, which adds rooms A1 and A2 and
 * checks one tenant into A1 with chosen deposit terms. The check-out tests read the Checkout
 * reply, the deposit-deduction payments collected by potong, and the tenant's bills. Together they
 * cover how the held deposit pays arrears first and damage second, what is refunded, and which
 * future rent bills are cancelled. Each test fixes the clock, which decides which rent bills exist
 * at check-out. The move test checks the new room, rate and history entry, while bills already
 * issued keep their old room and amount.
 */
#include <gtest/gtest.h>

#include "kost_uji.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Budi moved into A1 on 2024-05-01 at 700000 a month with a deposit of 1000000 already paid.
struct KostKeluar : KostUji {
  // Ids filled in by the constructor and used by the tests to build requests.
  int64_t a1 = 0, a2 = 0, budi = 0;
  // lain is pasted into the check-in JSON so a test can change the deposit terms; the default pays
  // the whole deposit at check-in.
  KostKeluar(const std::string& lain = R"("deposit":1000000,"depositLunas":true)") {
    a1 = kamar("A1");
    a2 = kamar("A2");
    budi = checkIn(strf(R"({"nama":"Budi","kamarId":%lld,"masuk":"2024-05-01","tarif":700000,%s})", (long long)a1, lain.c_str()));
  }
  // Puts the tenant's id before the given keys and posts a check-out.
  Jawab keluar(const std::string& isi) { return post("/api/penghuni/keluar", strf(R"({"id":%lld,%s})", (long long)budi, isi.c_str())); }
  // Check-out payments are recognised only by their method text, so this filters all payments for
  // that text.
  std::vector<Payment> potong() {
    std::vector<Payment> v;
    for (const auto& p : data().payments)
      if (p.metode == "Potong deposit") v.push_back(p);
    return v;
  }
};

}  // namespace

TEST(CheckOut, DepositMenutupTunggakanDanKerusakan) {
  JamTetap jam("2024-05-15 09:00:00");
  KostKeluar k;
  // The held 1000000 first pays the open 700000 rent and then the 200000 damage, leaving 1000000 -
  // 700000 - 200000 = 100000 to refund.
  Jawab j = k.keluar(R"("tgl":"2024-05-15","ket":"pulang kampung","potongTunggakan":true,"kerusakan":200000,"ketRusak":"kaca pecah")");
  ASSERT_EQ(j.status, 200) << j.body;
  Checkout co = baca<Checkout>(j);
  EXPECT_EQ(encode(co), encode(Checkout{"2024-05-15", 1000000, 700000, 200000, 100000, "pulang kampung", "Bu Sari"}));

  auto potong = k.potong();
  // There is one deduction payment for the arrears and one for the damage, in that order.
  ASSERT_EQ(potong.size(), 2u);
  Data d = k.hitungData();
  auto sewa = tagihanDari(d, k.budi, "sewa");
  ASSERT_EQ(sewa.size(), 1u);
  EXPECT_EQ(potong[0].total, 700000);
  EXPECT_EQ(potong[0].catatan, "Dipotong dari deposit saat keluar");
  // Only the first month's rent exists at this clock date, so the arrears payment settles that
  // single bill.
  EXPECT_EQ(potong[0].items[0].tagihanId, sewa[0].id);
  EXPECT_EQ(sewa[0].status, "lunas");
  // The damage is recorded as a new bill of kind lain and is then paid at once by the second
  // deduction.
  auto rusak = tagihanDari(d, k.budi, "lain");
  ASSERT_EQ(rusak.size(), 1u);
  EXPECT_EQ(rusak[0].periode, "Keluar");
  EXPECT_EQ(rusak[0].items[0].nama, "Potongan deposit: kerusakan / kebersihan (kaca pecah)");
  EXPECT_EQ(rusak[0].status, "lunas");
  EXPECT_EQ(potong[1].total, 200000);
  EXPECT_EQ(potong[1].catatan, "Potongan kerusakan dari deposit");

  const Penghuni* p = penghuniDari(d, k.budi);
  EXPECT_EQ(p->status, "keluar");
  EXPECT_EQ(p->keluar, "2024-05-15");
  EXPECT_EQ(p->tagihMulai, "");
  EXPECT_EQ(p->riwayat.back().ket, "Keluar");
  {
    // The lock guard holds the store's mutex while depositDipegang reads the store directly, and
    // the scope releases it before the next request.
    std::lock_guard<std::mutex> lk(k.srv.store->mu);
    EXPECT_EQ(depositDipegang(*k.srv.store, k.budi), 0);
  }
  EXPECT_EQ(d.audit.back().aksi, "Check-out Budi dari kamar A1, deposit dikembalikan Rp100000");
  // The room is free again, and the tenant is no longer active.
  k.tolak("/api/penghuni/keluar", strf(R"({"id":%lld,"tgl":"2024-05-15"})", (long long)k.budi), "Penghuni tidak aktif");
}

TEST(CheckOut, KerusakanMelebihiSisaDepositTidakMengubahApaPun) {
  JamTetap jam("2024-05-15 09:00:00");
  KostKeluar k;
  k.tolak("/api/penghuni/keluar",
          strf(R"({"id":%lld,"tgl":"2024-05-15","potongTunggakan":true,"kerusakan":400000})", (long long)k.budi),
          "Potongan kerusakan (Rp400000) melebihi sisa deposit (Rp300000)");
  // The refusal leaves no deduction payments, so the arrears deduction was not kept either.
  EXPECT_TRUE(k.potong().empty());
}

TEST(CheckOut, TanpaPotongTunggakanDanTanpaDeposit) {
  JamTetap jam("2024-05-15 09:00:00");
  {
    KostKeluar k;
    // Without potongTunggakan the rent stays open and only the damage comes out of the deposit:
    // 1000000 - 150000 = 850000.
    Checkout co = baca<Checkout>(k.keluar(R"("tgl":"2024-05-20","kerusakan":150000)"));
    EXPECT_EQ(co.ditahan, 1000000);
    EXPECT_EQ(co.tunggakan, 0);
    EXPECT_EQ(co.kerusakan, 150000);
    EXPECT_EQ(co.kembali, 850000);
    EXPECT_EQ(tagihanDari(k.hitungData(), k.budi, "sewa")[0].sisa, 700000);  // still open
  }
  {
    // With no deposit, nothing is held and tunggakan reports 0 even though rent is open. The
    // check-out still completes.
    KostKeluar k(R"("deposit":0)");
    Checkout co = baca<Checkout>(k.keluar(R"("tgl":"2024-05-20","potongTunggakan":true)"));
    EXPECT_EQ(encode(co), encode(Checkout{"2024-05-20", 0, 0, 0, 0, "", "Bu Sari"}));
    EXPECT_TRUE(k.potong().empty());
    EXPECT_EQ(penghuniDari(k.data(), k.budi)->status, "keluar");
  }
}

TEST(CheckOut, BagianDepositYangBelumDibayarTidakDipotong) {
  JamTetap jam("2024-05-15 09:00:00");
  // Deposit of 1000000 of which 400000 was paid, rent paid, a 100000 manual bill due after the
  // deposit bill open: the held 400000 settles the manual bill, never the deposit's own rest.
  KostKeluar k(R"("deposit":1000000)");
  Data d = k.data();
  int64_t dep = tagihanDari(d, k.budi, "deposit")[0].id, sewa = tagihanDari(d, k.budi, "sewa")[0].id;
  // One receipt pays 400000 of the deposit bill and the whole rent.
  ASSERT_EQ(k.post("/api/payment", strf(R"({"penghuniId":%lld,"tgl":"2024-05-01","metode":"Tunai","items":[{"tagihanId":%lld,"jumlah":400000},{"tagihanId":%lld,"jumlah":700000}]})",
                                        (long long)k.budi, (long long)dep, (long long)sewa)).status, 200);
  // A manual bill falling due after the deposit bill, so it counts as arrears at check-out.
  Jawab j = k.post("/api/tagihan", strf(R"({"penghuniId":%lld,"jatuhTempo":"2024-05-02","items":[{"nama":"Laundry","jumlah":100000}]})",
                                        (long long)k.budi));
  int64_t laundry = baca<Tagihan>(j).id;
  Checkout co = baca<Checkout>(k.keluar(R"("tgl":"2024-05-15","potongTunggakan":true)"));
  // Only the 400000 already paid on the deposit counts as held.
  EXPECT_EQ(co.ditahan, 400000);
  EXPECT_EQ(co.tunggakan, 100000);
  // 400000 held minus the 100000 bill leaves 300000 to refund.
  EXPECT_EQ(co.kembali, 300000);
  auto potong = k.potong();
  ASSERT_EQ(potong.size(), 1u);
  ASSERT_EQ(potong[0].items.size(), 1u);
  EXPECT_EQ(potong[0].items[0].tagihanId, laundry);
  // The deposit bill is not paid from the deposit itself and keeps 600000 open.
  Tagihan deposit = tagihanDari(k.hitungData(), k.budi, "deposit")[0];
  EXPECT_EQ(deposit.dibayar, 400000);
  EXPECT_EQ(deposit.sisa, 600000);
  EXPECT_FALSE(deposit.dendaTetap.has_value());
}

TEST(CheckOut, SewaMendatangDibatalkanKecualiSudahDibayar) {
  // Runs once with the next rent bill unpaid and once with it partly paid.
  for (bool dibayar : {false, true}) {
    JamTetap jam("2024-05-28 09:00:00");  // June's bill is issued five days ahead
    KostKeluar k(R"("deposit":0)");
    auto sewa = tagihanDari(k.data(), k.budi, "sewa");
    ASSERT_EQ(sewa.size(), 2u);
    if (dibayar) {
      ASSERT_EQ(k.post("/api/payment", strf(R"({"penghuniId":%lld,"tgl":"2024-05-28","metode":"Tunai","items":[{"tagihanId":%lld,"jumlah":100000}]})",
                                            (long long)k.budi, (long long)sewa[1].id)).status, 200);
    }
    // The departure date is earlier than the clock's date and earlier than the start of the second
    // period.
    ASSERT_EQ(k.keluar(R"("tgl":"2024-05-15")").status, 200);
    sewa = tagihanDari(k.hitungData(), k.budi, "sewa");
    EXPECT_FALSE(sewa[0].batal.has_value());
    EXPECT_EQ(sewa[0].sisa, 700000);  // May started before the departure: billed in full
    // A bill with any payment is kept. An unpaid bill for a period starting after departure is
    // cancelled.
    EXPECT_EQ(sewa[1].batal.has_value(), !dibayar);
    if (!dibayar) {
      EXPECT_EQ(sewa[1].batal->alasan, "Penghuni keluar sebelum periode ini");
    }
  }
}

TEST(CheckOut, Penolakan) {
  JamTetap jam("2024-05-15 09:00:00");
  KostKeluar k;
  // An unknown id gets the same message as a tenant who is no longer active.
  k.tolak("/api/penghuni/keluar", R"({"id":999,"tgl":"2024-05-15"})", "Penghuni tidak aktif");
  k.tolak("/api/penghuni/keluar", strf(R"({"id":%lld,"tgl":"15-05-2024"})", (long long)k.budi), "Tanggal keluar tidak valid");
  // A date before the check-in day is refused even though it parses.
  k.tolak("/api/penghuni/keluar", strf(R"({"id":%lld,"tgl":"2024-04-30"})", (long long)k.budi), "Tanggal keluar sebelum tanggal masuk");
}

TEST(Pindah, KamarTarifDanRiwayat) {
  JamTetap jam("2024-05-15 09:00:00");
  KostKeluar k;
  int64_t a3 = k.kamar("A3");
  int64_t sari = k.checkIn(strf(R"({"nama":"Sari","kamarId":%lld,"masuk":"2024-05-01"})", (long long)k.a2));
  auto pindah = [&](const std::string& isi) { return strf(R"({"id":%lld,%s})", (long long)k.budi, isi.c_str()); };
  k.tolak("/api/penghuni/pindah", R"({"id":999,"kamarId":1})", "Penghuni tidak aktif");
  // The tenant's own room and an unknown room are both refused as no target chosen.
  k.tolak("/api/penghuni/pindah", pindah(strf(R"("kamarId":%lld)", (long long)k.a1)), "Pilih kamar tujuan");
  k.tolak("/api/penghuni/pindah", pindah(R"("kamarId":999)"), "Pilih kamar tujuan");
  // A room held by another active tenant is refused, and the message names that tenant.
  k.tolak("/api/penghuni/pindah", pindah(strf(R"("kamarId":%lld)", (long long)k.a2)), "Kamar A2 masih ditempati Sari");

  // No reason and rate 0: the rate stays; the text ends at the old room's full stop.
  ASSERT_EQ(k.post("/api/penghuni/pindah", pindah(strf(R"("kamarId":%lld,"tarif":0,"tgl":"")", (long long)a3))).status, 200);
  Penghuni p = *penghuniDari(k.data(), k.budi);
  EXPECT_EQ(p.kamarId, a3);
  EXPECT_EQ(p.tarif, 700000);
  EXPECT_EQ(encode(p.riwayat.back()), encode(Riwayat{"2024-05-15", a3, 700000, "Pindah dari A1."}));
  EXPECT_EQ(k.data().audit.back().aksi, "Memindah Budi dari A1 ke A3");

  // A second move with a new rate and a reason: the history text joins the old room's sentence and
  // the reason with a space.
  ASSERT_EQ(k.post("/api/penghuni/pindah", pindah(strf(R"("kamarId":%lld,"tarif":900000,"tgl":"2024-06-01","ket":"minta AC")", (long long)k.a1))).status, 200);
  p = *penghuniDari(k.data(), k.budi);
  EXPECT_EQ(encode(p.riwayat.back()), encode(Riwayat{"2024-06-01", k.a1, 900000, "Pindah dari A3. minta AC"}));
  // Bills already issued keep their room and amount.
  EXPECT_EQ(tagihanDari(k.data(), k.budi, "sewa")[0].kamarId, k.a1);
  EXPECT_EQ(tagihanDari(k.data(), k.budi, "sewa")[0].total, 700000);
  (void)sari;
}
