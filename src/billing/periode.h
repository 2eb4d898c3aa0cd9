// Rent periods anchored on the check-in day, and the issuing pass that bills them ahead of time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace lorvika {

// Start of the billing period that contains `tanggal` for a tenant who checked in on `masuk` with
// a cycle of `siklus` months (below 1 counts as 1). Bounded at 1999 cycles.
std::string periodeBerjalan(std::string_view masuk, int64_t siklus, std::string_view tanggal);

// Issues every rent bill due to be issued now (terbitH days ahead), catching up missed periods, at
// most 240 per tenant per pass. True when at least one bill was created. Caller holds s.mu and
// runs hitung() before reading balances.
bool terbitkanSewa(Store& s);

// The items of p's rent bill for mulai..sampai (rent, then the monthly fees, each times the cycle)
// and their sum in total; none when an amount or the sum does not fit 64 bits.
std::optional<std::vector<Item>> itemSewa(const Store& s, const Penghuni& p,
                                          const std::string& mulai, const std::string& sampai,
                                          int64_t& total);

// Appends one rent bill for p covering mulai..sampai inclusive and returns it (a reference into
// the bill list, valid until the next append). A bill whose amounts do not fit is created without
// items and with total 0; terbitkanSewa never creates one.
Tagihan& buatTagihanSewa(Store& s, const Penghuni& p, const std::string& mulai,
                         const std::string& sampai);

}  // namespace lorvika
