/*
 * Exercises the bulk tenant import endpoint and tenant deletion through KostUji, with JamTetap
 * pinning the clock in each test so default check-in dates and billing periods are fixed. An
 * import posts an optional start date and a rows array. The reply carries the count imported and
 * one message per refused row, and the tests then read the stored data to see what was created.
 * Deletion is checked against the rule that a tenant with any receipt, even a voided one, cannot
 * be removed.
 */
#include <gtest/gtest.h>

#include "kost_uji.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Mirror of the import reply, decoded with baca so a test can compare the failure list as a
// vector; fields() names the JSON key for each member.
struct HasilImpor {
  int64_t n = 0;
  std::vector<std::string> gagal;
  static constexpr auto fields() {
    return std::tuple{fld("n", &HasilImpor::n), fld("gagal", &HasilImpor::gagal)};
  }
};

}  // namespace

TEST(Impor, TigaBarisDuaGagal) {
  JamTetap jam("2024-03-01 08:00:00");
  KostUji k;
  int64_t a1 = k.kamar("A1");
  // Refusal messages number rows from 2, so the three rows here are reported as rows 2, 3 and 4.
  // The room cell is matched after trimming and without regard to case, so "  a1 " finds A1. A
  // room filled by an earlier row of the same import is refused for a later row.
  Jawab j = k.post("/api/penghuni/import", R"({"mulai":"","rows":[
      {"nama":"Budi","kamar":"  a1 ","wa":"0811","masuk":"2024-02-01","tarif":0,"deposit":0,"depositLunas":true},
      {"nama":"Sari","kamar":"Z9","masuk":"2024-02-01"},
      {"nama":"Dewi","kamar":"A1","masuk":"2024-02-01"}]})");
  ASSERT_EQ(j.status, 200) << j.body;
  EXPECT_EQ(j.body, "{\"gagal\":[\"baris 3 (Sari): kamar \\\"Z9\\\" tidak ada\","
                    "\"baris 4 (Dewi): Kamar A1 masih ditempati Budi\"],\"n\":1}\n");
  Data d = k.hitungData();
  ASSERT_EQ(d.penghuni.size(), 1u);
  const Penghuni& p = d.penghuni[0];
  EXPECT_EQ(p.nama, "Budi");
  EXPECT_EQ(p.kamarId, a1);
  EXPECT_EQ(p.wa, "0811");
  EXPECT_EQ(p.siklus, 1);
  EXPECT_EQ(p.tarif, 800000);    // the room type's rate
  EXPECT_EQ(p.deposit, 500000);  // an empty deposit cell follows the room type too
  auto dep = tagihanDari(d, p.id, "deposit");
  ASSERT_EQ(dep.size(), 1u);
  EXPECT_EQ(dep[0].status, "lunas");
  EXPECT_EQ(tagihanDari(d, p.id, "sewa").size(), 2u);  // February and March, from check-in
  // The audit text counts only the imported rows, not the refused ones.
  EXPECT_EQ(d.audit.back().aksi, "Impor 1 penghuni dari Excel");
}

TEST(Impor, TanggalMasukKosongDanMulai) {
  JamTetap jam("2024-03-01 08:00:00");
  KostUji k;
  k.kamar("A1");
  k.kamar("A2");
  Jawab j = k.post("/api/penghuni/import", R"({"mulai":"2024-02-15","rows":[
      {"nama":"Budi","kamar":"A1","tarif":100000,"deposit":300000},
      {"nama":"Sari","kamar":"A2","masuk":"2023-06-10","tarif":100000}]})");
  ASSERT_EQ(j.status, 200) << j.body;
  // With no failures the list is sent as null rather than as an empty array.
  EXPECT_EQ(j.body, "{\"gagal\":null,\"n\":2}\n");
  Data d = k.data();
  EXPECT_EQ(d.penghuni[0].masuk, "2024-03-01");  // no date: checks in today
  EXPECT_EQ(d.penghuni[0].deposit, 300000);
  // No row marks its deposit as paid, so the import books no payment.
  EXPECT_TRUE(d.payments.empty());
  // billed from the period holding 2024-02-15: Feb 10 to Mar 9
  auto sewa = tagihanDari(d, d.penghuni[1].id, "sewa");
  // Only one rent bill is drawn: the periods between the earlier check-in and the period holding
  // mulai are skipped.
  ASSERT_EQ(sewa.size(), 1u);
  EXPECT_EQ(sewa[0].mulai, "2024-02-10");
}

TEST(Impor, SemuaGagalTetapBerhasil) {
  JamTetap jam("2024-03-01 08:00:00");
  KostUji k;
  k.kamar("A1");
  // An empty name and an unparseable check-in date are each refused per row, while the request as
  // a whole still returns 200.
  Jawab j = k.post("/api/penghuni/import", R"({"rows":[{"nama":"","kamar":"A1"},{"nama":"Budi","kamar":"A1","masuk":"kemarin"}]})");
  ASSERT_EQ(j.status, 200) << j.body;
  EXPECT_EQ(baca<HasilImpor>(j).gagal, (std::vector<std::string>{"baris 2 (): Nama penghuni wajib diisi",
                                                                 "baris 3 (Budi): Tanggal masuk tidak valid"}));
  Data d = k.data();
  EXPECT_TRUE(d.penghuni.empty());
  EXPECT_TRUE(d.tagihan.empty());
  // The audit entry is written even when nothing was imported.
  EXPECT_EQ(d.audit.back().aksi, "Impor 0 penghuni dari Excel");
}

TEST(HapusPenghuni, HanyaTanpaKuitansi) {
  JamTetap jam("2024-03-01 08:00:00");
  KostUji k;
  int64_t a1 = k.kamar("A1"), a2 = k.kamar("A2");
  int64_t budi = k.checkIn(strf(R"({"nama":"Budi","kamarId":%lld,"masuk":"2024-03-01","deposit":500000})", (long long)a1));
  int64_t sari = k.checkIn(strf(R"({"nama":"Sari","kamarId":%lld,"masuk":"2024-03-01","deposit":500000})", (long long)a2));
  // Sari's only receipt is voided: it still keeps her record.
  int64_t dep = tagihanDari(k.data(), sari, "deposit")[0].id;
  // A payment of 5 on the deposit bill creates a receipt, which is then voided. The void leaves
  // the receipt on record.
  Jawab j = k.post("/api/payment", strf(R"({"penghuniId":%lld,"tgl":"2024-03-01","metode":"Tunai","items":[{"tagihanId":%lld,"jumlah":5}]})",
                                        (long long)sari, (long long)dep));
  ASSERT_EQ(k.post("/api/payment/void", strf(R"({"id":%lld,"alasan":"salah"})", (long long)baca<Payment>(j).id)).status, 200);
  k.tolak("/api/penghuni/delete", strf(R"({"id":%lld})", (long long)sari),
          "Penghuni ini sudah punya kuitansi, tidak bisa dihapus. Lakukan check-out saja.");
  k.tolak("/api/penghuni/delete", R"({"id":999})", "Penghuni tidak ditemukan");

  ASSERT_EQ(k.post("/api/penghuni/delete", strf(R"({"id":%lld})", (long long)budi)).status, 200);
  Data d = k.data();
  ASSERT_EQ(d.penghuni.size(), 1u);
  EXPECT_EQ(d.penghuni[0].id, sari);
  // Deleting a tenant also removes their bills, so every bill left belongs to the kept tenant.
  for (const auto& t : d.tagihan) EXPECT_EQ(t.penghuniId, sari);
  EXPECT_EQ(d.tagihan.size(), 2u);
  EXPECT_EQ(d.audit.back().aksi, "Menghapus penghuni Budi");
}
