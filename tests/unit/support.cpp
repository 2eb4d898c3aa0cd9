/*
 * Test helpers. FolderUji provides temporary folders, bacaIsi and tulisIsi read and write whole
 * files in binary, and JamTetap installs a fixed clock through aturJam. ServerUji opens a Store in
 * its own folder and serves it over httplib on a loopback port. Its constructor opens the store,
 * start() binds and launches the listen thread, and the destructor stops the server before joining
 * that thread. post() carries the session cookie across calls, and get() reuses it.
 */
#include "support.h"

#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

namespace lorvika::uji {

namespace fs = std::filesystem;

FolderUji::FolderUji() {
  std::random_device rd;
  // Joining two random_device draws makes the folder name unlikely to clash with other test runs.
  path = (fs::temp_directory_path() / ("lorvika-uji-" + std::to_string(rd()) + std::to_string(rd())))
             .string();
  fs::create_directories(path);
}

FolderUji::~FolderUji() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(path, ec);
}

std::string bacaIsi(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void tulisIsi(const std::string& path, const std::string& isi) {
  std::ofstream f(path, std::ios::binary);
  f << isi;
}

// Reads "YYYY-MM-DD HH:MM:SS" as local time. For example, "2024-03-01 09:00:00" gives tm_year 124
// and tm_mon 2, and a tm_isdst of -1 lets mktime decide daylight saving.
int64_t msLokal(const std::string& waktu) {
  std::tm tm{};
  std::sscanf(waktu.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
              &tm.tm_min, &tm.tm_sec);
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm)) * 1000;
}

JamTetap::JamTetap(const std::string& waktu) : ms(msLokal(waktu)) {
  // The installed clock reads the atomic ms on every call, so atur() moves the time seen by the
  // code under test; the destructor uninstalls it with nullptr.
  aturJam([this] { return ms.load(); });
}
JamTetap::~JamTetap() { aturJam(nullptr); }
void JamTetap::atur(const std::string& waktu) { ms = msLokal(waktu); }

std::string Jawab::header(const std::string& k) const {
  auto it = headers.find(k);
  return it == headers.end() ? "" : it->second;
}

ServerUji::ServerUji(RouteTable tabel, bool mulai) {
  if (auto e = OpenStore(folder.path, store)) throw std::runtime_error(e->msg);
  app.s = store.get();
  app.api = std::move(tabel);
  if (mulai) start();
}

void ServerUji::start() {
  pasangServer(svr, app);
  // Binds to a free port and records it in app.port before the listen thread starts.
  port = svr.bind_to_any_port("127.0.0.1");
  app.port = port;
  t = std::thread([this] { svr.listen_after_bind(); });
  while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServerUji::~ServerUji() {
  // stop() must come first, or listen_after_bind never returns and join would block.
  svr.stop();
  if (t.joinable()) t.join();
}

static Jawab ubah(const httplib::Result& r) {
  Jawab j;
  // A request that failed to connect yields a default Jawab.
  if (!r) return j;
  j.status = r->status;
  j.body = r->body;
  j.headers = r->headers;
  return j;
}

static void simpanCookie(std::string& cookie, const Jawab& j) {
  auto sc = j.header("Set-Cookie");
  // Keeps only a lorvika_sesi cookie, as the name=value before the first ';', with its attributes
  // dropped.
  if (sc.rfind("lorvika_sesi=", 0) == 0) cookie = sc.substr(0, sc.find(';'));
}

Jawab ServerUji::get(const std::string& path, const httplib::Headers& h) {
  httplib::Client c("127.0.0.1", port);
  httplib::Headers hh = h;
  // get() sends the stored cookie but never updates it.
  if (!cookie.empty()) hh.emplace("Cookie", cookie);
  return ubah(c.Get(path, hh));
}

Jawab ServerUji::post(const std::string& path, const std::string& body) {
  httplib::Client c("127.0.0.1", port);
  httplib::Headers hh;
  if (!cookie.empty()) hh.emplace("Cookie", cookie);
  Jawab j = ubah(c.Post(path, hh, body, "application/json"));
  simpanCookie(cookie, j);
  return j;
}

Jawab ServerUji::postTanpaSesi(const std::string& path, const std::string& body) {
  httplib::Client c("127.0.0.1", port);
  // Sends no cookie and stores none, for requests that must arrive without a session.
  return ubah(c.Post(path, body, "application/json"));
}

void ServerUji::siapkan() {
  Jawab j = post("/api/setup",
                 R"({"kost":"Kost Melati","nama":"Bu Sari","username":"admin","password":"rahasia1"})");
  ASSERT_EQ(j.status, 200) << j.body;
}

}  // namespace lorvika::uji
