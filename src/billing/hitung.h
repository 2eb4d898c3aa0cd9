// Balances, late fees and held deposits, all derived from the payment records.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "store/store.h"

namespace lorvika {

// The late fee the bill carries on date `tgl` (a frozen dendaTetap wins over the rule).
int64_t hitungDenda(const Settings& st, const Tagihan& t, std::string_view tgl);

// Recomputes dibayar, denda, dendaDibayar, sisa and status of every bill: one pass over the
// payments, one over the bills.
void hitung(Store& s);

// The deposit money held for the tenant; correct only after hitung().
int64_t depositDipegang(const Store& s, int64_t penghuniId);

// depositDipegang for every tenant, current and former, in one pass over the bills.
std::unordered_map<int64_t, int64_t> depositSemua(const Store& s);

}  // namespace lorvika
