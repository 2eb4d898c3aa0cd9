// Letter case for names that users type (rooms, import rows): Unicode simple case folding over
// UTF-8, so "a1" and "A1", or "é1" and "É1", name the same room.
#pragma once

#include <string>
#include <string_view>

namespace lorvika {

// The text with every letter folded to its simple case-fold form (for Latin, Greek, Cyrillic and
// Armenian letters that is the lower-case letter). Bytes that are not valid UTF-8 pass unchanged.
std::string lipatHuruf(std::string_view s);

// True when a and b are equal under simple case folding.
bool samaHuruf(std::string_view a, std::string_view b);

}  // namespace lorvika
