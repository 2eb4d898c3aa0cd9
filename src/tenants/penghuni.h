// Check-in and edit of tenants. One operation, simpanPenghuni, serves the tenant route, the
// spreadsheet import and the conversion of a booking into a tenant.
#pragma once

#include <string>
#include <tuple>

#include "server/api.h"
#include "store/records.h"

namespace lorvika {

// The check-in / edit request: every field of a tenant plus two that exist only here.
struct inPenghuni : Penghuni {
  // For a tenant who moved in before the system was used: bill from the period containing this
  // date (YYYY-MM-DD; empty bills from the check-in date).
  std::string mulaiTagih;
  // The deposit was paid before the system was used; recorded as an opening-balance payment.
  bool depositLunas = false;
  static constexpr auto fields() {
    return std::tuple_cat(Penghuni::fields(),
                          std::tuple{fld("mulaiTagih", &inPenghuni::mulaiTagih),
                                     fld("depositLunas", &inPenghuni::depositLunas)});
  }
};

// With q.id 0 checks a tenant in (deposit bill, opening balance, first rent bills); with another
// id edits that tenant. On success *out (when given) receives a copy of the tenant as stored. On
// failure returns the 400 refusal; the document may then be partly changed (an edit copies the
// personal fields before its last check), so the caller must stop and let the dispatcher roll the
// call back, or, like the import, only check tenants in (which changes nothing before it fails).
// c.u is the acting user: its name stamps the records, its role gates moving tagihMulai.
[[nodiscard]] Err simpanPenghuni(Ctx& c, const inPenghuni& q, Penghuni* out = nullptr);

Hasil apiPenghuni(Ctx& c);

}  // namespace lorvika
