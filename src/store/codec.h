// The JSON codec of the document and of every API answer.
//
// Writing (`encode`) is compact: record keys in declaration order, "omitted when empty" keys left
// out, map keys in ascending byte order, <, > and & written as \u003c, \u003e, \u0026, U+2028 and
// U+2029 escaped, invalid UTF-8 replaced by U+FFFD. `indent` re-lays compact output one space per
// level for the backup download.
//
// Reading (`decode`) matches keys without regard to letter case, ignores unknown keys, reads null
// as the empty value and fails on a wrong type or an integer outside 64 bits.
#pragma once

#include <simdjson.h>

#include <array>
#include <charconv>
#include <utility>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "store/err.h"

namespace lorvika {

// An already encoded JSON value; handlers build their answers from these.
struct Json {
  std::string raw;  // empty means "no result" (the dispatcher answers {"ok":true})
};
using Obj = std::map<std::string, Json>;  // written with keys in byte order

template <class T>
concept Record = requires { T::fields(); };

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class V>
struct IsMap<std::map<std::string, V>> : std::true_type {};

// Appends s as a JSON string literal (with quotes).
void tulisTeks(std::string& out, std::string_view s);

template <class T>
void tulis(std::string& out, const T& v);

namespace detail {

template <class T>
bool kosong(const T& v) {
  if constexpr (std::is_same_v<T, bool>) return !v;
  else if constexpr (std::is_integral_v<T>) return v == 0;
  else if constexpr (IsOptional<T>::value) return !v.has_value();
  else if constexpr (Record<T>) return false;
  else return v.empty();
}

template <class R>
void tulisRecord(std::string& out, const R& r) {
  out.push_back('{');
  bool first = true;
  std::apply(
      [&](const auto&... f) {
        auto one = [&](const auto& fd) {
          const auto& val = r.*(fd.ptr);
          if (fd.omitEmpty && kosong(val)) return;
          if (!first) out.push_back(',');
          first = false;
          out.push_back('"');
          out.append(fd.key);
          out.append("\":", 2);
          tulis(out, val);
        };
        (one(f), ...);
      },
      R::fields());
  out.push_back('}');
}

}  // namespace detail

template <class T>
void tulis(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, Json>) {
    out.append(v.raw.empty() ? std::string_view("null") : std::string_view(v.raw));
  } else if constexpr (std::is_same_v<T, bool>) {
    out.append(v ? "true" : "false");
  } else if constexpr (std::is_integral_v<T>) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(v));
    out.append(buf, r.ptr);
  } else if constexpr (std::is_convertible_v<T, std::string_view>) {
    tulisTeks(out, v);
  } else if constexpr (IsOptional<T>::value) {
    if (!v) out.append("null");
    else tulis(out, *v);
  } else if constexpr (IsVector<T>::value) {
    out.push_back('[');
    bool first = true;
    for (const auto& e : v) {
      if (!first) out.push_back(',');
      first = false;
      tulis(out, e);
    }
    out.push_back(']');
  } else if constexpr (IsMap<T>::value) {
    out.push_back('{');
    bool first = true;
    for (const auto& [k, e] : v) {
      if (!first) out.push_back(',');
      first = false;
      tulisTeks(out, k);
      out.push_back(':');
      tulis(out, e);
    }
    out.push_back('}');
  } else {
    static_assert(Record<T>, "type has no JSON form");
    detail::tulisRecord(out, v);
  }
}

template <class T>
std::string encode(const T& v, size_t reserve = 256) {
  std::string out;
  out.reserve(reserve);
  tulis(out, v);
  return out;
}

template <class T>
Json json(const T& v) {
  return Json{encode(v)};
}

// Re-lays compact JSON with line breaks and one space of indentation per level.
std::string indent(std::string_view compact);

// ---- reading ----

namespace detail {

using El = simdjson::dom::element;

bool samaTanpaKapital(std::string_view a, std::string_view b);
std::string salahTipe(std::string_view key, const char* want);

template <class T>
Err baca(El e, T& out, std::string_view key);

// Reads field I of record R: one function per field, so a key is dispatched with one indirect
// call instead of a walk over the field list.
template <class R, size_t I>
Err bacaField(El e, R& r) {
  constexpr auto f = std::get<I>(R::fields());
  return baca(e, r.*(f.ptr), f.key);
}

template <class R, size_t... I>
constexpr auto tabelBaca(std::index_sequence<I...>) {
  return std::array<Err (*)(El, R&), sizeof...(I)>{&bacaField<R, I>...};
}

// Keys absent from the text leave the members of out as they were (callers pass fresh records).
template <class R>
Err bacaRecord(El e, R& out) {
  simdjson::dom::object obj;
  if (e.get(obj) != simdjson::SUCCESS) return gagal(salahTipe("", "objek"));
  constexpr size_t n = std::tuple_size_v<decltype(R::fields())>;
  static constexpr auto keys = std::apply(
      [](const auto&... f) { return std::array<std::string_view, n>{std::string_view(f.key)...}; },
      R::fields());
  static constexpr auto pembaca = tabelBaca<R>(std::make_index_sequence<n>{});
  size_t cursor = 0;  // files and clients usually send keys in declaration order
  for (auto [k, v] : obj) {
    size_t idx = n;
    if (cursor < n && keys[cursor] == k) {
      idx = cursor;
    } else {
      for (size_t i = 0; i < n; ++i)
        if (samaTanpaKapital(keys[i], k)) {
          idx = i;
          break;
        }
    }
    if (idx == n) continue;  // unknown key
    cursor = idx + 1;
    if (Err err = pembaca[idx](v, out)) return err;
  }
  return std::nullopt;
}

template <class T>
Err baca(El e, T& out, std::string_view key) {
  if constexpr (std::is_same_v<T, bool>) {
    if (e.get(out) == simdjson::SUCCESS) return std::nullopt;
    if (!e.is_null()) return gagal(salahTipe(key, "boolean"));
    out = false;
  } else if constexpr (std::is_same_v<T, int64_t>) {
    if (e.get(out) == simdjson::SUCCESS) return std::nullopt;
    if (!e.is_null()) return gagal(salahTipe(key, "bilangan bulat 64-bit"));
    out = 0;
  } else if constexpr (std::is_same_v<T, std::string>) {
    std::string_view sv;
    if (e.get(sv) == simdjson::SUCCESS) {
      out.assign(sv);
      return std::nullopt;
    }
    if (!e.is_null()) return gagal(salahTipe(key, "teks"));
    out.clear();
  } else if (e.is_null()) {
    out = T{};
  } else if constexpr (IsOptional<T>::value) {
    out.emplace();
    return baca(e, *out, key);
  } else if constexpr (IsVector<T>::value) {
    simdjson::dom::array arr;
    if (e.get(arr) != simdjson::SUCCESS) return gagal(salahTipe(key, "daftar"));
    out.clear();
    out.reserve(arr.size());
    for (auto x : arr) {
      out.emplace_back();
      if (auto err = baca(x, out.back(), key)) return err;
    }
  } else if constexpr (IsMap<T>::value) {
    simdjson::dom::object obj;
    if (e.get(obj) != simdjson::SUCCESS) return gagal(salahTipe(key, "objek"));
    out.clear();
    for (auto [k, v] : obj) {
      typename T::mapped_type val{};
      if (auto err = baca(v, val, k)) return err;
      out[std::string(k)] = std::move(val);
    }
  } else {
    static_assert(Record<T>, "type has no JSON form");
    simdjson::dom::object obj;
    if (e.get(obj) != simdjson::SUCCESS) return gagal(salahTipe(key, "objek"));
    return bacaRecord(e, out);
  }
  return std::nullopt;
}

// Parses text into a DOM; the parser must outlive the element. `berpadding`: at least
// SIMDJSON_PADDING bytes past the end of text are readable, so the parser need not copy it.
Err urai(simdjson::dom::parser& p, std::string_view text, El& root, bool berpadding);

}  // namespace detail

// The calling thread's parser. Reusing it keeps its buffers mapped between documents; it holds
// memory in proportion to the largest text this thread has read.
simdjson::dom::parser& parserThread();

// Decodes text into out. On error out is left in an unspecified but valid state.
template <class T>
Err decode(std::string_view text, T& out) {
  auto& p = parserThread();
  detail::El root;
  if (auto err = detail::urai(p, text, root, false)) return err;
  return detail::baca(root, out, "");
}

// The same for a large text held in a string: room for the parser's padding is reserved in the
// string itself, which spares a copy of the whole text.
template <class T>
Err decode(std::string& text, T& out) {
  text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  auto& p = parserThread();
  detail::El root;
  if (auto err = detail::urai(p, text, root, true)) return err;
  return detail::baca(root, out, "");
}

}  // namespace lorvika
