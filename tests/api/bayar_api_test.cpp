#include <gtest/gtest.h>

#include <limits>

#include "kost_uji.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Today is 2024-03-11. Budi checked in on 2024-03-01 at 500000 a month, so his first rent bill
// (Mar 1 to Mar 31) is due ten days ago; late fees are 5000 a day after 3 days of grace.
struct Bayar : KostUji {
  int64_t budi = 0, sewa = 0;
  Bayar() {
    ubah([](Data& d, Store&) { d.settings.denda = Denda{"harian", 5000, 3, 0}; });
    int64_t a1 = kamar("A1");
    budi = checkIn(strf(R"({"nama":"Budi","kamarId":%lld,"masuk":"2024-03-01","siklus":1,"tarif":500000})", (long long)a1));
    sewa = tagihanDari(data(), budi, "sewa").at(0).id;
  }
  Tagihan tagihan() { return tagihanDari(hitungData(), budi, "sewa").at(0); }
  Jawab bayar(const std::string& tgl, const std::string& items, const std::string& metode = "Tunai") {
    return post("/api/payment", strf(R"({"penghuniId":%lld,"tgl":"%s","metode":"%s","catatan":"  lunas  ","items":%s})",
                                     (long long)budi, tgl.c_str(), metode.c_str(), items.c_str()));
  }
  std::string pokok(int64_t jumlah) { return strf(R"([{"tagihanId":%lld,"jumlah":%lld}])", (long long)sewa, (long long)jumlah); }
};

}  // namespace

TEST(Pembayaran, Penolakan) {
  JamTetap jam("2024-03-11 10:00:00");
  Bayar k;
  int64_t lain = k.checkIn(strf(R"({"nama":"Sari","kamarId":%lld,"masuk":"2024-03-01","tarif":400000})", (long long)k.kamar("A2")));
  int64_t sewaLain = tagihanDari(k.data(), lain, "sewa").at(0).id;
  std::string no = k.tagihan().no;
  long long b = k.budi, s = k.sewa;
  auto body = [&](const char* tgl, const char* metode, const std::string& items, long long pid = -1) {
    return strf(R"({"penghuniId":%lld,"tgl":"%s","metode":"%s","items":%s})", pid < 0 ? b : pid, tgl, metode, items.c_str());
  };
  std::string tiga = strf(R"([{"tagihanId":%lld,"jumlah":300000},{"tagihanId":%lld,"jumlah":0},{"tagihanId":%lld,"jumlah":300000}])", s, s, s);
  struct {
    std::string body, pesan;
  } kasus[] = {
      {body("2024-03-11", "Tunai", k.pokok(1), 999), "Penghuni tidak ditemukan"},
      {body("2024-02-30", "Tunai", k.pokok(1)), "Tanggal tidak valid"},
      {body("11-03-2024", "Tunai", k.pokok(1)), "Tanggal tidak valid"},
      {body("2024-03-12", "Tunai", k.pokok(1)), "Tanggal pembayaran tidak boleh di masa depan"},
      {body("2024-03-11", "Saldo awal", k.pokok(1)), "Metode pembayaran tidak dikenal"},
      {body("2024-03-11", "tunai", k.pokok(1)), "Metode pembayaran tidak dikenal"},
      {body("2024-03-11", "QRIS", strf(R"([{"tagihanId":%lld,"jumlah":1}])", (long long)sewaLain)), "Tagihan tidak valid"},
      {body("2024-03-11", "QRIS", R"([{"tagihanId":424242,"jumlah":1}])"), "Tagihan tidak valid"},
      // two lines of 300000 are summed before they meet the 500000 that is open
      {body("2024-03-11", "Transfer", tiga), "Pembayaran " + no + " melebihi sisa tagihan"},
      {body("2024-03-11", "Tunai", strf(R"([{"tagihanId":%lld,"denda":true,"jumlah":35001}])", s)),
       "Pembayaran denda " + no + " melebihi sisa denda"},
      {body("2024-03-11", "Tunai", strf(R"([{"tagihanId":%lld,"jumlah":9223372036854775807},{"tagihanId":%lld,"jumlah":9223372036854775807}])", s, s)),
       "Pembayaran " + no + " melebihi sisa tagihan"},
      {body("2024-03-11", "Tunai", strf(R"([{"tagihanId":%lld,"jumlah":0},{"tagihanId":%lld,"jumlah":-5}])", s, s)), "Tidak ada yang dibayar"},
      {body("2024-03-11", "Tunai", "[]"), "Tidak ada yang dibayar"},
  };
  for (const auto& c : kasus) k.tolak("/api/payment", c.body, c.pesan);

  // A voided bill takes no payment.
  k.ubah([&](Data& d, Store&) {
    for (auto& t : d.tagihan)
      if (t.id == k.sewa) t.batal = Void{"x", "y", "z"};
  });
  k.tolak("/api/payment", body("2024-03-11", "Tunai", k.pokok(1)), "Tagihan tidak valid");
}

TEST(Pembayaran, DendaDibekukanPadaTanggalBayar) {
  struct {
    const char* tgl;
    int64_t tetap;
    const char* status;
    int64_t sisa;
  } kasus[] = {
      {"2024-03-11", 35000, "telat", 35000},  // ten days late, three of grace, 5000 a day
      {"2024-03-01", 0, "lunas", 0},          // paid on the due date
      {"2024-03-04", 0, "lunas", 0},          // last day of grace
  };
  for (const auto& c : kasus) {
    JamTetap jam("2024-03-11 10:00:00");
    Bayar k;
    Jawab j = k.bayar(c.tgl, k.pokok(500000));
    ASSERT_EQ(j.status, 200) << j.body;
    Payment p = baca<Payment>(j);
    EXPECT_EQ(p.total, 500000);
    EXPECT_EQ(p.catatan, "lunas");
    EXPECT_EQ(p.tgl, c.tgl);
    EXPECT_EQ(p.no.substr(0, 8), std::string("KW-2403-"));
    EXPECT_EQ(p.userNama, "Bu Sari");
    Tagihan t = k.tagihan();
    ASSERT_TRUE(t.dendaTetap.has_value()) << c.tgl;
    EXPECT_EQ(*t.dendaTetap, c.tetap) << c.tgl;
    EXPECT_EQ(t.status, c.status) << c.tgl;
    EXPECT_EQ(t.sisa, c.sisa) << c.tgl;
    // Time passes: the frozen fee neither grows nor returns.
    jam.atur("2024-06-01 10:00:00");
    EXPECT_EQ(k.tagihan().denda, c.tetap) << c.tgl;
    EXPECT_EQ(k.data().audit.back().aksi, "Menerima pembayaran " + p.no + " dari Budi Rp500000");
  }
}

TEST(Pembayaran, BagianDanDendaLaluVoidMembukaLagi) {
  JamTetap jam("2024-03-11 10:00:00");
  Bayar k;
  long long s = k.sewa;
  // Part of the principal freezes nothing; the bill is late with its running fee.
  ASSERT_EQ(k.bayar("2024-03-11", k.pokok(200000)).status, 200);
  Tagihan t = k.tagihan();
  EXPECT_FALSE(t.dendaTetap.has_value());
  EXPECT_EQ(t.sisa, 300000 + 35000);
  // A fee line freezes the fee; the principal line after it in the same request is fine.
  Jawab j = k.bayar("2024-03-11", strf(R"([{"tagihanId":%lld,"denda":true,"jumlah":10000},{"tagihanId":%lld,"jumlah":300000}])", s, s));
  ASSERT_EQ(j.status, 200) << j.body;
  int64_t kw = baca<Payment>(j).id;
  t = k.tagihan();
  EXPECT_EQ(*t.dendaTetap, 35000);
  EXPECT_EQ(t.sisa, 25000);
  // A later fee line on a frozen bill leaves the frozen amount alone even when days pass.
  jam.atur("2024-03-20 10:00:00");
  ASSERT_EQ(k.bayar("2024-03-20", strf(R"([{"tagihanId":%lld,"denda":true,"jumlah":5000}])", s)).status, 200);
  EXPECT_EQ(*k.tagihan().dendaTetap, 35000);
  EXPECT_EQ(k.tagihan().sisa, 20000);

  // Voiding the payment unfreezes: principal open again, the fee follows the rule (16 days late).
  k.tolak("/api/payment/void", strf(R"({"id":%lld,"alasan":"   "})", (long long)kw), "Tulis alasan pembatalan");
  ASSERT_EQ(k.post("/api/payment/void", strf(R"({"id":%lld,"alasan":"salah input"})", (long long)kw)).status, 200);
  t = k.tagihan();
  EXPECT_FALSE(t.dendaTetap.has_value());
  EXPECT_EQ(t.dibayar, 200000);
  EXPECT_EQ(t.denda, 80000);
  EXPECT_EQ(t.dendaDibayar, 5000);
  Data d = k.data();
  EXPECT_EQ(d.payments[0].batal.has_value(), false);
  EXPECT_EQ(d.audit.back().aksi, "Membatalkan kuitansi " + d.payments[1].no + ": salah input");
  k.tolak("/api/payment/void", strf(R"({"id":%lld,"alasan":"lagi"})", (long long)kw), "Kuitansi sudah dibatalkan");
  k.tolak("/api/payment/void", R"({"id":999999,"alasan":"x"})", "Kuitansi tidak ditemukan");
}

TEST(Pembayaran, DendaTidakDibekukanDiBawahYangSudahDibayar) {
  JamTetap jam("2024-03-11 10:00:00");
  Bayar k;
  long long s = k.sewa;
  // Backdated to when the fee was 20000, but 35000 of fee is paid in the same request: the
  // frozen fee covers what was paid, whichever line comes first.
  Jawab j = k.bayar("2024-03-08", strf(R"([{"tagihanId":%lld,"jumlah":500000},{"tagihanId":%lld,"denda":true,"jumlah":35000}])", s, s));
  ASSERT_EQ(j.status, 200) << j.body;
  Tagihan t = k.tagihan();
  EXPECT_EQ(*t.dendaTetap, 35000);
  EXPECT_EQ(t.sisa, 0);
  EXPECT_EQ(t.status, "lunas");
}

TEST(Pembayaran, KuitansiOtomatisTidakBisaDibatalkan) {
  JamTetap jam("2024-03-11 10:00:00");
  KostUji k;
  int64_t id = k.checkIn(strf(R"({"nama":"Dewi","kamarId":%lld,"masuk":"2024-03-01","deposit":750000,"depositLunas":true})", (long long)k.kamar("B1")));
  Data d = k.data();
  ASSERT_EQ(d.payments.size(), 1u);
  EXPECT_EQ(d.payments[0].metode, "Saldo awal");
  k.tolak("/api/payment/void", strf(R"({"id":%lld,"alasan":"coba"})", (long long)d.payments[0].id),
          "Kuitansi otomatis (potong deposit / uang booking) tidak bisa dibatalkan");
  (void)id;
}

TEST(Pembayaran, JumlahYangTidakMuatDitolak) {
  JamTetap jam("2024-03-11 10:00:00");
  Bayar k;
  // Two bills each open for the largest amount: each line fits, their sum does not.
  const int64_t maks = std::numeric_limits<int64_t>::max();
  int64_t a = 0, b = 0;
  k.ubah([&](Data& d, Store& s) {
    for (int64_t* id : {&a, &b}) {
      Tagihan t;
      t.id = *id = s.id();
      t.no = s.nomor("TG", "2024-03-01");
      t.penghuniId = k.budi;
      t.jenis = "lain";
      t.jatuhTempo = "2024-03-01";
      t.total = maks;
      d.tagihan.push_back(t);
    }
  });
  k.tolak("/api/payment",
          strf(R"({"penghuniId":%lld,"tgl":"2024-03-11","metode":"Tunai","items":[{"tagihanId":%lld,"jumlah":%lld},{"tagihanId":%lld,"jumlah":%lld}]})",
               (long long)k.budi, (long long)a, (long long)maks, (long long)b, (long long)maks),
          "Jumlah terlalu besar");
}
