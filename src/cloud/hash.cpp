/*
 * Computes SHA-256 through OpenSSL's EVP interface. Sha owns one digest context that is fed bytes
 * and finalized once. sha256 and hashFile feed it, and hex or base64url turn the raw 32-byte
 * result into text.
 */
#include "cloud/hash.h"

#include <openssl/evp.h>

#include <fstream>
#include <vector>

namespace lorvika {

namespace {

struct Sha {
  EVP_MD_CTX* c = EVP_MD_CTX_new();
  Sha() { EVP_DigestInit_ex(c, EVP_sha256(), nullptr); }
  ~Sha() { EVP_MD_CTX_free(c); }
  void tambah(const void* p, size_t n) { EVP_DigestUpdate(c, p, n); }
  // Finalizes the digest, so each Sha produces one result. n is 32 for SHA-256.
  std::string hasil() {
    unsigned char d[32];
    unsigned int n = 0;
    EVP_DigestFinal_ex(c, d, &n);
    return std::string(reinterpret_cast<char*>(d), n);
  }
};

std::string hex(std::string_view b) {
  static const char* hx = "0123456789abcdef";
  std::string s;
  s.reserve(b.size() * 2);
  for (unsigned char c : b) {
    s.push_back(hx[c >> 4]);
    s.push_back(hx[c & 15]);
  }
  return s;
}

}  // namespace

std::string sha256(std::string_view bytes) {
  Sha s;
  s.tambah(bytes.data(), bytes.size());
  return s.hasil();
}

std::string sha256Hex(std::string_view bytes) { return hex(sha256(bytes)); }

// Encodes each 3 bytes as 4 characters. A leftover byte gives 2 characters and two leftover bytes
// give 3, with no '=' padding. A 32-byte digest gives 10 groups (40 characters) plus 3 more, 43 in
// all.
std::string base64url(std::string_view bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  auto b = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = b(i) << 16 | b(i + 1) << 8 | b(i + 2);
    for (int s = 18; s >= 0; s -= 6) out.push_back(abc[(v >> s) & 63]);
  }
  size_t sisa = bytes.size() - i;
  if (sisa == 1) {
    unsigned v = b(i) << 16;
    out.push_back(abc[(v >> 18) & 63]);
    out.push_back(abc[(v >> 12) & 63]);
  } else if (sisa == 2) {
    unsigned v = b(i) << 16 | b(i + 1) << 8;
    out.push_back(abc[(v >> 18) & 63]);
    out.push_back(abc[(v >> 12) & 63]);
    out.push_back(abc[(v >> 6) & 63]);
  }
  return out;
}

std::string hashFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "";
  Sha s;
  std::vector<char> buf(1 << 16);
  // The last short read sets failbit, but gcount still holds its bytes, so the tail is hashed
  // before the loop ends.
  while (f) {
    f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    s.tambah(buf.data(), static_cast<size_t>(f.gcount()));
  }
  // bad() separates a real read error from the normal end of file.
  if (f.bad()) return "";
  return hex(s.hasil());
}

}  // namespace lorvika
