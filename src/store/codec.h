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
#include <cstring>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "store/daftar.h"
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
struct IsVector<Daftar<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class V>
struct IsMap<std::map<std::string, V>> : std::true_type {};

// Where the encoder writes: a string that it grows ahead of need and fills through a raw pointer,
// so a piece of output costs one room check instead of one per character. The string holds only
// the written bytes again once the writer is done (`selesai`, or its destructor).
//
// With a `Tuang` the text is not kept but handed on in pieces of about `potong` bytes, cut between
// the elements of lists, as it is written (to a file): the receiver's work then overlaps the
// encoding, and the buffer stays the size of a piece.
class Penulis {
  std::string& s_;  // first, so that p below can be set from it

 public:
  using Tuang = std::function<bool(std::string_view)>;  // false: stop handing on

  explicit Penulis(std::string& s) : s_(s), p(s.data() + s.size()), akhir_(p) {}
  Penulis(std::string& s, Tuang tuang, size_t potong)
      : s_(s), p(s.data() + s.size()), akhir_(p), tuang_(std::move(tuang)), potong_(potong) {}
  Penulis(const Penulis&) = delete;
  Penulis& operator=(const Penulis&) = delete;
  ~Penulis() { selesai(); }

  char* p;  // the next byte to write; room was made with `ruang`

  // Makes room for n more bytes.
  void ruang(size_t n) {
    if (static_cast<size_t>(akhir_ - p) < n) [[unlikely]]
      tumbuh(n);
  }
  void tambah(char c) {
    ruang(1);
    *p++ = c;
  }
  void tambah(std::string_view t) {
    ruang(t.size());
    std::memcpy(p, t.data(), t.size());
    p += t.size();
  }
  // A point where the text may be cut into a piece.
  void titik() {
    if (ditulis() >= potong_) [[unlikely]]
      tuangkan();
  }
  size_t ditulis() const { return static_cast<size_t>(p - s_.data()); }
  // Ends the text: the string keeps exactly the written bytes, or the last piece is handed on.
  void selesai();
  // False once the receiver refused a piece (the rest was then dropped).
  bool berhasil() const { return ok_; }

 private:
  void tumbuh(size_t n);
  void tuangkan();
  char* akhir_;
  Tuang tuang_;
  size_t potong_ = SIZE_MAX;
  bool ok_ = true;
  bool selesai_ = false;
};

// Writes s as a JSON string literal (with quotes).
void tulisTeks(Penulis& w, std::string_view s);
void tulisTeks(std::string& out, std::string_view s);

template <class T>
void tulis(Penulis& w, const T& v);
template <class T>
void tulis(std::string& out, const T& v) {
  Penulis w(out);
  tulis(w, v);
}

namespace detail {

template <class T>
bool kosong(const T& v) {
  if constexpr (std::is_same_v<T, bool>) return !v;
  else if constexpr (std::is_integral_v<T>) return v == 0;
  else if constexpr (IsOptional<T>::value) return !v.has_value();
  else if constexpr (Record<T>) return false;
  else return v.empty();
}

// The text written before field I of record R: `,"key":` (the comma is skipped for the first).
template <class R, size_t I>
struct Kunci {
  static constexpr auto f = std::get<I>(R::fields());
  static constexpr size_t n = std::char_traits<char>::length(f.key) + 4;
  static constexpr std::array<char, n> teks = [] {
    std::array<char, n> a{};
    a[0] = ',';
    a[1] = '"';
    for (size_t i = 0; i + 4 < n; ++i) a[i + 2] = f.key[i];
    a[n - 2] = '"';
    a[n - 1] = ':';
    return a;
  }();
};

template <class R, size_t I>
void tulisField(Penulis& w, const R& r, bool& pertama) {
  using K = Kunci<R, I>;
  const auto& val = r.*(K::f.ptr);
  if constexpr (K::f.omitEmpty) {
    if (kosong(val)) return;
  }
  w.ruang(K::n);
  // Whether this is the first key written is known while compiling unless a key before it may be
  // left out.
  constexpr bool kunciAwalTetap = !std::get<0>(R::fields()).omitEmpty;
  bool awal;
  if constexpr (kunciAwalTetap) awal = I == 0;
  else awal = pertama;
  pertama = false;
  std::memcpy(w.p, K::teks.data() + awal, K::n - awal);
  w.p += K::n - awal;
  tulis(w, val);
}

template <class R, size_t... I>
void tulisRecord(Penulis& w, const R& r, std::index_sequence<I...>) {
  w.tambah('{');
  bool pertama = true;
  (tulisField<R, I>(w, r, pertama), ...);
  w.tambah('}');
}

}  // namespace detail

template <class T>
void tulis(Penulis& w, const T& v) {
  if constexpr (std::is_same_v<T, Json>) {
    w.tambah(v.raw.empty() ? std::string_view("null") : std::string_view(v.raw));
  } else if constexpr (std::is_same_v<T, bool>) {
    w.tambah(v ? std::string_view("true") : std::string_view("false"));
  } else if constexpr (std::is_integral_v<T>) {
    w.ruang(24);
    w.p = std::to_chars(w.p, w.p + 24, static_cast<int64_t>(v)).ptr;
  } else if constexpr (std::is_convertible_v<T, std::string_view>) {
    tulisTeks(w, v);
  } else if constexpr (IsOptional<T>::value) {
    if (!v) w.tambah(std::string_view("null"));
    else tulis(w, *v);
  } else if constexpr (IsVector<T>::value) {
    w.tambah('[');
    bool first = true;
    for (const auto& e : v) {
      if (!first) w.tambah(',');
      first = false;
      tulis(w, e);
      w.titik();
    }
    w.tambah(']');
  } else if constexpr (IsMap<T>::value) {
    w.tambah('{');
    bool first = true;
    for (const auto& [k, e] : v) {
      if (!first) w.tambah(',');
      first = false;
      tulisTeks(w, k);
      w.tambah(':');
      tulis(w, e);
    }
    w.tambah('}');
  } else {
    static_assert(Record<T>, "type has no JSON form");
    detail::tulisRecord(w, v, std::make_index_sequence<std::tuple_size_v<decltype(T::fields())>>{});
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
