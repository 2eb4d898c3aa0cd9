// The one error type of the program. Handlers return it for every expected refusal; the
// dispatcher answers its code (nearly always 400) with {"error": msg}. Lower layers (codec, store,
// platform) use the same type so an error travels up unchanged.
#pragma once

#include <cstdarg>
#include <optional>
#include <string>

namespace lorvika {

struct ApiErr {
  int code = 400;
  std::string msg;
};

// nullopt means success.
using Err = std::optional<ApiErr>;

inline ApiErr gagal(std::string msg, int code = 400) { return ApiErr{code, std::move(msg)}; }

// printf-style formatting for the system's fixed messages ("... (Rp%d) ...").
std::string strf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lorvika
