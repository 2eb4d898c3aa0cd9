// Rooms: adding, editing, adding a numbered series, deleting; and the one order in which the room
// list is kept: by block, then by natural order of names ("A2" before "A10").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "server/api.h"
#include "store/records.h"

namespace lorvika {

// Splits a name into its lower-cased prefix and the number written by its trailing ASCII digits
// (0 when there are none; the largest int64 when they do not fit).
std::pair<std::string, int64_t> pecahAngka(std::string_view s);

// Natural "less than": prefix byte by byte, then number, then the whole names byte by byte (so
// "A01" sorts before "A1" and the order is total).
bool alami(std::string_view a, std::string_view b);

// Room order: equal blocks by natural order of names, otherwise by block byte by byte (rooms
// without a block first).
bool urutKamar(const Kamar& a, const Kamar& b);

// Sorts the room list stably in room order.
void urutkanKamar(Data& d);

Hasil apiKamar(Ctx& c);
Hasil apiKamarBanyak(Ctx& c);
Hasil apiKamarDelete(Ctx& c);

}  // namespace lorvika
