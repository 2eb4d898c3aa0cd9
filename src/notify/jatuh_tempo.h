// What falls due in a window of days, grouped per tenant, and the small text and date helpers the
// phone notifications use. The reminder page of the web client groups by the same rule: the group
// keys are the keys of the reminder marks in `ingat`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace lorvika {

struct GrupJT {
  int64_t pid = 0;
  std::string jt;  // earliest due date of the tenant's items
  int64_t sisa = 0;
  std::vector<std::string> keys;  // "pid|date", one per distinct date, ascending
};

// Open bills due in [dari, sampai] and the next unbilled rent period of active tenants starting in
// it (not before today). The caller holds the store lock and has run hitung().
std::vector<GrupJT> jatuhTempoAntara(const Data& d, std::string_view dari, std::string_view sampai);

std::string labelPenghuni(const Data& d, int64_t penghuniId);  // "Budi (A-12)", the name, or "-"
std::string rpID(int64_t n);                                    // "Rp1.500.000", "-Rp25.000"
std::string tambahHariStr(std::string_view tgl, int64_t n);     // unparsable dates unchanged
// Whole days from a to b (one less in magnitude when b is before a); 0 when either is not a date.
int64_t selisihHari(std::string_view a, std::string_view b);

}  // namespace lorvika
