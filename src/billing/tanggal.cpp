/*
 * Reads and writes strict YYYY-MM-DD dates and shifts them by days or months. Day shifts convert
 * to a day count, add, and convert back. Month shifts work on a single count of months since year
 * 0. floorDiv keeps years and months before year 0 on the right side of the boundary.
 */
#include "billing/tanggal.h"

#include <algorithm>

#include "store/err.h"

namespace lorvika {

namespace {

// Month shifts are clamped here so that the year of any result fits an int and the day numbers
// stay far inside 64 bits; no document holds a date a million years away, so nothing real is lost.
constexpr int64_t kBulanMaks = int64_t{12} * 1000000;

// Rounds toward negative infinity. For example floorDiv(-1, 12): -1/12 is 0, the remainder is
// nonzero and the signs differ, so the result is -1.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool digit(char c) { return c >= '0' && c <= '9'; }

// Expects digits only, which uraiTgl checks before calling it.
int angka(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

const char* const kNamaBulan[12] = {"Januari", "Februari", "Maret",     "April",
                                    "Mei",     "Juni",     "Juli",      "Agustus",
                                    "September", "Oktober", "November", "Desember"};

bool uraiTgl(std::string_view s, Tgl& out) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!digit(s[i])) return false;
  Tgl t{angka(s.substr(0, 4)), angka(s.substr(5, 2)), angka(s.substr(8, 2))};
  // The day is checked against the real month length, so 2023-02-29 is refused and 2024-02-29 is
  // accepted.
  if (t.m < 1 || t.m > 12 || t.d < 1 || t.d > hariDalamBulan(t.y, t.m)) return false;
  out = t;
  return true;
}

std::string tglStr(const Tgl& t) {
  return strf("%04d-%02d-%02d", t.y, t.m, t.d);
}

int hariDalamBulan(int y, int m) {
  static constexpr int kHari[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  // Gregorian leap rule: 1900 has 28 days in February and 2000 has 29.
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kHari[m - 1];
}

// Proleptic Gregorian day numbers (H. Hinnant's days_from_civil / civil_from_days).
int64_t hariCivil(const Tgl& t) {
  // Counts years from March so that the leap day falls last. For 1970-01-01: y=1969, era=4,
  // yoe=369, mp=10, doy=306, doe=135080, and 4*146097 + 135080 - 719468 = 0.
  const int64_t y = int64_t{t.y} - (t.m <= 2);
  const int64_t era = floorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = (t.m + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + t.d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Tgl dariHariCivil(int64_t hari) {
  const int64_t z = hari + 719468;
  const int64_t era = floorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Tgl{static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

Tgl tambahHari(const Tgl& t, int64_t n) { return dariHariCivil(hariCivil(t) + n); }

Tgl tambahBulan(const Tgl& t, int64_t n, int hari) {
  // Worked example: 2024-01-31 with n=1 and hari=31 gives total = 2024*12 + 1, so y=2024 and m=2,
  // and the day is clamped to 29. With n=-1 on 2024-01, floorDiv gives 2023 with m=12.
  n = std::clamp(n, -kBulanMaks, kBulanMaks);
  const int64_t total = int64_t{t.y} * 12 + (t.m - 1) + n;
  Tgl r;
  r.y = static_cast<int>(floorDiv(total, 12));
  r.m = static_cast<int>(total - int64_t{r.y} * 12) + 1;
  r.d = std::clamp(hari, 1, hariDalamBulan(r.y, r.m));
  return r;
}

std::string tglID(std::string_view tgl) {
  Tgl t;
  if (!uraiTgl(tgl, t)) return std::string(tgl);
  // %.3s prints the first three letters of the month name.
  return strf("%d %.3s %d", t.d, kNamaBulan[t.m - 1], t.y);
}

}  // namespace lorvika
