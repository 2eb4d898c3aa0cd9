// Calendar arithmetic on civil days. Dates are texts YYYY-MM-DD read strictly (four-digit year,
// two-digit month and day, a day that exists in its month); all arithmetic works on day numbers,
// never on seconds, so no time-zone or daylight-saving surprises.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lorvika {

struct Tgl {
  int y = 0, m = 0, d = 0;
};

bool uraiTgl(std::string_view s, Tgl& out);  // false when s is not a valid date
std::string tglStr(const Tgl& t);             // YYYY-MM-DD
int64_t hariCivil(const Tgl& t);              // days since 1970-01-01
Tgl dariHariCivil(int64_t hari);
int hariDalamBulan(int y, int m);
Tgl tambahHari(const Tgl& t, int64_t n);
// n calendar months after t's month (floor division, so n may be negative), on day `hari` or the
// month's last day when the month is shorter.
Tgl tambahBulan(const Tgl& t, int64_t n, int hari);

extern const char* const kNamaBulan[12];  // "Januari" .. "Desember"
// "5 Agu 2024" for 2024-08-05; a text that is not a date comes back unchanged.
std::string tglID(std::string_view tgl);

}  // namespace lorvika
