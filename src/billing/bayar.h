// Payments: receiving them with explicit lines, voiding them, the internal payments the system
// records itself, and the spreading of an amount over a tenant's open bills.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/api.h"
#include "store/records.h"

namespace lorvika {

// Appends a payment of the given lines for the tenant: new id, receipt number "KW" drawn with
// the date `tgl`, total = sum of the lines, stamped with the acting user of c. It validates
// nothing about the lines, writes no audit entry and does not run hitung(): callers check the
// lines and recompute. Fails only when the total cannot be represented (nothing is appended
// then). On success *out (when given) receives a copy of the payment.
[[nodiscard]] Err bayarInternal(Ctx& c, int64_t penghuniId, const std::string& tgl,
                                const std::string& metode, const std::string& catatan,
                                std::vector<PayItem> items, Payment* out = nullptr);

// Spreads `jumlah` over the tenant's open bills and returns the lines (never more than jumlah in
// all; less when less is open). Bills of kind `jenis` first, then the others; within each group
// earlier due date first, document order on ties; each bill principal first, then its fee. Runs
// hitung() first, and freezes the fee of every bill whose principal it completes at today's fee.
// Bills of kind `kecuali` (when not empty) are passed over as if they were settled.
std::vector<PayItem> alokasi(Store& s, int64_t penghuniId, int64_t jumlah, std::string_view jenis,
                             std::string_view kecuali = {});

Hasil apiPayment(Ctx& c);
Hasil apiPaymentVoid(Ctx& c);

}  // namespace lorvika
