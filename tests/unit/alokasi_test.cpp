/*
 * Tests alokasi, which spreads one tenant's payment over that tenant's open bills, on a Kost
 * fixture: a Store with default settings and bills and earlier payments built by hand. The clock
 * is fixed because late fees count days up to today. Results are compared as text from teks, one
 * "id:amount" entry per line, with a "d" after the id for a fee line.
 */
#include <gtest/gtest.h>

#include "billing/bayar.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// nextId is set to 100, above the bill ids 1 to 5 that the tests give by hand.
struct Kost {
  Store s;
  Kost() {
    s.D = std::make_unique<Data>();
    s.D->settings = defaultSettings();
    s.D->nextId = 100;
  }
  // Returns a reference into the bill list that is usable only until the next push_back; the first
  // test uses it at once to void a bill.
  Tagihan& tagihan(int64_t id, const char* jenis, const char* jatuhTempo, int64_t total,
                   int64_t penghuniId = 1) {
    Tagihan t;
    t.id = id;
    t.penghuniId = penghuniId;
    t.jenis = jenis;
    t.jatuhTempo = jatuhTempo;
    t.total = total;
    s.D->tagihan.push_back(t);
    return s.D->tagihan.back();
  }
  // Adds an earlier payment by tenant 1 with one item on the given bill, which alokasi then counts
  // as already paid; with denda set, the item is marked as a fee payment.
  void bayar(int64_t tagihanId, int64_t jumlah, bool denda = false) {
    Payment p;
    p.id = s.id();
    p.penghuniId = 1;
    p.items.push_back(PayItem{tagihanId, denda, jumlah});
    s.D->payments.push_back(p);
  }
};

std::string teks(const std::vector<PayItem>& v) {
  std::string out;
  for (const auto& l : v) out += strf("%lld%s:%lld ", (long long)l.tagihanId, l.denda ? "d" : "", (long long)l.jumlah);
  return out;
}

}  // namespace

TEST(Alokasi, UrutanJenisJatuhTempoPokokLaluDenda) {
  JamTetap jam("2024-03-20 09:00:00");
  struct {
    const char* nama;
    int64_t jumlah;
    const char* jenis;
    const char* kecuali;
    const char* hasil;
  } kasus[] = {
      // deposit open 500000 (Jan 1), rent 700000 on Feb 1 and Mar 1: rent first by due date
      {"sewa dulu", 1200000, "sewa", "", "2:700000 3:500000 "},
      {"deposit dulu", 1200000, "deposit", "", "1:500000 2:700000 "},
      {"lebih dari yang terbuka", 5000000, "sewa", "", "2:700000 3:700000 1:500000 "},
      {"nol", 0, "sewa", "", ""},
      {"negatif", -5, "sewa", "", ""},
      {"deposit dilewati", 2000000, "deposit", "deposit", "2:700000 3:700000 "},
  };
  // Bills 3 and 2 are added out of due-date order, so the expected order has to come from sorting.
  // The other tenant's bill 4 and the voided bill 5 must never receive money.
  for (const auto& k : kasus) {
    Kost x;
    x.tagihan(1, "deposit", "2024-01-01", 500000);
    x.tagihan(3, "sewa", "2024-03-01", 700000);
    x.tagihan(2, "sewa", "2024-02-01", 700000);
    x.tagihan(4, "sewa", "2024-01-01", 700000, 2);  // another tenant's
    x.tagihan(5, "sewa", "2024-01-01", 700000).batal = Void{"a", "b", "c"};
    EXPECT_EQ(teks(alokasi(x.s, 1, k.jumlah, k.jenis, k.kecuali)), k.hasil) << k.nama;
  }
}

TEST(Alokasi, PokokDanDendaPerTagihanDanPembekuan) {
  JamTetap jam("2024-03-20 09:00:00");
  Kost x;
  x.s.D->settings.denda = Denda{"harian", 5000, 3, 0};
  // due Mar 10: 7 days past the grace on Mar 20 -> 35000; 100000 of 300000 already paid
  x.tagihan(1, "sewa", "2024-03-10", 300000);
  x.tagihan(2, "sewa", "2024-03-18", 300000);  // within the grace: no fee
  x.bayar(1, 100000);
  // Traced: bill 1 still owes 200000 of principal, which is paid first. Its fee of 35000 comes
  // next (Mar 10 plus 3 grace days is Mar 13, then 7 days to Mar 20 at 5000 each). That leaves
  // 15000 for bill 2, whose grace period runs past today.
  auto lines = alokasi(x.s, 1, 250000, "sewa");
  EXPECT_EQ(teks(lines), "1:200000 1d:35000 2:15000 ");
  // The first bill's principal was completed: its fee is frozen at today's 35000; the second not.
  ASSERT_TRUE(x.s.D->tagihan[0].dendaTetap.has_value());
  EXPECT_EQ(*x.s.D->tagihan[0].dendaTetap, 35000);
  EXPECT_FALSE(x.s.D->tagihan[1].dendaTetap.has_value());
}
