// The cash book: money that enters or leaves the kost outside tenant payments. Only manual entries
// (and repair costs booked by the complaints module) are stored; tenant payments, deposits and
// booking money are merged in by the cash-book page when it draws the ledger.
#pragma once

#include <cstdint>
#include <string>

#include "server/api.h"

namespace lorvika {

// Appends one cash entry numbered "KM" (jenis "masuk") or "KK" (anything else) by its date and
// returns it as stored; the reference lives until the next change of `kas`. Validates nothing:
// callers check their input first. Caller holds the store lock.
Kas& tambahKas(Ctx& c, const std::string& jenis, const std::string& tgl,
               const std::string& kategori, const std::string& ket, int64_t jumlah,
               const std::string& sumber);

Hasil apiKas(Ctx& c);      // POST kas: record an entry
Hasil apiKasVoid(Ctx& c);  // POST kas/void: void an entry (admin)
Hasil apiKasAtur(Ctx& c);  // POST kas/atur: opening balance and expense categories (admin)

}  // namespace lorvika
