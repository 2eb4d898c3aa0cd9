/*
 * ASCII-only trimming and lower-casing: only bytes below 0x80 are tested or changed, so multi-byte
 * UTF-8 characters pass through whole.
 */
#include "store/teks.h"

namespace lorvika {

static bool spasi(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && spasi(s[a])) ++a;
  while (b > a && spasi(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

}  // namespace lorvika
