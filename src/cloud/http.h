// The HTTPS client of the Drive module (libcurl). Every request to Google, body included, must
// finish within kBatasHTTP seconds; a stalled connection must not hold a backup cycle for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/err.h"

namespace lorvika {

constexpr long kBatasHTTP = 180;  // seconds per request

struct MintaHTTP {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> header;    // "Name: value"
  const std::string* body = nullptr;  // sent as is when not null; must outlive the call
  // Bytes of the answer body that are kept; the rest is not read and the transfer ends there.
  size_t maks = std::numeric_limits<size_t>::max();
};

struct JawabHTTP {
  long status = 0;
  std::string body;
  std::string location;  // the Location header, "" when absent
};

// One request. Fails only when no complete answer arrives (no connection, time limit, a body cut
// off), with "tidak bisa terhubung ke Google (cek internet): <cause>". Any status is an answer.
Err kirimHTTP(const MintaHTTP& m, JawabHTTP& j);

// A POST of a form (formEnc) to url.
Err kirimForm(const std::string& url, const std::map<std::string, std::string>& f, JawabHTTP& j);

// application/x-www-form-urlencoded with the keys in ascending order: unreserved characters
// stay, a space becomes "+", every other byte becomes %XX.
std::string formEnc(const std::map<std::string, std::string>& f);
// One URL path segment: every byte outside the unreserved set becomes %XX.
std::string escPath(std::string_view s);

}  // namespace lorvika
