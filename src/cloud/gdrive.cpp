// The connection object: settings file, credentials, token cache, background tasks, lifecycle.
#include "cloud/gdrive.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cloud/drive_info.h"
#include "cloud/endpoint.h"
#include "cloud/http.h"
#include "platform/platform.h"
#include "server/sesi.h"
#include "store/clock.h"
#include "store/teks.h"

#ifndef LORVIKA_G_CLIENT_ID_BAWAAN
#define LORVIKA_G_CLIENT_ID_BAWAAN ""
#endif
#ifndef LORVIKA_G_CLIENT_SECRET_BAWAAN
#define LORVIKA_G_CLIENT_SECRET_BAWAAN ""
#endif

namespace lorvika {

const ApiErr errAksesDicabut =
    gagal("akses Google dicabut atau kedaluwarsa — klik \"Hubungkan ulang\"");
const ApiErr errIzinDrive = gagal(
    "izin Google Drive belum dicentang saat login — klik \"Hubungkan ulang\" lalu centang kotak "
    "izin Google Drive");
const ApiErr errDitahan = gagal("cadangan ditahan: data di Google Drive lebih baru / dari komputer lain");

namespace {

std::string env(const char* nama) {
  const char* v = std::getenv(nama);
  return v ? v : "";
}

}  // namespace

Kredensial gdKredensial() {
  Kredensial k{env("LORVIKA_G_CLIENT_ID"), env("LORVIKA_G_CLIENT_SECRET")};
  if (k.id.empty()) k.id = LORVIKA_G_CLIENT_ID_BAWAAN;
  if (k.secret.empty()) k.secret = LORVIKA_G_CLIENT_SECRET_BAWAAN;
  return k;
}

gDrive::gDrive(Store& store, int p) : path(store.path("gdrive.json")), s(store), port(p) {}

gDrive::~gDrive() { hentikan(); }

void gDrive::simpan() {
  // The file holds the grant: it is created readable by its owner only (a stale temporary file
  // would keep its old permissions, so it goes first), and replaced whole so a crash never
  // leaves half a file. A failed write keeps the settings in memory.
  std::error_code ec;
  std::filesystem::remove(path + ".tmp", ec);
  (void)platform::tulisAwet(path, indent(encode(cfg)) + "\n", 0600);
}

void gDrive::muat() {
  std::string isi;
  if (platform::bacaFile(path, isi)) return;
  gdConfig c;
  (void)decode(isi, c);  // a damaged file leaves the fields read before the damage
  cfg = std::move(c);
}

Err gDrive::postFormMentah(const std::string& url, const std::map<std::string, std::string>& f,
                           std::string& body, long& status) {
  JawabHTTP j;
  if (auto e = kirimForm(url, f, j)) return e;
  body = std::move(j.body);
  status = j.status;
  return std::nullopt;
}

Err gDrive::statusForm(long status, const std::string& body) {
  if (status < 300) return std::nullopt;
  return gagal(strf("HTTP %ld: %s", status, trim(body).c_str()));
}

Err gDrive::token(std::string& out) {
  std::string refresh;
  {
    std::lock_guard<std::mutex> lk(mu);
    if (!access.empty() && sekarangMs() < accessExp) {
      out = access;
      return std::nullopt;
    }
    refresh = cfg.RefreshToken;
  }
  if (refresh.empty()) return gagal("Google Drive belum terhubung");
  Kredensial k = gdKredensial();
  JawabToken t;
  Err e = postForm(gEndpoint().token,
                   {{"client_id", k.id},
                    {"client_secret", k.secret},
                    {"refresh_token", refresh},
                    {"grant_type", "refresh_token"}},
                   t);
  // Google answers a revoked or foreign grant with one of these codes, whatever the status.
  if (t.error == "invalid_grant" || t.error == "unauthorized_client" || t.error == "invalid_client")
    return errAksesDicabut;
  if (e) return e;
  {
    std::lock_guard<std::mutex> lk(mu);
    access = t.access_token;
    accessExp = sekarangMs() + (t.expires_in - 60) * 1000;
  }
  out = t.access_token;
  return std::nullopt;
}

void gDrive::latar(std::function<void()> f) {
  std::lock_guard<std::mutex> lk(latarMu);
  // Finished tasks are dropped here, so the list stays as short as the tasks still running.
  std::erase_if(tugas, [](std::future<void>& t) {
    return t.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  tugas.push_back(std::async(std::launch::async, std::move(f)));
}

void gDrive::tungguLatar() {
  std::vector<std::future<void>> semua;
  {
    std::lock_guard<std::mutex> lk(latarMu);
    semua.swap(tugas);
  }
  for (auto& t : semua) t.wait();
}

void gDrive::hentikan() {
  {
    std::lock_guard<std::mutex> lk(henti);
    berhenti = true;
  }
  bangun.notify_all();
  if (worker.joinable()) worker.join();
  tungguLatar();
}

bool gDrive::tidur(int64_t ms) {
  std::unique_lock<std::mutex> lk(henti);
  return !bangun.wait_for(lk, std::chrono::milliseconds(ms), [this] { return berhenti; });
}

void gDrive::mulaiWorker() {
  if (!worker.joinable()) worker = std::thread([this] { loop(); });
}

namespace {
std::mutex gGDMu;
// Never destroyed: at process exit the worker may still be running and must not be joined
// after the store it reads has gone. Tests stop it explicitly with hentikanGDrive.
std::shared_ptr<gDrive>& gGD = *new std::shared_ptr<gDrive>();
}  // namespace

std::shared_ptr<gDrive> mulaiGDrive(Store& s, int port, bool denganWorker) {
  hentikanGDrive();
  auto g = std::make_shared<gDrive>(s, port);
  g->muat();
  if (g->cfg.InstallID.empty()) {
    g->cfg.InstallID = acak(3);
    g->simpan();
  }
  {
    std::lock_guard<std::mutex> lk(gGDMu);
    gGD = g;
  }
  if (denganWorker) g->mulaiWorker();
  return g;
}

void hentikanGDrive() {
  std::shared_ptr<gDrive> g;
  {
    std::lock_guard<std::mutex> lk(gGDMu);
    g.swap(gGD);
  }
  if (g) g->hentikan();
}

std::shared_ptr<gDrive> gdAktif() {
  std::lock_guard<std::mutex> lk(gGDMu);
  return gGD;
}

InfoDrive infoDrive() {
  InfoDrive i;
  auto g = gdAktif();
  if (!g) return i;
  std::lock_guard<std::mutex> lk(g->mu);
  i.terhubung = !g->cfg.RefreshToken.empty();
  i.konflik = g->cfg.Konflik.has_value();
  i.lastOK = g->cfg.LastOK;
  i.lastError = g->cfg.LastError;
  i.jeda = g->cfg.Jeda;
  return i;
}

bool bacaRFC3339(const std::string& t, int64_t& detik) {
  int Y, M, D, h, m, s;
  int n = 0;
  if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &Y, &M, &D, &h, &m, &s, &n) != 6) return false;
  size_t i = static_cast<size_t>(n);
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  }
  int64_t off = 0;
  if (i < t.size() && (t[i] == 'Z' || t[i] == 'z')) {
    ++i;
  } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    int oh, om;
    if (std::sscanf(t.c_str() + i + 1, "%2d:%2d", &oh, &om) != 2) return false;
    off = (t[i] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    i += 6;
  } else {
    return false;
  }
  if (i != t.size() || M < 1 || M > 12 || D < 1 || D > 31) return false;
  // days from civil (proleptic Gregorian)
  int y = Y - (M <= 2);
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t hari = int64_t(era) * 146097 + doe - 719468;
  detik = hari * 86400 + h * 3600 + m * 60 + s - off;
  return true;
}

}  // namespace lorvika
