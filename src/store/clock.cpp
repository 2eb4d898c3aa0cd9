/*
 * Every time in the program goes through sekarangMs, which answers the clock set by aturJam when
 * there is one and the system clock otherwise; the text forms divide its milliseconds by 1000 and
 * format local time with strftime.
 */
#include "store/clock.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace lorvika {

namespace {
std::mutex gJamMu;
std::function<int64_t()> gJam;
}  // namespace

int64_t sekarangMs() {
  {
    std::lock_guard<std::mutex> lk(gJamMu);
    // The set clock runs while the lock is held, so it must not call sekarangMs or aturJam itself.
    if (gJam) return gJam();
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void aturJam(std::function<int64_t()> jam) {
  std::lock_guard<std::mutex> lk(gJamMu);
  gJam = std::move(jam);
}

static std::tm lokal(int64_t detik) {
  std::time_t t = static_cast<std::time_t>(detik);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

std::string formatLokal(int64_t detik, const char* pola) {
  std::tm tm = lokal(detik);
  char buf[64];
  // strftime gives 0 when the text would not fit in 64 bytes, which yields an empty string.
  size_t n = std::strftime(buf, sizeof buf, pola, &tm);
  return std::string(buf, n);
}

std::string rfc3339(int64_t detik) {
  std::tm tm = lokal(detik);
  std::string s = formatLokal(detik, "%Y-%m-%dT%H:%M:%S");
  long off = 0;
#ifdef _WIN32
  std::tm utc{};
  std::time_t t = static_cast<std::time_t>(detik);
  gmtime_s(&utc, &t);
  off = static_cast<long>(std::difftime(std::mktime(&tm), std::mktime(&utc)));
#else
  off = tm.tm_gmtoff;
#endif
  if (off == 0) return s + "Z";
  char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  char buf[24];
  // The offset is in seconds east of UTC: 25200 gives 7 hours and 0 minutes, written +07:00.
  std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", sign, off / 3600, (off % 3600) / 60);
  return s + buf;
}

std::string today() { return formatLokal(sekarangMs() / 1000, "%Y-%m-%d"); }
std::string waktuStr() { return formatLokal(sekarangMs() / 1000, "%Y-%m-%d %H:%M:%S"); }
std::string rfc3339Now() { return rfc3339(sekarangMs() / 1000); }
std::string stempelNama() { return formatLokal(sekarangMs() / 1000, "%Y%m%d-%H%M%S"); }

}  // namespace lorvika
