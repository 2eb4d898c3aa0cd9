#include "store/codec.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lorvika {

namespace {

// 0: copy as is; 1: needs an escape; 2: first byte of a multi-byte UTF-8 sequence (validated).
constexpr std::array<uint8_t, 256> kKelas = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 1;
  t['"'] = t['\\'] = t['<'] = t['>'] = t['&'] = 1;
  for (int c = 0x80; c < 0x100; ++c) t[c] = 2;
  return t;
}();

constexpr char kHex[] = "0123456789abcdef";

// Writes the escape of an ASCII byte at o (at most 6 bytes); returns the end.
char* escapeAscii(char* o, unsigned char c) {
  *o++ = '\\';
  switch (c) {
    case '"': *o++ = '"'; return o;
    case '\\': *o++ = '\\'; return o;
    case '\n': *o++ = 'n'; return o;
    case '\r': *o++ = 'r'; return o;
    case '\t': *o++ = 't'; return o;
    default: {
      const char u[5] = {'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      std::memcpy(o, u, 5);
      return o + 5;
    }
  }
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is invalid (overlong, surrogate,
// beyond U+10FFFF or cut short).
size_t utf8Len(const unsigned char* s, size_t n, size_t i, uint32_t& cp) {
  unsigned char c = s[i];
  size_t len;
  uint32_t min;
  if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07, min = 0x10000;
  else return 0;
  if (i + len > n) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i + k] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void Penulis::tumbuh(size_t n) {
  selesai_ = false;
  const size_t dipakai = ditulis();
  // Take all the capacity there is (a reused buffer already has the room of its last use),
  // otherwise double.
  size_t baru = std::max({dipakai + n, s_.capacity(), 2 * s_.size(), size_t(256)});
#if defined(__cpp_lib_string_resize_and_overwrite)
  // The new bytes are written before anything reads them, so they need no zero fill.
  s_.resize_and_overwrite(baru, [](char*, size_t k) { return k; });
#else
  s_.resize(baru);
#endif
  p = s_.data() + dipakai;
  akhir_ = s_.data() + s_.size();
}

void Penulis::tuangkan() {
  if (ok_ && ditulis() > 0) ok_ = tuang_(std::string_view(s_.data(), ditulis()));
  p = s_.data();
}

void Penulis::selesai() {
  // Done already: the string may even have been moved away since.
  if (selesai_) return;
  selesai_ = true;
  if (tuang_) {
    tuangkan();
    s_.clear();
  } else {
    s_.resize(ditulis());
  }
  p = s_.data() + s_.size();
  akhir_ = p;
}

void tulisTeks(Penulis& w, std::string_view sv) {
  const auto* s = reinterpret_cast<const unsigned char*>(sv.data());
  const size_t n = sv.size();
  w.ruang(6 * n + 2);  // an escape is at most six bytes for one byte of input
  char* o = w.p;
  *o++ = '"';
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    const uint8_t k = kKelas[c];
    if (k == 0) {
      *o++ = static_cast<char>(c);
      ++i;
      continue;
    }
    if (k == 2) {
      uint32_t cp = 0;
      const size_t len = utf8Len(s, n, i, cp);
      if (len == 0) {
        std::memcpy(o, "\xEF\xBF\xBD", 3);  // U+FFFD for each invalid byte
        o += 3;
        i += 1;
      } else if (cp == 0x2028 || cp == 0x2029) {
        std::memcpy(o, cp == 0x2028 ? "\\u2028" : "\\u2029", 6);
        o += 6;
        i += len;
      } else {
        std::memcpy(o, s + i, len);
        o += len;
        i += len;
      }
      continue;
    }
    o = escapeAscii(o, c);
    ++i;
  }
  *o++ = '"';
  w.p = o;
}

void tulisTeks(std::string& out, std::string_view sv) {
  Penulis w(out);
  tulisTeks(w, sv);
}

std::string indent(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 4);
  int depth = 0;
  auto newline = [&] {
    out.push_back('\n');
    out.append(depth, ' ');
  };
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    switch (c) {
      case '"': {
        size_t j = i + 1;
        while (j < in.size() && in[j] != '"') j += (in[j] == '\\') ? 2 : 1;
        out.append(in.substr(i, j - i + 1));
        i = j;
        break;
      }
      case '{':
      case '[':
        out.push_back(c);
        if (i + 1 < in.size() && (in[i + 1] == '}' || in[i + 1] == ']')) {
          out.push_back(in[++i]);  // empty object or list stays on one line
          break;
        }
        ++depth;
        newline();
        break;
      case '}':
      case ']':
        --depth;
        newline();
        out.push_back(c);
        break;
      case ',':
        out.push_back(',');
        newline();
        break;
      case ':':
        out.append(": ");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

namespace detail {

bool samaTanpaKapital(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

std::string salahTipe(std::string_view key, const char* want) {
  if (key.empty()) return std::string("isi JSON harus berupa ") + want;
  return "nilai \"" + std::string(key) + "\" harus berupa " + want;
}

Err urai(simdjson::dom::parser& p, std::string_view text, El& root, bool berpadding) {
  // Deep nesting is refused here; the document itself is at most five levels deep.
  constexpr size_t kMaxDepth = 64;
  if ((p.capacity() < text.size() + 1 || p.max_depth() != kMaxDepth) &&
      p.allocate(text.size() + 1, kMaxDepth) != simdjson::SUCCESS)
    return gagal("memori tidak cukup untuk membaca JSON");
  auto r = p.parse(text.data(), text.size(), !berpadding);
  if (r.error() != simdjson::SUCCESS)
    return gagal(std::string("JSON tidak valid: ") + simdjson::error_message(r.error()));
  root = r.value_unsafe();
  return std::nullopt;
}

}  // namespace detail

simdjson::dom::parser& parserThread() {
  static thread_local simdjson::dom::parser p;
  return p;
}

}  // namespace lorvika
