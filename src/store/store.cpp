/*
 * Opens, repairs and persists the single Data document a Store holds, and hands out ids, document
 * numbers and audit entries to handlers working on it. OpenStore makes the backups folder, reads
 * data.json or builds default settings when it is missing, runs fix() and, for a loaded file,
 * writes a "mulai" backup. save() bumps v and the meta block, streams the encoding to data.json in
 * 1 MiB pieces and, on the first save of each day of the run, adds a "harian" backup. After each
 * backup only the last 60 "data-" files in sorted order are kept.
 */
#include "store/store.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>

#include "platform/platform.h"
#include "store/clock.h"
#include "store/codec.h"

namespace lorvika {

namespace {

constexpr size_t kAuditMaks = 500;
constexpr size_t kBackupMaks = 60;

const char* const kAturan[] = {
    "Pembayaran sewa dilakukan paling lambat pada tanggal jatuh tempo setiap periode.",
    "Tamu lawan jenis dilarang masuk kamar dan wajib melapor kepada pengelola.",
    "Tamu menginap wajib seizin pengelola.",
    "Penghuni wajib menjaga kebersihan, ketenangan, dan keamanan lingkungan kost.",
    "Dilarang membawa dan menggunakan narkoba, minuman keras, dan senjata tajam.",
    "Kerusakan fasilitas akibat kelalaian penghuni menjadi tanggung jawab penghuni.",
    "Pemberitahuan keluar kost paling lambat 7 hari sebelumnya. Deposit dikembalikan setelah "
    "dikurangi tunggakan dan kerusakan (bila ada).",
};

std::vector<std::string> kasKatDefault() {
  return {"Listrik PLN",  "Air PDAM",          "Internet / WiFi",       "Gaji penjaga",
          "Kebersihan & sampah", "Perbaikan & perawatan", "Perlengkapan",
          "Pajak & retribusi",   "Keamanan",              "Lain-lain"};
}

std::vector<std::string> keluhanKatDefault() {
  return {"Listrik", "Air / kamar mandi", "AC / kipas", "Pintu & kunci",
          "WiFi",    "Kebersihan",        "Perabot",    "Lain-lain"};
}

// Needs nBytes of at most 32, the size of buf; returns 2*nBytes lowercase hex digits, high nibble
// first, so hexAcak(4) gives 8 characters.
std::string hexAcak(size_t nBytes) {
  unsigned char buf[32];
  RAND_bytes(buf, static_cast<int>(nBytes));
  static const char* hx = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < nBytes; ++i) {
    s.push_back(hx[buf[i] >> 4]);
    s.push_back(hx[buf[i] & 15]);
  }
  return s;
}

}  // namespace

Settings defaultSettings() {
  Settings s;
  s.tema = "biru";
  s.terbitH = 5;
  s.ingatH = 0;
  s.denda = Denda{"", 10000, 3, 0};
  s.meterTempo = 7;
  for (const char* a : kAturan) {
    if (!s.aturan.empty()) s.aturan.push_back('\n');
    s.aturan += a;
  }
  s.kasKat = kasKatDefault();
  s.keluhanKat = keluhanKatDefault();
  return s;
}

std::string namaPC() {
  // A set but empty LORVIKA_PC is passed over and the host name is used.
  if (const char* e = std::getenv("LORVIKA_PC"); e && *e) return e;
  std::string h = platform::namaHost();
  return h.empty() ? "komputer" : h;
}

void encodeData(const Data& d, std::string& out) {
  // Reserve from the previous size so a large document is encoded without regrowing.
  static thread_local size_t last = 1 << 16;
  out.clear();
  out.reserve(last + last / 8);
  tulis(out, d);
  last = out.size();
}

std::string encodeData(const Data& d) {
  std::string out;
  encodeData(d, out);
  return out;
}

void Store::fix() {
  Data& d = *D;
  // Absent maps and top-level lists are simply empty here and are written as {} and [].
  if (d.nextId < 1) d.nextId = 1;
  if (d.settings.kasKat.empty()) d.settings.kasKat = kasKatDefault();
  if (d.settings.keluhanKat.empty()) d.settings.keluhanKat = keluhanKatDefault();
  if (d.settings.tema.empty()) d.settings.tema = "biru";
  if (d.settings.meterTempo == 0) d.settings.meterTempo = 7;
  d.version = 1;
}

int64_t Store::id() { return D->nextId++; }

std::string Store::nomor(std::string_view prefix, std::string_view tgl) {
  std::string bulan = "0000";
  // Takes characters 2-3 and 5-6 of tgl, so a YYYY-MM-DD string gives YYMM and each prefix counts
  // anew per month; a tgl shorter than 7 characters counts under "0000".
  if (tgl.size() >= 7) bulan = std::string(tgl.substr(2, 2)) + std::string(tgl.substr(5, 2));
  int64_t& n = D->seq[std::string(prefix) + bulan];
  ++n;
  // Zero-padded to at least four digits: a count of 7 prints as 0007, while 12345 prints as 12345.
  return strf("%s-%s-%04lld", std::string(prefix).c_str(), bulan.c_str(),
              static_cast<long long>(n));
}

void Store::audit(const std::string& oleh, const std::string& aksi) {
  auto& a = D->audit;
  a.push_back(Audit{waktuStr(), oleh, aksi});
  // With 501 entries this erases the first one, keeping the newest 500.
  if (a.size() > kAuditMaks) a.erase(a.begin(), a.begin() + (a.size() - kAuditMaks));
}

Err Store::save() {
  // v grows before anything is written, so a save that fails still counts as a change.
  ++v;
  DataMeta& m = D->meta;
  if (m.id.empty()) m.id = hexAcak(4);
  ++m.rev;
  m.diubah = rfc3339Now();
  m.pc = namaPC();
  // The document goes to the file in pieces as it is encoded, so the disk is already writing
  // while the rest is encoded.
  constexpr size_t kPotong = 1 << 20;
  platform::FileBaru f(path("data.json"), true);
  Err gagalTulis;
  {
    // Each piece is appended as soon as it is encoded; the lambda keeps the append's result in
    // gagalTulis and returns false when it failed.
    Penulis w(buf, [&](std::string_view b) { return !(gagalTulis = f.tambah(b)); }, kPotong);
    tulis(w, *D);
  }
  if (gagalTulis) return gagalTulis;
  if (auto e = f.selesai()) return e;
  std::string hari = today();
  // lastDay is empty after OpenStore, so the first save of each run also makes a "harian" backup.
  if (hari != lastDay) {
    lastDay = hari;
    backup("harian");
  }
  return std::nullopt;
}

void Store::backup(const std::string& label) { backupBytes(encodeData(*D), label); }

void Store::backupBytes(std::string_view bytes, const std::string& label) {
  std::string folder = path("backups");
  platform::tulisFile(folder + "/data-" + stempelNama() + "-" + label + ".json", bytes);
  std::vector<std::string> names;
  for (auto& n : platform::isiFolder(folder))
    if (n.size() >= 5 && n.compare(0, 5, "data-") == 0) names.push_back(n);
  std::sort(names.begin(), names.end());
  // Only the last 60 names in sorted order survive; with 63 names the loop deletes indices 0 to 2.
  for (size_t i = 0; i + kBackupMaks < names.size(); ++i) platform::hapusFile(folder + "/" + names[i]);
}

std::string Store::namaKamar(int64_t kamarId) const {
  for (const auto& k : D->kamar)
    if (k.id == kamarId) return k.nama;
  return "-";
}

Err OpenStore(const std::string& dir, std::unique_ptr<Store>& out) {
  if (auto e = platform::buatFolder(dir + "/backups")) return e;
  auto s = std::make_unique<Store>();
  s->dir = dir;
  s->v = sekarangMs();
  std::string bytes;
  bool tidakAda = false;
  Err e = platform::bacaFile(s->path("data.json"), bytes, &tidakAda);
  // A missing file is not an error; it leads to a fresh document.
  if (e && !tidakAda) return e;
  s->D = std::make_unique<Data>();
  // A fresh document is neither backed up nor saved here; data.json first appears at the first
  // save.
  if (tidakAda) {
    s->D->settings = defaultSettings();
    s->D->nextId = 1;
    s->D->version = 1;
    s->fix();
    out = std::move(s);
    return std::nullopt;
  }
  // Returns before fix(), backup or save, so the damaged data.json stays as it was.
  if (auto de = decode(bytes, *s->D))
    return gagal("file data.json rusak: " + de->msg + " (pulihkan dari folder backups)");
  s->fix();
  s->backup("mulai");
  // The result of this save is ignored; the Store opens either way.
  if (!s->D->users.empty() && s->D->meta.id.empty()) (void)s->save();
  out = std::move(s);
  return std::nullopt;
}

}  // namespace lorvika
