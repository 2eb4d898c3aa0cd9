// The routes under /api/gdrive/ and /oauth/google. They live beside the API dispatcher: each
// does its own session check, takes the store's mutex only for the user lookup, audit entries
// and the adoption of a restored document, and makes every network call with no lock held.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <set>

#include "cloud/arsip.h"
#include "cloud/cadangan.h"
#include "cloud/endpoint.h"
#include "cloud/gdrive.h"
#include "cloud/hash.h"
#include "cloud/http.h"
#include "cloud/pasang.h"
#include "platform/platform.h"
#include "server/api.h"
#include "server/app.h"
#include "server/layanan.h"
#include "server/sesi.h"

namespace lorvika {

namespace {

// Cap on the bytes of a downloaded backup kept by kirimHTTP. A larger file is not reported as an
// error: its body is passed on cut off at this size.
constexpr size_t kMaksUnduh = 524288000;  // 500 MiB of a downloaded backup
// aturJeda truncates its body to this size before decoding. This is a tighter cut on top of the
// kMaksBodyPulihkan limit that layaniGDrive already applies to every POST.
constexpr size_t kMaksBodyJeda = 1024;
// Upper bound on any POST body that layaniGDrive reads, 64 KiB. bacaAwal stops at this size and
// marks the connection to close.
constexpr size_t kMaksBodyPulihkan = 65536;

// The answer of `status` and of every route that changes the connection. It carries no token,
// no installation id, no folder id, and neither Diterima nor LastUp.
struct StatusDrive {
  bool siap = false, terhubung = false;
  std::string email, lastOK, lastTry, lastError, lastFile;
  int64_t lastSize = 0;
  bool pending = false, running = false;
  std::string folder;
  std::optional<gdKonflik> konflik;
  std::string jeda;
  Ringkasan lokal;
  // Key and member pairs that json() reads for the answer. The keys are spelled as the members, so
  // clients see lastOK, konflik, lokal and the rest exactly as written here.
  static constexpr auto fields() {
    using S = StatusDrive;
    return std::tuple{fld("siap", &S::siap),           fld("terhubung", &S::terhubung),
                      fld("email", &S::email),         fld("lastOK", &S::lastOK),
                      fld("lastTry", &S::lastTry),     fld("lastError", &S::lastError),
                      fld("lastFile", &S::lastFile),   fld("lastSize", &S::lastSize),
                      fld("pending", &S::pending),     fld("running", &S::running),
                      fld("folder", &S::folder),       fld("konflik", &S::konflik),
                      fld("jeda", &S::jeda),           fld("lokal", &S::lokal)};
  }
};

// One backup in the history list.
struct EntriRiwayat {
  std::string id, name;
  int64_t size = 0;
  std::string diubah, pc;
  int64_t n = 0, rev = 0;
  std::string dataId;
  bool milikIni = false;
  static constexpr auto fields() {
    using E = EntriRiwayat;
    return std::tuple{fld("id", &E::id),         fld("name", &E::name),   fld("size", &E::size),
                      fld("diubah", &E::diubah), fld("pc", &E::pc),       fld("n", &E::n),
                      fld("rev", &E::rev),       fld("dataId", &E::dataId),
                      fld("milikIni", &E::milikIni)};
  }
};

struct ReqJeda {
  std::string jeda;
  static constexpr auto fields() { return std::tuple{fld("jeda", &ReqJeda::jeda)}; }
};

struct ReqPulihkan {
  std::string fileId;
  static constexpr auto fields() { return std::tuple{fld("fileId", &ReqPulihkan::fileId)}; }
};

// Reads the local summary and hashes data.json before taking g.mu, so the file read happens with
// no lock held. Every g.cfg value in the answer then comes from one locked snapshot.
Json statusDrive(gDrive& g) {
  StatusDrive st;
  st.lokal = g.lokalSekarang();
  // hashFile gives "" when data.json cannot be read, and pending is then false.
  const std::string hash = hashFile(g.s.path("data.json"));
  const Kredensial k = gdKredensial();
  // siap only says that both credentials are present. It says nothing about whether an account is
  // connected.
  st.siap = !k.id.empty() && !k.secret.empty();
  st.folder = kNamaFolder;
  std::lock_guard<std::mutex> lk(g.mu);
  const gdConfig& c = g.cfg;
  // Connected means a refresh token is stored.
  st.terhubung = !c.RefreshToken.empty();
  st.email = c.Email;
  st.lastOK = c.LastOK;
  st.lastTry = c.LastTry;
  st.lastError = c.LastError;
  st.lastFile = c.LastFile;
  st.lastSize = c.LastSize;
  // Example: connected, data.json readable, and LastHash empty because nothing was backed up yet.
  // The hashes differ, so pending is true. Once LastHash equals the current hash, pending turns
  // false.
  st.pending = st.terhubung && !hash.empty() && hash != c.LastHash;
  st.running = g.running;
  st.konflik = c.Konflik;
  st.jeda = c.Jeda;
  return json(st);
}

// An audit entry by the user, saved at once (a save error is ignored).
void catat(Store& s, const User& u, const std::string& teks) {
  // s.mu is held only for the audit entry and the save.
  std::lock_guard<std::mutex> lk(s.mu);
  s.audit(u.nama, teks);
  (void)s.save();
}

// Parses the whole string as a decimal int64. "123" gives 123 and "-5" gives -5. "", "12a" and a
// value beyond the int64 range all give 0.
int64_t angkaUtuh(const std::string& s) {
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return (r.ec == std::errc() && r.ptr == s.data() + s.size()) ? v : 0;
}

// The newest file that carries a data set: greatest data time, the first listed on ties.
const gFile* terbaru(const std::vector<gFile>& files) {
  const gFile* b = nullptr;
  for (const auto& f : files)
    if (!f.prop("id").empty() && (!b || f.waktu() > b->waktu())) b = &f;
  return b;
}

// Lists the backups in the Drive folder, newest first by waktu(). stable_sort keeps Drive's order
// among equal times. A failure of the folder lookup or of the search is returned unchanged.
Hasil daftar(gDrive& g) {
  std::string fid;
  if (auto e = g.folder(fid)) return e;
  std::vector<gFile> files;
  if (auto e = g.cari(qCadangan(fid), files)) return e;
  std::stable_sort(files.begin(), files.end(),
                   [](const gFile& a, const gFile& b) { return a.waktu() > b.waktu(); });
  // Entries whose id property equals the local data set's id get milikIni set to true.
  const std::string idIni = g.lokalSekarang().id;
  std::vector<EntriRiwayat> out;
  out.reserve(files.size());
  for (const auto& f : files)
    out.push_back(EntriRiwayat{f.ID, f.Name, angkaUtuh(f.Size), f.waktu(), f.prop("pc"), f.n(),
                               f.rev(), f.prop("id"), f.prop("id") == idIni});
  return json(Obj{{"files", json(out)}});
}

Hasil pulihkan(gDrive& g, const User& u, const std::string& body) {
  ReqPulihkan q;
  // A missing body, a body that does not decode and an empty fileId all get the same answer.
  if (body.empty() || decode(body, q) || q.fileId.empty()) return gagal("Pilih file cadangan.");
  std::string tok;
  if (auto e = g.token(tok)) return e;

  // Everything up to the adoption can fail without leaving a trace on this computer.
  MintaHTTP m;
  // escPath keeps the file id inside one path segment: '/', '?' and '#' become %XX.
  m.url = gEndpoint().api + "/files/" + escPath(q.fileId) + "?alt=media";
  m.header = {"Authorization: Bearer " + tok};
  m.maks = kMaksUnduh;
  JawabHTTP j;
  // Only a missing or incomplete answer fails here. A body cut at kMaksUnduh still counts as an
  // answer.
  if (auto e = kirimHTTP(m, j)) return e;
  // kirimHTTP follows no redirect, so a 3xx lands here as a failure too.
  if (j.status >= 300)
    return gagal(strf("Gagal mengunduh cadangan (HTTP %ld): %s", j.status, ringkasErr(j.body).c_str()));
  IsiArsip isi;
  if (bacaArsip(j.body, isi)) return gagal("File cadangan rusak (bukan zip).");
  // Swapping with an empty string releases the downloaded buffer before the decode, which clear()
  // would not do.
  std::string().swap(j.body);
  Data baru;
  // A valid restore needs a data.json that decodes, a non-empty settings name and at least one
  // user. Every session is dropped below, so the restored accounts must not be empty.
  bool sah = isi.dataJson && !decode(*isi.dataJson, baru) && !baru.settings.nama.empty() &&
             !baru.users.empty();
  if (!sah) return gagal("Isi cadangan tidak valid (data.json tidak ditemukan / rusak).");
  // The raw JSON is no longer needed once it is decoded into baru.
  isi.dataJson.reset();

  // Best effort: which backup this is and which is the newest, so that neither stops the next
  // cycle as a conflict.
  std::string kunciPilih, kunciBaru;
  std::string fid;
  std::vector<gFile> files;
  // Errors of the folder lookup or the search are ignored here. Both keys then stay empty.
  if (!g.folder(fid) && !g.cari(qCadangan(fid), files)) {
    for (const auto& f : files)
      if (f.ID == q.fileId) {
        kunciPilih = f.kunci();
        break;
      }
    if (const gFile* b = terbaru(files)) kunciBaru = b->kunci();
  }

  Store& s = g.s;
  Err gagalSimpan;
  std::string kost;
  int64_t aktif = 0;
  {
    // Every store change happens in one s.mu hold, in this order: snapshot, adoption, images, imgV
    // bump, audit, save, then reading the values for the answer.
    std::lock_guard<std::mutex> lk(s.mu);
    // The snapshot is taken before pasangData replaces the data.
    s.backup("sebelum-pulihkan-drive");
    pasangData(s, std::move(baru));
    // An image present in the archive is written with mode 0644, and a write error is ignored. An
    // absent image is deleted, so no picture of the old data stays behind.
    const std::pair<const char*, const std::optional<std::string>*> gambar[] = {
        {"logo.png", &isi.logo}, {"foto.jpg", &isi.foto}};
    for (const auto& [nama, bytes] : gambar) {
      if (*bytes) (void)platform::tulisFile(s.path(nama), **bytes, 0644);
      else platform::hapusFile(s.path(nama));
    }
    int64_t& v = s.D->settings.imgV;
    if (__builtin_add_overflow(v, 1, &v)) v = 1;  // only a change matters to the clients
    s.audit(u.nama, "Memulihkan data dari cadangan Google Drive");
    // The save error is answered after the lock is released. The adoption above is not undone when
    // the save fails.
    gagalSimpan = s.save();
    kost = s.D->settings.nama;
    // Only occupants whose status is exactly "aktif" are counted.
    for (const auto& p : s.D->penghuni)
      if (p.status == "aktif") ++aktif;
  }
  if (gagalSimpan) return gagal("Gagal menyimpan data: " + gagalSimpan->msg, 500);
  {
    // Runs only after a successful save. If the Drive listing failed, both keys written here are
    // empty.
    std::lock_guard<std::mutex> lk(g.mu);
    g.cfg.Konflik.reset();
    g.cfg.LastError.clear();
    g.cfg.Diterima = kunciBaru;
    g.cfg.LastUp = kunciPilih;
    g.simpan();
  }
  // The restored data brings its own accounts: everybody logs in again with them.
  hapusSemuaSesi();
  return json(Obj{{"ok", json(true)}, {"kost", json(kost)}, {"penghuni", json(aktif)}});
}

// Clears the connection under g.mu and copies the refresh token out, so the revocation is queued
// after the lock is released. LastOK, LastTry, LastFile, LastHash and Jeda are kept.
Hasil putuskan(gDrive& g, const User& u) {
  std::string grant;
  {
    std::lock_guard<std::mutex> lk(g.mu);
    gdConfig& c = g.cfg;
    grant = c.RefreshToken;
    c.RefreshToken.clear();
    c.Email.clear();
    c.FolderID.clear();
    c.LastError.clear();
    c.Konflik.reset();
    c.Diterima.clear();
    // The cached access token and its expiry are dropped, so no later request reuses them.
    g.access.clear();
    g.accessExp = 0;
    g.simpan();
  }
  // With no stored token, for example on a second disconnect, there is nothing to revoke.
  if (!grant.empty()) cabutLatar(g, grant);
  catat(g.s, u, "Memutus Google Drive");
  return statusDrive(g);
}

// Accepts the conflicting backup's key as Diterima, clears the conflict, then runs a manual backup
// at once.
Hasil lanjut(gDrive& g, const User& u) {
  {
    std::lock_guard<std::mutex> lk(g.mu);
    // Without a conflict, Diterima is left as it is and only the save happens.
    if (g.cfg.Konflik) g.cfg.Diterima = g.cfg.Konflik->Kunci;
    g.cfg.Konflik.reset();
    g.simpan();
  }
  catat(g.s, u, "Melanjutkan cadangan Google Drive komputer ini");
  // A backup error is answered as an error, although the cleared conflict has already been saved.
  if (auto e = g.backupX("manual", true)) return e;
  return statusDrive(g);
}

// body is taken by value so that it can be truncated in place.
Hasil aturJeda(gDrive& g, const User& u, std::string body) {
  if (body.size() > kMaksBodyJeda) body.resize(kMaksBodyJeda);
  ReqJeda q;
  // jedaDikenal decides which values are accepted. Anything else leaves the config untouched.
  if (body.empty() || decode(body, q) || !jedaDikenal(q.jeda)) return gagal("Pilihan jeda tidak dikenal");
  {
    std::lock_guard<std::mutex> lk(g.mu);
    g.cfg.Jeda = q.jeda;
    g.simpan();
  }
  catat(g.s, u, "Mengubah jeda cadangan Google Drive: " + q.jeda);
  return statusDrive(g);
}

// The first `maks` bytes of a POST body. A longer body is not read further, so the connection
// is closed after the answer.
std::string bacaAwal(httplib::Response& res, const httplib::ContentReader* reader, size_t maks) {
  std::string b;
  // With no reader, for example a request without a body stream, the result is "".
  if (!reader) return b;
  bool lebih = false;
  (*reader)([&](const char* data, size_t len) {
    if (b.size() + len > maks) {
      b.append(data, maks - b.size());
      lebih = true;
      return false;
    }
    b.append(data, len);
    return true;
  });
  if (lebih) res.set_header("Connection", "close");
  return b;
}

void jawab(httplib::Response& res, const Hasil& h) {
  // An error goes out with its own status code; any value goes out with 200.
  if (h.err) return tulisError(res, h.err->code, h.err->msg);
  tulisJSON(res, 200, h.val);
}

}  // namespace

void layaniGDrive(App& app, const httplib::Request& req, httplib::Response& res,
                  const httplib::ContentReader* reader) {
  // Relies on the router passing only paths under /api/gdrive/. A shorter path makes substr throw
  // std::out_of_range.
  const std::string sub = req.path.substr(std::strlen("/api/gdrive/"));
  const bool post = req.method == "POST";
  std::optional<User> u;
  {
    // s.mu is held only for the session lookup. The copied User is used after the lock is
    // released.
    std::lock_guard<std::mutex> lk(app.s->mu);
    u = userDari(*app.s->D, req);
  }
  auto tolak = [&](int code, const char* msg) {
    // Any POST body is left unread on rejection, so the connection is not reused.
    if (reader) res.set_header("Connection", "close");  // the body stays unread
    tulisError(res, code, msg);
  };
  if (!u) return tolak(401, "Silakan masuk lagi");
  // Only status and backup are open to non-admin users who are logged in.
  static const std::set<std::string> adminSaja = {"login", "disconnect", "lanjut",
                                                  "daftar", "pulihkan", "jeda"};
  if (adminSaja.count(sub) && u->role != "admin") return tolak(403, "Hanya admin yang boleh melakukan ini");
  // gdAktif may return null, and every route below then answers 503.
  std::shared_ptr<gDrive> g = gdAktif();
  if (!g) return tolak(503, "Google Drive belum siap");

  // status, login and daftar answer on any method, before the POST check.
  if (sub == "status") return tulisJSON(res, 200, statusDrive(*g));
  if (sub == "login") return g->login(res, req);
  if (sub == "daftar") return jawab(res, daftar(*g));
  static const std::set<std::string> rutePost = {"backup", "disconnect", "lanjut", "jeda", "pulihkan"};
  // Every remaining route must be a POST and listed in rutePost; anything else answers 404.
  if (!post || !rutePost.count(sub)) return tolak(404, "Alamat tidak dikenal");

  // One body read serves every POST route, including those that ignore the body, so each request
  // is drained the same way.
  const std::string body = bacaAwal(res, reader, kMaksBodyPulihkan);
  if (sub == "backup") {
    // A backup failure answers 400 with the backup's own message.
    if (auto e = g->backupX("manual", false)) return tulisError(res, 400, e->msg);
    return tulisJSON(res, 200, statusDrive(*g));
  }
  if (sub == "disconnect") return jawab(res, putuskan(*g, *u));
  if (sub == "lanjut") return jawab(res, lanjut(*g, *u));
  if (sub == "jeda") return jawab(res, aturJeda(*g, *u, body));
  // Only pulihkan can reach this line.
  jawab(res, pulihkan(*g, *u, body));
}

// No session is checked here. The state value that callback checks is what ties the request to a
// login.
void layaniOAuth(App&, const httplib::Request& req, httplib::Response& res) {
  std::shared_ptr<gDrive> g = gdAktif();
  if (!g) {
    res.status = 404;
    res.set_content("404 page not found\n", "text/plain; charset=utf-8");
    return;
  }
  g->callback(res, req);
}

void mulaiDrive(App& app) { mulaiGDrive(*app.s, app.port, true); }

}  // namespace lorvika
