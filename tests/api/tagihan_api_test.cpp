/*
 * Drives the bill endpoints through the KostUji fixture under a fixed clock, covering manual
 * bills, voiding, removing late fees and reminder marks. KostTagihan adds one checked-in tenant,
 * Budi, in room A1 from 2024-03-01 at 500000, so each test starts with his first rent bill. cari
 * reads a bill from the computed data, where status, fee and remaining balance are filled in.
 * Refusals are checked with tolak against the expected message.
 */
#include <gtest/gtest.h>

#include "kost_uji.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

struct KostTagihan : KostUji {
  int64_t budi = 0;
  // The check-in issues the rent bill for the first period, which the tests later find with
  // tagihanDari.
  KostTagihan() {
    budi = checkIn(strf(R"({"nama":"Budi","kamarId":%lld,"masuk":"2024-03-01","tarif":500000})", (long long)kamar("A1")));
  }
  // Searches the computed data so derived fields are current. An unknown id gives a default-built
  // Tagihan rather than a failure.
  Tagihan cari(int64_t id) {
    for (const auto& t : hitungData().tagihan)
      if (t.id == id) return t;
    return {};
  }
};

}  // namespace

TEST(TagihanManual, BarisDisaringJatuhTempoDanNomor) {
  JamTetap jam("2024-04-02 09:00:00");
  KostTagihan k;
  // Pairs each sent due date with the one expected. A valid date is kept, while an empty or
  // impossible date (month 13) falls back to today, 2024-04-02.
  struct {
    const char* jatuhTempo;
    const char* diharap;
  } kasus[] = {{"2024-05-01", "2024-05-01"}, {"", "2024-04-02"}, {"2024-13-01", "2024-04-02"}};
  int urut = 1;
  for (const auto& c : kasus) {
    // Of the three items only Listrik survives, with its name trimmed. The nameless item and the
    // zero-amount item are dropped, so the total is 50000.
    Jawab j = k.post("/api/tagihan", strf(R"({"penghuniId":%lld,"jatuhTempo":"%s","ket":"bulan ini","items":[
        {"nama":"  Listrik  ","jumlah":50000},{"nama":"","jumlah":10000},{"nama":"Air","jumlah":0}]})",
        (long long)k.budi, c.jatuhTempo));
    ASSERT_EQ(j.status, 200) << j.body;
    Tagihan t = baca<Tagihan>(j);
    ASSERT_EQ(t.items.size(), 1u);
    EXPECT_EQ(t.items[0].nama, "Listrik");
    EXPECT_EQ(t.total, 50000);
    EXPECT_EQ(t.jatuhTempo, c.diharap);
    EXPECT_EQ(t.jenis, "lain");
    EXPECT_EQ(t.periode, "Tambahan");
    EXPECT_EQ(t.ket, "bulan ini");
    EXPECT_EQ(t.oleh, "Bu Sari");
    // Counted in April, the month it is made, whatever its due date (the April rent was TG-2404-0001).
    EXPECT_EQ(t.no, strf("TG-2404-%04d", ++urut));
    EXPECT_EQ(k.data().audit.back().aksi, "Membuat tagihan " + t.no + " untuk Budi Rp50000");
  }
  // A manual bill never earns a rule-based fee.
  k.ubah([](Data& d, Store&) { d.settings.denda = Denda{"flat", 25000, 0, 0}; });
  jam.atur("2024-08-01 09:00:00");
  Data d = k.hitungData();
  for (const auto& t : tagihanDari(d, k.budi, "lain")) EXPECT_EQ(t.denda, 0);

  // A single valid item, reused so that the unknown tenant is the only fault in that request.
  const std::string satu = R"("items":[{"nama":"Air","jumlah":1}])";
  k.tolak("/api/tagihan", R"({"penghuniId":999,)" + satu + "}", "Pilih penghuni");
  // A blank name and a negative amount each drop their item, leaving none.
  k.tolak("/api/tagihan", strf(R"({"penghuniId":%lld,"items":[{"nama":" ","jumlah":5},{"nama":"Air","jumlah":-5}]})", (long long)k.budi),
          "Isi minimal satu rincian tagihan");
  // The two amounts add past the int64 maximum, 9223372036854775807 + 1. The request is refused
  // rather than letting the sum wrap.
  k.tolak("/api/tagihan", strf(R"({"penghuniId":%lld,"items":[{"nama":"A","jumlah":9223372036854775807},{"nama":"B","jumlah":1}]})", (long long)k.budi),
          "Jumlah terlalu besar");
}

TEST(TagihanVoid, HanyaTanpaPembayaranYangBerlaku) {
  JamTetap jam("2024-03-05 09:00:00");
  KostTagihan k;
  // The fixture's first rent bill, taken while the clock is still at 2024-03-05.
  int64_t sewa = tagihanDari(k.data(), k.budi, "sewa").at(0).id;
  // A partial payment of only 1000 is enough to block voiding the bill.
  Jawab j = k.post("/api/payment", strf(R"({"penghuniId":%lld,"tgl":"2024-03-05","metode":"Tunai","items":[{"tagihanId":%lld,"jumlah":1000}]})",
                                        (long long)k.budi, (long long)sewa));
  ASSERT_EQ(j.status, 200) << j.body;
  int64_t kw = baca<Payment>(j).id;
  k.tolak("/api/tagihan/void", strf(R"({"id":%lld,"alasan":"salah"})", (long long)sewa),
          "Tagihan ini sudah ada pembayarannya. Batalkan kuitansinya dulu.");
  // Voiding the receipt lifts the block.
  ASSERT_EQ(k.post("/api/payment/void", strf(R"({"id":%lld,"alasan":"salah"})", (long long)kw)).status, 200);
  // The payment check comes before the reason check.
  k.tolak("/api/tagihan/void", strf(R"({"id":%lld,"alasan":"  "})", (long long)sewa), "Tulis alasan pembatalan");
  // Voiding records the reason and user on the bill instead of deleting it, and its status becomes
  // batal.
  ASSERT_EQ(k.post("/api/tagihan/void", strf(R"({"id":%lld,"alasan":"dobel"})", (long long)sewa)).status, 200);
  Tagihan t = k.cari(sewa);
  ASSERT_TRUE(t.batal.has_value());
  EXPECT_EQ(t.batal->alasan, "dobel");
  EXPECT_EQ(t.batal->oleh, "Bu Sari");
  EXPECT_EQ(t.status, "batal");
  EXPECT_EQ(k.data().audit.back().aksi, "Membatalkan tagihan " + t.no + ": dobel");
  // The period stays unbilled: the billing position does not move back.
  EXPECT_EQ(penghuniDari(k.data(), k.budi)->tagihMulai, "2024-04-01");
  // A voided bill can no longer be found for voiding, so a second void answers the same way as an
  // unknown id.
  k.tolak("/api/tagihan/void", strf(R"({"id":%lld,"alasan":"lagi"})", (long long)sewa), "Tagihan tidak ditemukan");
  k.tolak("/api/tagihan/void", R"({"id":999,"alasan":"x"})", "Tagihan tidak ditemukan");
}

TEST(TagihanDenda, DihapusSampaiYangSudahDibayar) {
  JamTetap jam("2024-03-05 09:00:00");
  KostTagihan k;
  // Sets a flat late fee of 30000, which applies to the fixture's rent bill.
  k.ubah([](Data& d, Store&) { d.settings.denda = Denda{"flat", 30000, 0, 0}; });
  int64_t sewa = tagihanDari(k.data(), k.budi, "sewa").at(0).id;
  // 10000 is paid and marked as payment toward the fee.
  ASSERT_EQ(k.post("/api/payment", strf(R"({"penghuniId":%lld,"tgl":"2024-03-05","metode":"Tunai","items":[{"tagihanId":%lld,"denda":true,"jumlah":10000}]})",
                                        (long long)k.budi, (long long)sewa)).status, 200);
  // Removing the fee cuts it down to the part already paid, 10000. The payment still matches, and
  // only the 500000 principal stays open.
  ASSERT_EQ(k.post("/api/tagihan/denda", strf(R"({"id":%lld})", (long long)sewa)).status, 200);
  Tagihan t = k.cari(sewa);
  EXPECT_EQ(t.denda, 10000);
  EXPECT_EQ(t.sisa, 500000);  // only the principal is open
  EXPECT_EQ(k.data().audit.back().aksi, "Menghapus denda tagihan " + t.no);
  k.tolak("/api/tagihan/denda", R"({"id":999})", "Tagihan tidak ditemukan");
}

TEST(TagihanIngat, TandaKunciDanPemangkasan) {
  JamTetap jam("2024-05-20 09:00:00");
  KostUji k;
  // Pruning goes by the date inside the key. Both older marks store the same value, yet only the
  // one whose key date is no more than 60 days back stays.
  k.ubah([](Data& d, Store&) {
    d.ingat["3|2024-03-21"] = "2024-03-15";  // exactly 60 days before today: kept
    d.ingat["3|2024-03-20"] = "2024-03-15";  // older: pruned
    d.ingat["|2000-01-01"] = "2000-01-01";   // no tenant part: not a mark, left alone
  });
  // A 40-character key in the tenant|date shape, which is not stored.
  std::string panjang(40, '1');
  panjang[2] = '|';
  // Only the first key is stored, with today's date as its value. The other three keys are left
  // out.
  Jawab j = k.post("/api/tagihan/ingat", R"({"keys":["12|2024-05-10","12|2024-05-10|x","tanpa",")" + panjang + R"("],"nama":"Budi"})");
  ASSERT_EQ(j.status, 200) << j.body;
  Data d = k.data();
  EXPECT_EQ(d.ingat, (std::map<std::string, std::string>{{"12|2024-05-10", "2024-05-20"},
                                                         {"3|2024-03-21", "2024-03-15"},
                                                         {"|2000-01-01", "2000-01-01"}}));
  EXPECT_EQ(d.audit.back().aksi, "Mengirim pengingat jatuh tempo ke Budi");
  size_t audit = d.audit.size();
  // An empty key list still succeeds but adds no audit entry.
  ASSERT_EQ(k.post("/api/tagihan/ingat", R"({"keys":[]})").status, 200);
  EXPECT_EQ(k.data().audit.size(), audit);
}
