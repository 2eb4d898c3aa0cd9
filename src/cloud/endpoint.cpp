/*
 * Keeps one process-wide endpoint set. bacaGEndpoint overwrites it from the environment, and
 * gEndpoint hands out a reference to that same storage, so every field is an empty string until
 * bacaGEndpoint has run.
 */
#include "cloud/endpoint.h"

#include <cstdlib>

namespace lorvika {

namespace {
GEndpoint gNilai;

// A variable set to an empty string counts as unset, so LORVIKA_G_API="" still yields the default.
std::string env(const char* nama, const char* bawaan) {
  const char* v = std::getenv(nama);
  return (v && *v) ? std::string(v) : std::string(bawaan);
}
}  // namespace

void bacaGEndpoint() {
  gNilai.auth = env("LORVIKA_G_AUTH", "https://accounts.google.com/o/oauth2/v2/auth");
  gNilai.token = env("LORVIKA_G_TOKEN", "https://oauth2.googleapis.com/token");
  gNilai.revoke = env("LORVIKA_G_REVOKE", "https://oauth2.googleapis.com/revoke");
  gNilai.user = env("LORVIKA_G_USER", "https://openidconnect.googleapis.com/v1/userinfo");
  gNilai.api = env("LORVIKA_G_API", "https://www.googleapis.com/drive/v3");
  gNilai.upload = env("LORVIKA_G_UPLOAD", "https://www.googleapis.com/upload/drive/v3");
}

const GEndpoint& gEndpoint() { return gNilai; }

}  // namespace lorvika
