/*
 * Tests rent-period arithmetic and automatic rent billing. periodeBerjalan finds the period that
 * holds a date, given a check-in date and a cycle in months. terbitkanSewa bills each active
 * tenant from tagihMulai up to today plus terbitH days. For each bill it advances tagihMulai,
 * numbers the bill by the month its period starts in, and adds each monthly fee times the cycle.
 * Steps inside a test depend on their order, because each pass changes tagihMulai and the next
 * pass starts from there.
 */
#include <gtest/gtest.h>

#include <limits>

#include "billing/periode.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// A store in memory with one room "A1" and a Wifi fee; nothing touches the disk.
struct Kost {
  Store s;
  Kost() {
    s.D = std::make_unique<Data>();
    s.D->settings = defaultSettings();
    // Starting nextId at 1 lets s.id() hand out ids, so the room and every tenant or fee added
    // later get distinct, increasing ids.
    s.D->nextId = 1;
    s.D->kamar.push_back(Kamar{s.id(), "A1", 0, "", "siap", "", false});
  }
  // Billing starts at check-in because tagihMulai is set to masuk. The returned reference points
  // into the tenant vector, so it holds only until the next tambah.
  Penghuni& tambah(const std::string& masuk, int64_t siklus, int64_t tarif = 1000000) {
    Penghuni p;
    p.id = s.id();
    p.nama = "Budi";
    p.kamarId = s.D->kamar[0].id;
    p.masuk = masuk;
    p.siklus = siklus;
    p.tarif = tarif;
    p.status = "aktif";
    p.tagihMulai = masuk;
    s.D->penghuni.push_back(p);
    return s.D->penghuni.back();
  }
  // Lists each bill as "mulai..sampai" in store order, which is the order of issue.
  std::vector<std::string> periode() const {
    std::vector<std::string> v;
    for (const auto& t : s.D->tagihan) v.push_back(t.mulai + ".." + t.sampai);
    return v;
  }
};

using Teks = std::vector<std::string>;

}  // namespace

// Anchors repeat the check-in day, clamped to the length of each month. Check-in 2024-01-31 gives
// anchors 01-31, 02-29 and 03-31, and each period ends the day before the next anchor.
TEST(Periode, PeriodeBerjalan) {
  struct Kasus {
    const char* masuk;
    int64_t siklus;
    const char* tanggal;
    const char* harap;
  } kasus[] = {
      {"2024-01-31", 1, "2024-01-15", "2024-01-31"},  // before check-in: the first period
      {"2024-01-31", 1, "2024-02-28", "2024-01-31"},  // before the first cycle ends
      {"2024-01-31", 1, "2024-02-29", "2024-02-29"},
      {"2024-01-31", 1, "2024-03-30", "2024-02-29"},
      {"2024-01-31", 1, "2024-03-31", "2024-03-31"},
      {"2024-01-31", 0, "2024-03-31", "2024-03-31"},  // a cycle below 1 counts as 1
      {"2024-11-30", 3, "2025-02-27", "2024-11-30"},
      {"2024-11-30", 3, "2025-02-28", "2025-02-28"},
      {"2024-11-30", 3, "2025-05-29", "2025-02-28"},
      {"2024-11-30", 3, "2025-05-30", "2025-05-30"},
      {"2024-08-31", 6, "2025-03-01", "2025-02-28"},
      {"2024-08-31", 6, "2025-08-31", "2025-08-31"},
      {"2024-02-29", 12, "2025-03-01", "2025-02-28"},
      {"2024-02-29", 12, "2028-02-29", "2028-02-29"},
      {"2000-01-01", 1, "9999-12-31", "2166-08-01"},  // stops after 1999 cycles
      {"bukan", 1, "2024-05-05", "2024-05-05"},       // unreadable check-in: date unchanged
      {"2024-01-31", 1, "bukan", "2024-01-31"},       // unreadable date: the earliest one
  };
  // The 2000-01-01 case: 1999 months are 166 years and 7 months, so the search stops at
  // 2166-08-01.
  for (const auto& k : kasus)
    EXPECT_EQ(periodeBerjalan(k.masuk, k.siklus, k.tanggal), k.harap)
        << k.masuk << " /" << k.siklus << " " << k.tanggal;
}

// Today is 03-27 and terbitH is 5, so the horizon is 04-01. Periods starting 01-31, 02-29 and
// 03-31 are billed, and the next start, 04-30, must wait until 04-25.
TEST(Periode, WorkedExampleIssuesThreeBillsThenWaitsForTheIssueDay) {
  JamTetap jam("2024-03-27 10:15:00");
  Kost k;
  k.s.D->settings.terbitH = 5;
  k.tambah("2024-01-31", 1, 1500000);
  const int64_t pid = k.s.D->penghuni[0].id;

  ASSERT_TRUE(terbitkanSewa(k.s));
  EXPECT_EQ(k.periode(), (Teks{"2024-01-31..2024-02-28", "2024-02-29..2024-03-30",
                                 "2024-03-31..2024-04-29"}));
  EXPECT_EQ(k.s.D->penghuni[0].tagihMulai, "2024-04-30");
  const Tagihan& t = k.s.D->tagihan[1];
  EXPECT_EQ(t.no, "TG-2402-0001");  // the number follows the period start, not today
  EXPECT_EQ(k.s.D->tagihan[2].no, "TG-2403-0001");
  EXPECT_EQ(t.penghuniId, pid);
  EXPECT_EQ(t.kamarId, k.s.D->kamar[0].id);
  EXPECT_EQ(t.jenis, "sewa");
  // Period labels use short Indonesian month names, as in "Agu" further down.
  EXPECT_EQ(t.periode, "29 Feb 2024 - 30 Mar 2024");
  EXPECT_EQ(t.jatuhTempo, "2024-02-29");
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].nama, "Sewa kamar A1 (29 Feb 2024 - 30 Mar 2024)");
  EXPECT_EQ(t.items[0].jumlah, 1500000);
  EXPECT_EQ(t.total, 1500000);
  EXPECT_EQ(t.dibuat, "2024-03-27 10:15:00");
  EXPECT_EQ(t.oleh, "otomatis");
  // A new bill carries no status, no frozen fee and no void.
  EXPECT_EQ(t.status, "");
  EXPECT_FALSE(t.dendaTetap);
  EXPECT_FALSE(t.batal);
  // Ids increase in the order bills are issued.
  EXPECT_LT(k.s.D->tagihan[0].id, t.id);

  EXPECT_FALSE(terbitkanSewa(k.s));  // the same day: nothing more
  jam.atur("2024-04-24 23:59:59");
  EXPECT_FALSE(terbitkanSewa(k.s));
  jam.atur("2024-04-25 00:00:00");  // five days before 2024-04-30
  ASSERT_TRUE(terbitkanSewa(k.s));
  EXPECT_EQ(k.s.D->tagihan.back().mulai + ".." + k.s.D->tagihan.back().sampai,
            "2024-04-30..2024-05-30");
  EXPECT_EQ(k.s.D->penghuni[0].tagihMulai, "2024-05-31");
}

// Each anchor is computed from the check-in date, not from the clamped start before it. So
// 2023-01-31 leads to 02-28 and then 03-31, not 03-28. With terbitH 0, a period that starts today
// is billed.
TEST(Periode, CyclesFollowTheCheckInDay) {
  struct Kasus {
    const char* masuk;
    int64_t siklus;
    const char* hariIni;
    Teks harap;
    const char* berikut;
  } kasus[] = {
      {"2023-01-31", 1, "2023-03-31",
       {"2023-01-31..2023-02-27", "2023-02-28..2023-03-30", "2023-03-31..2023-04-29"},
       "2023-04-30"},
      {"2024-11-30", 3, "2025-05-30",
       {"2024-11-30..2025-02-27", "2025-02-28..2025-05-29", "2025-05-30..2025-08-29"},
       "2025-08-30"},
      {"2024-08-31", 6, "2025-03-01", {"2024-08-31..2025-02-27", "2025-02-28..2025-08-30"},
       "2025-08-31"},
      {"2024-02-29", 12, "2025-02-28", {"2024-02-29..2025-02-27", "2025-02-28..2026-02-27"},
       "2026-02-28"},
  };
  for (const auto& c : kasus) {
    JamTetap jam(std::string(c.hariIni) + " 08:00:00");
    Kost k;
    k.s.D->settings.terbitH = 0;
    k.tambah(c.masuk, c.siklus);
    terbitkanSewa(k.s);
    EXPECT_EQ(k.periode(), c.harap) << c.masuk << " /" << c.siklus;
    EXPECT_EQ(k.s.D->penghuni[0].tagihMulai, c.berikut) << c.masuk;
    // Total is the cycle times the 1,000,000 rate, since no fees are attached.
    for (const auto& t : k.s.D->tagihan) EXPECT_EQ(t.total, c.siklus * 1000000);
  }
}

// With terbitH 0, a start of 03-01 is billed only once the clock reaches 03-01 itself, whatever
// the hour.
TEST(Periode, IssueDayAndCatchUp) {
  JamTetap jam("2024-02-29 23:00:00");
  Kost k;
  k.s.D->settings.terbitH = 0;
  k.tambah("2024-01-01", 1).tagihMulai = "2024-03-01";
  EXPECT_FALSE(terbitkanSewa(k.s)) << "terbitH 0: not before the due date";
  jam.atur("2024-03-01 00:00:01");
  EXPECT_TRUE(terbitkanSewa(k.s));
  EXPECT_EQ(k.periode(), Teks{"2024-03-01..2024-03-31"});

  // A negative stored terbitH counts as 0.
  k.s.D->settings.terbitH = -4;
  // The next start is 04-01, which is far beyond 03-01 plus 0 days.
  EXPECT_FALSE(terbitkanSewa(k.s));

  // Five months without a pass (terbitH 5): every period that started, plus the next one when it
  // starts within the five days, each with its own number, in period order.
  k.s.D->settings.terbitH = 5;
  jam.atur("2024-08-28 09:00:00");
  // 08-28 plus 5 days is 09-02, which covers the 09-01 start. That gives six bills from April to
  // September, each numbered 0001 in its own month.
  EXPECT_TRUE(terbitkanSewa(k.s));
  ASSERT_EQ(k.s.D->tagihan.size(), 7u);
  std::vector<std::string> no;
  for (size_t i = 1; i < 7; ++i) no.push_back(k.s.D->tagihan[i].no + " " + k.s.D->tagihan[i].mulai);
  EXPECT_EQ(no, (Teks{"TG-2404-0001 2024-04-01", "TG-2405-0001 2024-05-01",
                        "TG-2406-0001 2024-06-01", "TG-2407-0001 2024-07-01",
                        "TG-2408-0001 2024-08-01", "TG-2409-0001 2024-09-01"}));
  EXPECT_EQ(k.s.D->penghuni[0].tagihMulai, "2024-10-01");
}

// A single pass bills at most 240 periods per tenant. The tenant from 1990-01-05 stops at
// 2010-01-05, while the new tenant still gets its bill. The second pass bills the rest, 414
// monthly periods in all.
TEST(Periode, At240BillsPerTenantPerPass) {
  JamTetap jam("2024-06-15 08:00:00");
  Kost k;
  k.tambah("1990-01-05", 1);
  k.tambah("2024-06-05", 1);
  EXPECT_TRUE(terbitkanSewa(k.s));
  auto jumlah = [&](int64_t pid) {
    return std::count_if(k.s.D->tagihan.begin(), k.s.D->tagihan.end(),
                         [&](const Tagihan& t) { return t.penghuniId == pid; });
  };
  const int64_t lama = k.s.D->penghuni[0].id, baru = k.s.D->penghuni[1].id;
  EXPECT_EQ(jumlah(lama), 240);
  EXPECT_EQ(jumlah(baru), 1) << "the tenant behind does not starve the others";
  EXPECT_EQ(k.s.D->penghuni[0].tagihMulai, "2010-01-05");
  EXPECT_TRUE(terbitkanSewa(k.s));
  EXPECT_EQ(jumlah(lama), 414);  // 1990-01 .. 2024-06, the rest caught up
  EXPECT_EQ(k.s.D->penghuni[0].tagihMulai, "2024-07-05");
}

// Each of the first five tenants is skipped: empty tagihMulai, status "keluar", status "Aktif"
// (the status check is case-sensitive), unreadable masuk, and unreadable tagihMulai. The pass
// therefore returns false and issues no bills.
TEST(Periode, WhoIsBilled) {
  JamTetap jam("2024-03-10 08:00:00");
  Kost k;
  k.tambah("2024-03-01", 1).tagihMulai = "";
  k.tambah("2024-03-01", 1).status = "keluar";
  k.tambah("2024-03-01", 1).status = "Aktif";
  k.tambah("bukan", 1).tagihMulai = "2024-03-01";
  k.tambah("2024-03-01", 1).tagihMulai = "2024-3-01";  // unreadable: silently stopped
  EXPECT_FALSE(terbitkanSewa(k.s));
  EXPECT_TRUE(k.s.D->tagihan.empty());

  // Taken after the last tambah, so the reference stays valid through the pass.
  Penghuni& nol = k.tambah("2024-03-01", 0);
  EXPECT_TRUE(terbitkanSewa(k.s));
  EXPECT_EQ(nol.siklus, 1) << "a cycle of 0 is repaired in the document";
  EXPECT_EQ(k.periode(), Teks{"2024-03-01..2024-03-31"});
}

// A period runs at least one cycle from tagihMulai and then on to the next date carrying the
// check-in day. 03-20 plus one month is 04-20, and the next 10th is 05-10. 02-15 plus three months
// is 05-15, and the next 31st is 05-31.
TEST(Periode, StartBetweenAnchorsRunsToTheNextCycle) {
  JamTetap jam("2024-03-20 08:00:00");
  Kost k;
  k.tambah("2024-01-10", 1).tagihMulai = "2024-03-20";
  k.tambah("2024-01-31", 3).tagihMulai = "2024-02-15";
  terbitkanSewa(k.s);
  EXPECT_EQ(k.periode(), (Teks{"2024-03-20..2024-05-09", "2024-02-15..2024-05-30"}));
  EXPECT_EQ(k.s.D->penghuni[0].tagihMulai, "2024-05-10");
  EXPECT_EQ(k.s.D->penghuni[1].tagihMulai, "2024-05-31");
}

// Zero-rate, one-off and unknown fees are left off. 6 × 900,000 = 5,400,000, plus Wifi 300,000 and
// Laundry 600,000, makes 6,300,000. With a cycle of 1, the fee name has no month suffix: 900,000 +
// 50,000 = 950,000.
TEST(Periode, FeesOnRentBills) {
  JamTetap jam("2024-03-01 08:00:00");
  Kost k;
  auto fee = [&](const char* nama, int64_t tarif, bool bulanan) {
    k.s.D->biaya.push_back(Biaya{k.s.id(), nama, tarif, bulanan});
    return k.s.D->biaya.back().id;
  };
  const int64_t wifi = fee("Wifi", 50000, true), parkir = fee("Parkir", 0, true),
                kunci = fee("Kunci", 25000, false), laundry = fee("Laundry", 100000, true);
  Penghuni& p6 = k.tambah("2024-03-01", 6, 900000);
  p6.biaya = {wifi, parkir, kunci, 99999, laundry};
  k.tambah("2024-03-01", 1, 900000).biaya = {wifi};
  k.s.D->kamar.clear();  // no room: "-"
  terbitkanSewa(k.s);
  ASSERT_EQ(k.s.D->tagihan.size(), 2u);
  const Tagihan& t6 = k.s.D->tagihan[0];
  ASSERT_EQ(t6.items.size(), 3u);
  EXPECT_EQ(t6.items[0].nama, "Sewa kamar - (1 Mar 2024 - 31 Agu 2024)");
  EXPECT_EQ(t6.items[0].jumlah, 5400000);
  EXPECT_EQ(t6.items[1].nama, "Wifi (6 bulan)");
  EXPECT_EQ(t6.items[1].jumlah, 300000);
  EXPECT_EQ(t6.items[2].nama, "Laundry (6 bulan)");
  EXPECT_EQ(t6.items[2].jumlah, 600000);
  EXPECT_EQ(t6.total, 6300000);
  const Tagihan& t1 = k.s.D->tagihan[1];
  ASSERT_EQ(t1.items.size(), 2u);
  EXPECT_EQ(t1.items[1].nama, "Wifi");
  EXPECT_EQ(t1.total, 950000);
}

// Three cycles of max/2 overflow int64, and so does max/2 + (max/2 + 2), which is max + 1. Those
// tenants get no bill, and their tagihMulai stays put. The 1000 tenant is still billed, so the
// pass returns true.
TEST(Periode, AmountsBeyond64BitsAreNotBilled) {
  JamTetap jam("2024-03-01 08:00:00");
  Kost k;
  const int64_t besar = std::numeric_limits<int64_t>::max() / 2;
  k.tambah("2024-03-01", 3, besar);
  k.s.D->biaya.push_back(Biaya{k.s.id(), "Wifi", besar + 2, true});  // sum just past the top
  k.tambah("2024-03-01", 1, besar).biaya = {k.s.D->biaya[0].id};
  k.tambah("2024-03-01", 1, 1000);
  EXPECT_TRUE(terbitkanSewa(k.s));
  ASSERT_EQ(k.s.D->tagihan.size(), 1u);
  EXPECT_EQ(k.s.D->tagihan[0].total, 1000);
  EXPECT_EQ(k.s.D->penghuni[0].tagihMulai, "2024-03-01");
  EXPECT_EQ(k.s.D->penghuni[1].tagihMulai, "2024-03-01");
}
