/*
 * Keeps login sessions in process memory, in a map from a random hex token to an account id and
 * user name, and hashes passwords with salted, repeated SHA-256. masukkan stores a new token and
 * sends it as a cookie. On each request userDari takes the token back through cookieSesi and
 * checks it against the document's users. Sessions do not survive a restart.
 */
#include "server/sesi.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "server/api.h"

namespace lorvika {

namespace {

struct Sesi {
  int64_t userId = 0;
  std::string username;
};

std::mutex gSesiMu;
std::map<std::string, Sesi> gSesi;

constexpr char kHx[] = "0123456789abcdef";

// Two digits per byte, high nibble first: the byte 0xA7 gives "a7".
std::string hex(const unsigned char* p, size_t n) {
  std::string s(2 * n, '0');
  for (size_t i = 0; i < n; ++i) {
    s[2 * i] = kHx[p[i] >> 4];
    s[2 * i + 1] = kHx[p[i] & 15];
  }
  return s;
}

}  // namespace

// A failed random source throws instead of handing out a predictable token. masukkan asks for 20
// bytes, so a token is 40 hex digits.
std::string acak(size_t n) {
  std::string buf(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(buf.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("sumber acak tidak tersedia");
  return hex(reinterpret_cast<const unsigned char*>(buf.data()), n);
}

// d starts as SHA-256 of the salt then the password, and is rehashed 50000 times together with the
// salt. The 32 bytes come back as 64 hex digits.
std::string hashSandi(const std::string& salt, const std::string& password) {
  unsigned char d[32];
  unsigned int n = 0;
  EVP_MD_CTX* c = EVP_MD_CTX_new();
  const EVP_MD* sha = EVP_sha256();
  EVP_DigestInit_ex(c, sha, nullptr);
  EVP_DigestUpdate(c, salt.data(), salt.size());
  EVP_DigestUpdate(c, password.data(), password.size());
  EVP_DigestFinal_ex(c, d, &n);
  for (int i = 0; i < 50000; ++i) {
    EVP_DigestInit_ex(c, sha, nullptr);
    EVP_DigestUpdate(c, d, sizeof d);
    EVP_DigestUpdate(c, salt.data(), salt.size());
    EVP_DigestFinal_ex(c, d, &n);
  }
  EVP_MD_CTX_free(c);
  return hex(d, sizeof d);
}

std::string cookieSesi(const httplib::Request& r) {
  // Cookie: a=b; lorvika_sesi=...; c=d  (the first one named lorvika_sesi wins)
  const std::string want = std::string(kCookieSesi) + "=";
  auto n = r.get_header_value_count("Cookie");
  for (size_t h = 0; h < n; ++h) {
    std::string v = r.get_header_value("Cookie", h);
    size_t pos = 0;
    // Each ';'-separated part loses its leading spaces and is matched by prefix, so "a=b;
    // lorvika_sesi=x1" gives "x1".
    while (pos <= v.size()) {
      size_t end = v.find(';', pos);
      if (end == std::string::npos) end = v.size();
      std::string part = v.substr(pos, end - pos);
      size_t a = part.find_first_not_of(' ');
      if (a != std::string::npos) part = part.substr(a);
      if (part.compare(0, want.size(), want) == 0) return part.substr(want.size());
      pos = end + 1;
    }
  }
  return "";
}

void masukkan(Ctx& c, const User& u) {
  std::string token = acak(20);
  {
    std::lock_guard<std::mutex> lk(gSesiMu);
    gSesi[token] = Sesi{u.id, u.username};
  }
  // The cookie expires after 30 days (2592000 seconds), but the map entry has no expiry here.
  c.w.set_header("Set-Cookie", std::string(kCookieSesi) + "=" + token +
                                   "; Path=/; Max-Age=2592000; HttpOnly; SameSite=Lax");
}

std::optional<User> userDari(const Data& d, const httplib::Request& r) {
  std::string token = cookieSesi(r);
  if (token.empty()) return std::nullopt;
  Sesi s;
  {
    std::lock_guard<std::mutex> lk(gSesiMu);
    // The entry is copied out, so the scan of users runs without gSesiMu held.
    auto it = gSesi.find(token);
    if (it == gSesi.end()) return std::nullopt;
    s = it->second;
  }
  for (const auto& u : d.users)
    if (u.id == s.userId) {
      if (!u.aktif || u.username != s.username) return std::nullopt;
      return u;
    }
  return std::nullopt;
}

void hapusSesi(const std::string& token) {
  std::lock_guard<std::mutex> lk(gSesiMu);
  gSesi.erase(token);
}

void gantiNamaSesi(int64_t id, const std::string& lama, const std::string& baru) {
  std::lock_guard<std::mutex> lk(gSesiMu);
  for (auto& [token, s] : gSesi)
    if (s.userId == id && s.username == lama) s.username = baru;
}

void hapusSemuaSesi() {
  std::lock_guard<std::mutex> lk(gSesiMu);
  gSesi.clear();
}

}  // namespace lorvika
