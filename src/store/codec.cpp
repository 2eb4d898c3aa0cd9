#include "store/codec.h"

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

void escapeAscii(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out.append("\\\""); return;
    case '\\': out.append("\\\\"); return;
    case '\n': out.append("\\n"); return;
    case '\r': out.append("\\r"); return;
    case '\t': out.append("\\t"); return;
    default: {
      char buf[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(buf, 6);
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

void tulisTeks(std::string& out, std::string_view sv) {
  const auto* s = reinterpret_cast<const unsigned char*>(sv.data());
  const size_t n = sv.size();
  out.push_back('"');
  size_t run = 0;  // start of the pending run of bytes copied unchanged
  size_t i = 0;
  while (i < n) {
    uint8_t k = kKelas[s[i]];
    if (k == 0) {
      ++i;
      continue;
    }
    if (k == 2) {
      uint32_t cp = 0;
      size_t len = utf8Len(s, n, i, cp);
      if (len != 0 && cp != 0x2028 && cp != 0x2029) {
        i += len;
        continue;
      }
      out.append(sv.data() + run, i - run);
      if (len == 0) {
        out.append("\xEF\xBF\xBD");  // U+FFFD for each invalid byte
        i += 1;
      } else {
        out.append(cp == 0x2028 ? "\\u2028" : "\\u2029");
        i += len;
      }
      run = i;
      continue;
    }
    out.append(sv.data() + run, i - run);
    escapeAscii(out, s[i]);
    run = ++i;
  }
  out.append(sv.data() + run, n - run);
  out.push_back('"');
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
