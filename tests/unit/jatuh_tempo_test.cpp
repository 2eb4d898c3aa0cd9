/*
 * Tests the due-date notification helpers: rupiah text, day arithmetic on ISO date strings, tenant
 * labels and the per-tenant scan of what falls due within a date window. The fixture built by
 * dokumen holds two rooms (one without a name), a monthly and a one-off fee, and three active
 * tenants, one of them pointing at a room that does not exist. The helper tagihan fills only the
 * bill fields the scan reads. JamTetap pins the clock that decides what counts as today.
 */
#include <gtest/gtest.h>

#include "notify/jatuh_tempo.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;

TEST(JatuhTempo, TextAndDateHelpers) {
  struct {
    int64_t n;
    const char* rp;
  } rp[] = {{0, "Rp0"}, {999, "Rp999"}, {1000, "Rp1.000"}, {1500000, "Rp1.500.000"}, {-25000, "-Rp25.000"},
            {INT64_MIN, "-Rp9.223.372.036.854.775.808"}};
  // The sign goes before the "Rp" prefix, and INT64_MIN still prints its full magnitude, with no
  // wrap.
  for (auto& k : rp) EXPECT_EQ(rpID(k.n), k.rp);

  EXPECT_EQ(tambahHariStr("2024-01-31", 1), "2024-02-01");
  EXPECT_EQ(tambahHariStr("2024-03-01", -3), "2024-02-27");
  EXPECT_EQ(tambahHariStr("2023-12-31", 1), "2024-01-01");
  // An unreadable date comes back unchanged rather than as an error.
  EXPECT_EQ(tambahHariStr("bukan", 1), "bukan");

  struct {
    const char *a, *b;
    int64_t hari;
  } sel[] = {{"2024-03-10", "2024-03-31", 21}, {"2024-01-02", "2024-01-01", 0},
             {"2024-01-03", "2024-01-01", -1}, {"", "2024-01-01", 0},
             {"2024-03-30", "2024-04-01", 2},  {"2023-12-31", "2024-12-31", 366}};
  // An empty date gives 0, and 2023-12-31 to 2024-12-31 crosses the leap day, so it gives 366
  // rather than 365.
  for (auto& k : sel) EXPECT_EQ(selisihHari(k.a, k.b), k.hari) << k.a << " " << k.b;
}

namespace {

Data dokumen() {
  Data d;
  d.kamar = {Kamar{1, "A-12", 0, "", "siap", "", false}, Kamar{2, "", 0, "", "siap", "", false}};
  d.biaya = {Biaya{3, "WiFi", 50000, true}, Biaya{4, "Kasur", 200000, false}};
  auto p = [](int64_t id, const char* nama, int64_t kamar) {
    Penghuni x;
    x.id = id;
    x.nama = nama;
    x.kamarId = kamar;
    x.status = "aktif";
    return x;
  };
  d.penghuni = {p(10, "Budi", 1), p(11, "Sari", 2), p(12, "Tono", 99)};
  return d;
}

Tagihan tagihan(int64_t id, int64_t pid, const char* jt, int64_t sisa, const char* status = "belum") {
  Tagihan t;
  t.id = id;
  t.penghuniId = pid;
  t.jatuhTempo = jt;
  t.sisa = sisa;
  t.status = status;
  return t;
}

}  // namespace

TEST(JatuhTempo, LabelPenghuni) {
  Data d = dokumen();
  EXPECT_EQ(labelPenghuni(d, 10), "Budi (A-12)");
  EXPECT_EQ(labelPenghuni(d, 11), "Sari");  // room without a name
  EXPECT_EQ(labelPenghuni(d, 12), "Tono");  // room deleted
  EXPECT_EQ(labelPenghuni(d, 77), "-");
}

TEST(JatuhTempo, ScanGroupsPerTenant) {
  JamTetap jam("2024-06-01 09:00:00");
  Data d = dokumen();
  // With the window 2024-06-03..2024-06-10: bills 23 (lunas) and 24 (batal) drop out, tenant 12's
  // bills fall outside the window, and tenant 12 has left, so no group is formed for it.
  d.tagihan = {tagihan(20, 10, "2024-06-05", 700000), tagihan(21, 11, "2024-06-07", 100000),
               tagihan(22, 11, "2024-06-03", 50000), tagihan(23, 10, "2024-06-10", 0, "lunas"),
               tagihan(24, 10, "2024-06-10", 9000, "batal"), tagihan(25, 12, "2024-06-11", 5000),
               tagihan(26, 12, "2024-06-02", 5000)};
  d.penghuni[0].tagihMulai = "2024-06-09";  // next period of Budi, in the window
  d.penghuni[0].siklus = 3;
  d.penghuni[0].tarif = 1000000;
  d.penghuni[0].biaya = {3, 4, 99};
  d.penghuni[1].tagihMulai = "2024-05-30";  // before today: no item
  d.penghuni[2].status = "keluar";
  d.penghuni[2].tagihMulai = "2024-06-04";

  // Groups come in order of their earliest date; jt is that date, sisa sums every item, and keys
  // name each item as "pid|date".
  auto g = jatuhTempoAntara(d, "2024-06-03", "2024-06-10");
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].pid, 11);  // earliest date first: the 3rd
  EXPECT_EQ(g[0].jt, "2024-06-03");
  EXPECT_EQ(g[0].sisa, 150000);
  EXPECT_EQ(g[0].keys, (std::vector<std::string>{"11|2024-06-03", "11|2024-06-07"}));
  EXPECT_EQ(g[1].pid, 10);
  EXPECT_EQ(g[1].jt, "2024-06-05");
  EXPECT_EQ(g[1].sisa, 700000 + 3150000);  // 3 x (1000000 + monthly WiFi); one-off fee ignored
  EXPECT_EQ(g[1].keys, (std::vector<std::string>{"10|2024-06-05", "10|2024-06-09"}));

  d.penghuni[0].siklus = 0;  // counts as 1
  g = jatuhTempoAntara(d, "2024-06-09", "2024-06-09");
  ASSERT_EQ(g.size(), 1u);
  // Bill 20 (2024-06-05) is outside this one-day window, so only the projected rent is left: one
  // cycle of 1,000,000 plus the monthly 50,000 WiFi.
  EXPECT_EQ(g[0].sisa, 1050000);
}
