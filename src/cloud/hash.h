// Digests and encodings of the Drive module.
#pragma once

#include <string>
#include <string_view>

namespace lorvika {

std::string sha256(std::string_view bytes);     // the 32 raw bytes
std::string sha256Hex(std::string_view bytes);  // 64 lower-case hex digits
std::string base64url(std::string_view bytes);  // without padding
// SHA-256 of a file's bytes as 64 lower-case hex digits; "" when the file cannot be read.
std::string hashFile(const std::string& path);

}  // namespace lorvika
