// Sessions and passwords. The session map lives in memory only, under a lock of its own that is
// held for single map operations and never while another lock is awaited.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>

#include "store/records.h"

namespace lorvika {

struct Ctx;

constexpr const char* kCookieSesi = "lorvika_sesi";

std::string acak(size_t n);  // n secure random bytes as 2n lower-case hex digits
std::string hashSandi(const std::string& salt, const std::string& password);

// Opens a session for u and sets the session cookie on the response.
void masukkan(Ctx& c, const User& u);
// The active user of the request's session. A session stays bound to the account it was opened
// for: the same id and the same user name, so a document that reuses an id for another account
// (a restore) cannot hand that account to an old session.
std::optional<User> userDari(const Data& d, const httplib::Request& r);
void hapusSesi(const std::string& token);
// Follows a rename of account id from `lama` to `baru`, so its open sessions stay valid. Sessions
// that were opened under another name (another account with a reused id) stay dead.
void gantiNamaSesi(int64_t id, const std::string& lama, const std::string& baru);
void hapusSemuaSesi();
std::string cookieSesi(const httplib::Request& r);  // the first "lorvika_sesi" value, or ""

}  // namespace lorvika
