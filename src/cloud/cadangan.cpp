// The backup cycle and its worker. A cycle packs data.json and the images, compares this
// computer's data with the newest backup on Drive, and uploads only when that cannot overwrite
// newer or foreign data; otherwise it records a conflict and waits for the manager.
#include "cloud/cadangan.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>

#include "cloud/arsip.h"
#include "cloud/endpoint.h"
#include "cloud/hash.h"
#include "platform/platform.h"
#include "store/clock.h"

namespace lorvika {

namespace {

// Named schedules found by cariJeda; langkahWorker reads each one's sepiDetik and jarakDetik.
constexpr Jeda kJeda[] = {
    {"cepat", 20, 60},
    {"normal", 120, 180},
    {"hemat", 300, 1800},
    {"harian", 300, 82800},
};
constexpr int64_t kUlangGagalDetik = 600;  // retry after a failure that is not a reconnect error

// Modification time of the file in milliseconds since the Unix epoch, via file_clock::to_sys;
// false when the file cannot be read, for example when it is missing.
bool waktuUbah(const std::string& path, int64_t& ms) {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(path, ec);
  if (ec) return false;
  auto sys = std::chrono::file_clock::to_sys(t);
  ms = std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
  return true;
}

}  // namespace

// An empty name means "cepat". An unknown name, including "manual", gives nullptr, which makes
// lewat skip the cycle.
const Jeda* cariJeda(const std::string& nama) {
  const std::string n = nama.empty() ? "cepat" : nama;
  for (const auto& j : kJeda)
    if (n == j.nama) return &j;
  return nullptr;
}

// "manual" is accepted as a setting but has no schedule, so the worker never starts a cycle under
// it.
bool jedaDikenal(const std::string& nama) {
  return nama == "manual" || (!nama.empty() && cariJeda(nama));
}

Langkah langkahWorker(const Jeda& j, const KeadaanWorker& k) {
  const int64_t sepi = k.cepat ? 2000 : j.sepiDetik * 1000;
  // The data must have been quiet for the whole wait: in fast mode, data changed 1500 ms ago is
  // less than 2000 ms old, so the worker waits.
  if (k.sekarangMs - k.ubahMs <= sepi) return Langkah::Tunggu;
  int64_t coba = 0;
  bool adaCoba = bacaRFC3339(k.lastTry, coba);
  const int64_t batas = k.cepat ? 3000
                        : !k.lastError.empty() ? kUlangGagalDetik * 1000
                                               : j.jarakDetik * 1000;
  // A LastTry that cannot be read never holds the cycle back. After an ordinary error the next
  // attempt waits 600 s, whatever the schedule says.
  if (adaCoba && k.sekarangMs - coba * 1000 <= batas) return Langkah::Tunggu;
  // The two errors that ask the manager to reconnect are not retried by themselves.
  bool ulang = !k.lastError.empty() && k.lastError.find("Hubungkan ulang") == std::string::npos;
  // After an ordinary error the cycle is retried even when the data has not changed. With no
  // error, or a reconnect error, it runs only when the hash differs.
  return ulang ? Langkah::Cadangkan : Langkah::CekHash;
}

std::optional<gdKonflik> cekKonflik(const std::vector<gFile>& files, const Ringkasan& lokal,
                                    const std::string& lastUp, const std::string& diterima,
                                    bool pertama) {
  // The newest file that carries an "id" property, ordered by waktu(); with none there is nothing
  // to conflict with.
  const gFile* baru = nullptr;
  for (const auto& f : files)
    if (!f.prop("id").empty() && (!baru || f.waktu() > baru->waktu())) baru = &f;
  if (!baru) return std::nullopt;
  const std::string k = baru->kunci();
  // The newest file is this installation's own last upload.
  if (lastUp == k) return std::nullopt;
  std::string alasan;
  if (baru->prop("id") == lokal.id) {
    // Only a strictly higher local rev passes. With the same data id and rev 12 on both sides, a
    // foreign key still counts as "lebih-baru".
    if (lokal.rev > baru->rev()) return std::nullopt;
    alasan = "lebih-baru";
  } else {
    alasan = "data-lain";
  }
  // Checked after the reason is chosen, so accepting a key covers both reasons.
  if (diterima == k) return std::nullopt;
  return gdKonflik{baru->ID, baru->Name, k,          baru->prop("id"), baru->rev(), baru->waktu(),
                   baru->prop("pc"), baru->n(), alasan, pertama};
}

std::vector<std::string> yangDibuang(const std::vector<gFile>& files) {
  // Groups by data id and installation; within a group names differ only by date, so name order is
  // date order.
  std::map<std::string, std::vector<const gFile*>> grup;
  for (const auto& f : files) grup[f.prop("id") + "/" + f.prop("inst")].push_back(&f);
  std::vector<std::string> out;
  for (auto& [_, g] : grup) {
    if (g.size() <= kSimpanPerGrup) continue;
    std::stable_sort(g.begin(), g.end(), [](const gFile* a, const gFile* b) { return a->Name > b->Name; });
    for (size_t i = kSimpanPerGrup; i < g.size(); ++i)
      if (!g[i]->ID.empty()) out.push_back(g[i]->ID);
  }
  return out;
}

Ringkasan gDrive::lokalSekarang() {
  std::lock_guard<std::mutex> lk(s.mu);
  return ringkasDoc(*s.D);
}

// The files are read under the store lock, and the summary and hash come from the same bytes that
// are zipped.
Err gDrive::buatZip(std::string& zip, std::string& hash, Ringkasan& r) {
  std::string data;
  std::optional<std::string> logo, foto;
  {
    // Under the store's mutex so the files are not read half-replaced by a save or a restore.
    std::lock_guard<std::mutex> lk(s.mu);
    if (auto e = platform::bacaFile(s.path("data.json"), data)) return e;
    std::string b;
    // A missing or unreadable image is simply left out of the archive.
    if (!platform::bacaFile(s.path("logo.png"), b)) logo = std::move(b);
    b.clear();
    if (!platform::bacaFile(s.path("foto.jpg"), b)) foto = std::move(b);
  }
  r = ringkasData(data);
  hash = sha256Hex(data);
  return tulisArsip(data, logo, foto, formatLokal(sekarangMs() / 1000, "%d-%m-%Y %H:%M"), zip);
}

Err gDrive::backupX(const std::string& alasan, bool paksa) {
  {
    std::lock_guard<std::mutex> lk(mu);
    // The running flag prevents two cycles at once. LastTry is stamped before the work, so the
    // worker's spacing counts from the start of this attempt.
    if (running) return gagal("cadangan sedang dikirim");
    if (cfg.RefreshToken.empty()) return gagal("Google Drive belum terhubung");
    running = true;
    cfg.LastTry = rfc3339Now();
  }
  Err e;
  try {
    e = backupInti(alasan, paksa);
  } catch (const std::exception& x) {
    e = gagal(x.what());  // the running mark must not stay set
  }
  std::lock_guard<std::mutex> lk(mu);
  running = false;
  // A hold is not written to LastError. Instead cfg.Konflik, set in backupInti, stops lewat until
  // it is cleared.
  if (samaErr(e, errDitahan)) {
    std::cout << "Cadangan Google Drive DITAHAN: data di Drive lebih baru / dari komputer lain"
              << std::endl;
  } else if (e) {
    cfg.LastError = e->msg;
    std::cout << "Cadangan Google Drive GAGAL: " << e->msg << std::endl;
  }
  // The config is saved on every outcome, success, hold or failure.
  simpan();
  return e;
}

Err gDrive::backupInti(const std::string& alasan, bool paksa) {
  std::string folderId;
  if (auto e = folder(folderId)) return e;
  std::string zip, hash;
  Ringkasan lokal;
  if (auto e = buatZip(zip, hash, lokal)) return e;
  std::vector<gFile> files;
  if (auto e = cari(qCadangan(folderId), files)) return e;

  // A forced backup skips the conflict check entirely.
  if (!paksa) {
    std::string lastUp, diterima;
    {
      std::lock_guard<std::mutex> lk(mu);
      lastUp = cfg.LastUp;
      diterima = cfg.Diterima;
    }
    if (auto k = cekKonflik(files, lokal, lastUp, diterima, alasan == "pertama")) {
      std::lock_guard<std::mutex> lk(mu);
      cfg.Konflik = std::move(k);
      return errDitahan;
    }
  }

  std::string inst;
  {
    std::lock_guard<std::mutex> lk(mu);
    inst = cfg.InstallID;
  }
  const std::string nama = namaArsip(today(), lokal.id, inst);
  std::string ganti;  // one file per data set, installation and day: the same day replaces it
  for (const auto& f : files)
    if (f.Name == nama) ganti = f.ID;
  std::map<std::string, std::string> props{
      {"id", lokal.id},         {"inst", inst},     {"rev", std::to_string(lokal.rev)},
      {"diubah", lokal.diubah}, {"pc", lokal.pc},   {"n", std::to_string(lokal.n)}};
  if (auto e = upload(ganti, nama, folderId, props, zip)) return e;

  // LastUp stores this file's key, so the next cekKonflik recognises its own upload as the newest
  // file.
  gFile baru{"", nama, "", "", props};
  {
    std::lock_guard<std::mutex> lk(mu);
    cfg.LastOK = rfc3339Now();
    cfg.LastError.clear();
    cfg.LastHash = hash;
    cfg.LastFile = nama;
    cfg.LastSize = static_cast<int64_t>(zip.size());
    cfg.Konflik.reset();
    cfg.LastUp = baru.kunci();
  }
  std::cout << strf("Cadangan Google Drive OK: %s (%lld KB)", nama.c_str(),
                    static_cast<long long>(zip.size() / 1024))
            << std::endl;

  // A new file is added so that pruning counts it. It has no ID, so it is kept and older files
  // give way to it.
  if (ganti.empty()) files.push_back(baru);
  for (const auto& id : yangDibuang(files))
    (void)api("DELETE", gEndpoint().api + "/files/" + id, nullptr, nullptr);  // failures are silent
  return std::nullopt;
}

void gDrive::loop() {
  // A non-empty LORVIKA_G_FAST shortens the first wait to 1 s and the worker's thresholds to
  // seconds; the loop ends when tidur returns false.
  const char* f = std::getenv("LORVIKA_G_FAST");
  const bool cepat = f && *f;
  if (!tidur(cepat ? 1000 : 20000)) return;
  while (true) {
    lewat(cepat);
    if (!tidur(5000)) return;
  }
}

void gDrive::lewat(bool cepat) {
  KeadaanWorker k;
  std::string jeda, lastHash;
  bool terhubung = false;
  {
    std::lock_guard<std::mutex> lk(mu);
    // No cycle runs without a refresh token or while a conflict is waiting for the manager.
    terhubung = !cfg.RefreshToken.empty() && !cfg.Konflik;
    jeda = cfg.Jeda;
    k.lastTry = cfg.LastTry;
    k.lastError = cfg.LastError;
    lastHash = cfg.LastHash;
  }
  const Jeda* j = cariJeda(jeda);
  if (!j || !terhubung) return;
  const std::string data = s.path("data.json");
  // When data.json is missing, there is nothing to back up.
  if (!waktuUbah(data, k.ubahMs)) return;
  k.sekarangMs = sekarangMs();
  k.cepat = cepat;
  Langkah l = langkahWorker(*j, k);
  if (l == Langkah::Tunggu) return;
  // A newer modification time with the same contents as the last upload does not trigger a backup.
  if (l == Langkah::CekHash && hashFile(data) == lastHash) return;
  (void)backupX("otomatis", false);
}

}  // namespace lorvika
