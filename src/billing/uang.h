// Checked rupiah arithmetic. Money is int64 rupiah; a sum or product that does not fit is refused
// by the caller rather than wrapped, so these return false and leave the target unchanged then.
#pragma once

#include <cstdint>

namespace lorvika {

[[nodiscard]] inline bool tambahRp(int64_t& acc, int64_t x) {
  int64_t r;
  if (__builtin_add_overflow(acc, x, &r)) return false;
  acc = r;
  return true;
}

[[nodiscard]] inline bool kaliRp(int64_t a, int64_t b, int64_t& out) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return false;
  out = r;
  return true;
}

// a - b, or false when it does not fit.
[[nodiscard]] inline bool kurangRp(int64_t a, int64_t b, int64_t& out) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return false;
  out = r;
  return true;
}

// The refusal for an amount or a sum that cannot be represented.
inline constexpr const char* kJumlahTerlaluBesar = "Jumlah terlalu besar";

}  // namespace lorvika
