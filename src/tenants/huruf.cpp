/*
 * Folds letter case in UTF-8 text one code point at a time: urai decodes a sequence, lipat maps
 * the code point through fixed ranges and offsets, and tulisUtf8 encodes the result again. Bytes
 * that do not start a valid sequence are copied one at a time, unchanged. samaHuruf folds both
 * strings in full and compares the results.
 */
#include "tenants/huruf.h"

#include <cstdint>

namespace lorvika {

namespace {

// Simple case folding of one code point. Covers the scripts a room name or a tenant's name in
// this setting can plausibly use; other code points fold to themselves.
char32_t lipat(char32_t c) {
  // genap serves blocks where each capital sits on an even code point with its small letter next:
  // an even value moves up by one and an odd one stays, e.g. 0x100 becomes 0x101.
  auto genap = [](char32_t x) { return (x & 1) == 0 ? x + 1 : x; };  // pairs upper=even
  // ganjil is the same for blocks with the capital on an odd code point, e.g. 0x139 becomes 0x13A.
  auto ganjil = [](char32_t x) { return (x & 1) == 1 ? x + 1 : x; };  // pairs upper=odd
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c == 0xB5) return 0x3BC;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c < 0x100) return c;
  if (c <= 0x12F || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return genap(c);
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return ganjil(c);
  if (c == 0x178) return 0xFF;
  if (c == 0x17F) return 's';
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c == 0x3C2) return 0x3C3;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return genap(c);
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE) return ganjil(c);
  if (c >= 0x531 && c <= 0x556) return c + 48;
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return genap(c);
  if (c == 0x1E9E) return 0xDF;
  if (c == 0x212A) return 'k';
  if (c == 0x212B) return 0xE5;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when it is not valid UTF-8.
size_t urai(std::string_view s, size_t i, char32_t& c) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  auto lanjut = [&](size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
  // b(0) is read with no bounds check, so callers must pass i < s.size(); lipatHuruf's loop
  // condition ensures it.
  unsigned char x = b(0);
  if (x < 0x80) {
    c = x;
    return 1;
  }
  // Lead bytes 0xC0 and 0xC1 fall outside this range, so overlong two-byte forms count as invalid.
  if (x >= 0xC2 && x <= 0xDF && lanjut(1)) {
    c = (char32_t(x & 0x1F) << 6) | (b(1) & 0x3F);
    return 2;
  }
  if (x >= 0xE0 && x <= 0xEF && lanjut(1) && lanjut(2)) {
    c = (char32_t(x & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    // Overlong three-byte forms and surrogate code points are refused.
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return 3;
  }
  if (x >= 0xF0 && x <= 0xF4 && lanjut(1) && lanjut(2) && lanjut(3)) {
    c = (char32_t(x & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
        (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    if (c < 0x10000 || c > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

void tulisUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string lipatHuruf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t n = urai(s, i, c);
    if (n == 0) {
      // An invalid byte is copied alone and decoding resumes at the next byte, so one bad byte
      // does not swallow the valid text after it.
      out.push_back(s[i++]);
      continue;
    }
    tulisUtf8(out, lipat(c));
    i += n;
  }
  return out;
}

bool samaHuruf(std::string_view a, std::string_view b) { return lipatHuruf(a) == lipatHuruf(b); }

}  // namespace lorvika
