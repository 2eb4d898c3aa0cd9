#include <gtest/gtest.h>

#include "billing/tanggal.h"

using namespace lorvika;

namespace {

Tgl tgl(const char* s) {
  Tgl t;
  EXPECT_TRUE(uraiTgl(s, t)) << s;
  return t;
}

}  // namespace

TEST(Tanggal, ReadsOnlyStrictDates) {
  for (const char* ok : {"2024-02-29", "2000-02-29", "1999-12-31", "0001-01-01", "9999-12-31"}) {
    Tgl t;
    EXPECT_TRUE(uraiTgl(ok, t)) << ok;
    EXPECT_EQ(tglStr(t), ok);
  }
  for (const char* bad : {"2023-02-29", "1900-02-29", "2024-04-31", "2024-13-01", "2024-00-10",
                          "2024-01-00", "2024-1-01", "2024-01-1", "24-01-01", "2024-01-01 ",
                          " 2024-01-01", "2024/01/01", "+024-01-01", "2024-0a-01", "", "besok",
                          "2024-01-01T00:00"}) {
    Tgl t{7, 7, 7};
    EXPECT_FALSE(uraiTgl(bad, t)) << bad;
    EXPECT_EQ(t.y, 7) << "a failed read leaves the output alone";
  }
}

TEST(Tanggal, CivilDaysRoundTripAndCountEveryDay) {
  EXPECT_EQ(hariCivil(tgl("1970-01-01")), 0);
  EXPECT_EQ(hariCivil(tgl("2000-03-01")), 11017);
  EXPECT_EQ(hariCivil(tgl("1969-12-31")), -1);
  // Walking day by day through four centuries (leap rules of 1900, 2000 and 2100 included) must
  // step month and year exactly as the calendar does.
  Tgl t = tgl("1899-12-31");
  for (int64_t h = hariCivil(t); h < hariCivil(tgl("2300-01-01")); ++h) {
    Tgl n = dariHariCivil(h + 1);
    ASSERT_EQ(hariCivil(n), h + 1);
    bool akhirBulan = t.d == hariDalamBulan(t.y, t.m);
    Tgl harap = !akhirBulan ? Tgl{t.y, t.m, t.d + 1}
                : t.m < 12  ? Tgl{t.y, t.m + 1, 1}
                            : Tgl{t.y + 1, 1, 1};
    ASSERT_EQ(tglStr(n), tglStr(harap)) << h;
    t = n;
  }
  EXPECT_EQ(tglStr(tambahHari(tgl("2024-03-01"), -1)), "2024-02-29");
  EXPECT_EQ(tglStr(tambahHari(tgl("2023-12-31"), 366)), "2024-12-31");
}

TEST(Tanggal, TambahBulanClampsToMonthEnd) {
  struct Kasus {
    const char* dari;
    int64_t n;
    int hari;
    const char* harap;
  } kasus[] = {
      {"2024-01-31", 1, 31, "2024-02-29"},   // leap February
      {"2023-01-31", 1, 31, "2023-02-28"},
      {"2024-01-31", 2, 31, "2024-03-31"},   // back to the 31st, no drift
      {"2024-01-31", 3, 31, "2024-04-30"},
      {"1900-01-31", 1, 31, "1900-02-28"},   // century, not leap
      {"2000-01-31", 1, 31, "2000-02-29"},   // 400-year, leap
      {"2024-11-30", 3, 30, "2025-02-28"},
      {"2024-01-31", 25, 31, "2026-02-28"},
      {"2024-01-15", 12, 15, "2025-01-15"},
      // Negative n: floor division keeps the month in 1..12 across year boundaries.
      {"2024-01-31", -1, 31, "2023-12-31"},
      {"2024-03-31", -1, 31, "2024-02-29"},
      {"2024-01-15", -13, 15, "2022-12-15"},
      {"2024-12-10", -12, 10, "2023-12-10"},
      {"2024-01-10", -24, 10, "2022-01-10"},
      {"2024-05-20", 0, 31, "2024-05-31"},   // the day asked for, not the day of the input
  };
  for (const auto& k : kasus)
    EXPECT_EQ(tglStr(tambahBulan(tgl(k.dari), k.n, k.hari)), k.harap) << k.dari << " " << k.n;
}

TEST(Tanggal, TglID) {
  struct Kasus {
    const char* masuk;
    const char* harap;
  } kasus[] = {
      {"2024-08-05", "5 Agu 2024"}, {"2024-05-01", "1 Mei 2024"}, {"2023-12-31", "31 Des 2023"},
      {"2024-02-29", "29 Feb 2024"},
      // Not a date: passed through unchanged.
      {"2024-13-01", "2024-13-01"}, {"2023-02-29", "2023-02-29"}, {"besok", "besok"}, {"", ""},
  };
  for (const auto& k : kasus) EXPECT_EQ(tglID(k.masuk), k.harap) << k.masuk;
  EXPECT_STREQ(kNamaBulan[0], "Januari");
  EXPECT_STREQ(kNamaBulan[11], "Desember");
}
