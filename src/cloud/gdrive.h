// The Google Drive connection: one gDrive object for the process, with its settings file
// (gdrive.json in the data folder), its token cache, the logins in progress, the Drive client,
// the backup cycle and its worker.
//
// Locks: `mu` guards the settings and the caches and is held only for short reads and writes
// (and for writing the settings file), never across a network call. The store's mutex and `mu`
// are never held together. `folderMu` only serialises lookups of the backup folder.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/codec.h"
#include "store/err.h"
#include "store/store.h"

namespace lorvika {

// A Drive backup that holds automatic backups back: the newest backup found on Drive, which
// belongs to another data set or is at least as new as the data here.
struct gdKonflik {
  std::string FileID, Name, Kunci, ID;
  int64_t Rev = 0;
  std::string Diubah, PC;
  int64_t N = 0;
  std::string Alasan;  // "lebih-baru" or "data-lain"
  bool Awal = false;   // found by the first backup after connecting
  static constexpr auto fields() {
    using K = gdKonflik;
    return std::tuple{fld("fileId", &K::FileID), fld("name", &K::Name), fld("kunci", &K::Kunci),
                      fld("id", &K::ID),         fld("rev", &K::Rev),   fld("diubah", &K::Diubah),
                      fld("pc", &K::PC),         fld("n", &K::N),       fld("alasan", &K::Alasan),
                      fld("awal", &K::Awal)};
  }
};

// The persisted settings of the connection. Every key is left out of the file when empty.
struct gdConfig {
  std::string RefreshToken;  // the grant; connected exactly when not empty
  std::string ClientID, Email, FolderID;
  std::string Terhubung, LastOK, LastTry;  // RFC 3339, local time
  std::string LastError, LastHash, LastFile;
  int64_t LastSize = 0;
  std::optional<gdKonflik> Konflik;
  std::string Diterima;  // key of a Drive backup the manager accepted to continue from
  std::string LastUp;    // key of the backup this installation last uploaded or restored
  std::string InstallID;
  std::string Jeda;  // "" means "cepat"
  static constexpr auto fields() {
    using C = gdConfig;
    return std::tuple{
        fld("refreshToken", &C::RefreshToken, true), fld("clientId", &C::ClientID, true),
        fld("email", &C::Email, true),               fld("folderId", &C::FolderID, true),
        fld("terhubung", &C::Terhubung, true),       fld("lastOK", &C::LastOK, true),
        fld("lastTry", &C::LastTry, true),           fld("lastError", &C::LastError, true),
        fld("lastHash", &C::LastHash, true),         fld("lastFile", &C::LastFile, true),
        fld("lastSize", &C::LastSize, true),         fld("konflik", &C::Konflik, true),
        fld("diterima", &C::Diterima, true),         fld("lastUp", &C::LastUp, true),
        fld("installId", &C::InstallID, true),       fld("jeda", &C::Jeda, true)};
  }
};

// One login in progress.
struct gdState {
  std::string verifier;  // PKCE code verifier
  std::string redirect;  // redirect URI sent with this login
  int64_t exp = 0;       // ms; the state is refused from this moment
};

// One Drive file as listed.
struct gFile {
  std::string ID, Name, ModifiedTime, Size;
  std::map<std::string, std::string> AppProperties;
  static constexpr auto fields() {
    using F = gFile;
    return std::tuple{fld("id", &F::ID), fld("name", &F::Name),
                      fld("modifiedTime", &F::ModifiedTime), fld("size", &F::Size),
                      fld("appProperties", &F::AppProperties)};
  }
  std::string prop(const std::string& k) const;  // "" when absent
  int64_t rev() const;
  int64_t n() const;
  std::string kunci() const;  // id:inst:rev:diubah, the backup key
  std::string waktu() const;  // data time: property diubah, else ModifiedTime
};

// A short text from an error answer: Google's error.message, else the trimmed body cut to its
// first 200 bytes.
std::string ringkasErr(const std::string& body);
// Escapes a value for use inside single quotes in a Drive query.
std::string qEsc(const std::string& s);
std::string qFolder();                               // the backup folder by name
std::string qCadangan(const std::string& folderId);  // the backups in the folder

// The data summary of a document: its meta and its number of active tenants.
struct Ringkasan {
  std::string id;
  int64_t rev = 0;
  std::string diubah, pc;
  int64_t n = 0;
  static constexpr auto fields() {
    using R = Ringkasan;
    return std::tuple{fld("id", &R::id), fld("rev", &R::rev), fld("diubah", &R::diubah),
                      fld("pc", &R::pc), fld("n", &R::n)};
  }
};

// The errors that other parts of the module recognise (by message, which is unique to each).
extern const ApiErr errAksesDicabut;
extern const ApiErr errIzinDrive;
extern const ApiErr errDitahan;
inline bool samaErr(const Err& e, const ApiErr& x) { return e && e->msg == x.msg; }

constexpr const char* kNamaFolder = "Cadangan Lorvika";
constexpr const char* kAwalanArsip = "Kost-cadangan-";

// The client credentials: LORVIKA_G_CLIENT_ID / _SECRET when set and not empty, else the ones
// built in. Read at every call.
struct Kredensial {
  std::string id, secret;
};
Kredensial gdKredensial();

// The token endpoint's answer, for the code exchange and the refresh.
struct JawabToken {
  std::string access_token, refresh_token;
  int64_t expires_in = 0;
  std::string scope, error, error_description;
  static constexpr auto fields() {
    using T = JawabToken;
    return std::tuple{fld("access_token", &T::access_token), fld("refresh_token", &T::refresh_token),
                      fld("expires_in", &T::expires_in),     fld("scope", &T::scope),
                      fld("error", &T::error),               fld("error_description", &T::error_description)};
  }
};

struct gDrive {
  std::mutex mu;
  const std::string path;  // the settings file
  gdConfig cfg;
  std::string access;     // cached access token
  int64_t accessExp = 0;  // ms; `access` is not used from this moment
  bool running = false;   // a backup cycle is under way
  std::map<std::string, gdState> states;

  Store& s;        // the store whose document and data folder are backed up
  const int port;  // the port this server listens on (redirect and return addresses)

  gDrive(Store& store, int port);
  ~gDrive();

  // Writes the settings file whole. The caller holds `mu` (or no other task sees the object).
  void simpan();
  void muat();  // reads the settings file; a missing or damaged file leaves what was read

  // Connection (login, callback, token).
  void login(httplib::Response& w, const httplib::Request& r);
  void callback(httplib::Response& w, const httplib::Request& r);
  Err token(std::string& out);
  // One form POST to an OAuth endpoint. The body is parsed into `target` whatever the status.
  template <class T>
  Err postForm(const std::string& url, const std::map<std::string, std::string>& f, T& target) {
    std::string body;
    long status = 0;
    if (auto e = postFormMentah(url, f, body, status)) return e;
    (void)decode(body, target);
    return statusForm(status, body);
  }

  // Drive client. `api` parses a successful answer into `out` when given.
  Err api(const std::string& method, const std::string& url, const Json* body, std::string* out);
  template <class T>
  Err api(const std::string& method, const std::string& url, const Json* body, T& target) {
    std::string out;
    if (auto e = api(method, url, body, &out)) return e;
    if (out.empty()) return std::nullopt;
    return decode(out, target);
  }
  Err cari(const std::string& q, std::vector<gFile>& out);
  Err folder(std::string& id);
  Err upload(const std::string& fileId, const std::string& nama, const std::string& parent,
             const std::map<std::string, std::string>& props, const std::string& isi);

  // Backup cycle.
  Err backupX(const std::string& alasan, bool paksa);
  Err backup(const std::string& alasan) { return backupX(alasan, false); }
  Err buatZip(std::string& zip, std::string& hash, Ringkasan& r);
  Ringkasan lokalSekarang();  // summary of the document in memory, under the store's mutex

  // The worker: started once, runs until `hentikan`.
  void mulaiWorker();
  // Stops the worker and waits for it and for every background task started here.
  void hentikan();
  // Runs f as a background task that `hentikan` waits for.
  void latar(std::function<void()> f);
  // Waits for the background tasks started so far (the worker goes on).
  void tungguLatar();

  std::mutex folderMu;  // held across one folder lookup, so two first-time lookups make one folder

 private:
  Err postFormMentah(const std::string& url, const std::map<std::string, std::string>& f,
                     std::string& body, long& status);
  static Err statusForm(long status, const std::string& body);
  Err backupInti(const std::string& alasan, bool paksa);
  void loop();
  void lewat(bool cepat);
  bool tidur(int64_t ms);  // false once stopping

  std::mutex henti;
  std::condition_variable bangun;
  bool berhenti = false;
  std::thread worker;
  std::mutex latarMu;
  std::vector<std::future<void>> tugas;
};

// The one gDrive object of the process. mulaiGDrive makes it (loads the settings, draws the
// installation id, starts the worker when asked); hentikanGDrive stops and forgets it.
std::shared_ptr<gDrive> mulaiGDrive(Store& s, int port, bool denganWorker = true);
void hentikanGDrive();
std::shared_ptr<gDrive> gdAktif();  // null before mulaiGDrive

// Revokes a grant at Google's revocation endpoint as a background task of g; result ignored.
void cabutLatar(gDrive& g, const std::string& token);

// Parses an RFC 3339 time to Unix seconds; false when it cannot be read.
bool bacaRFC3339(const std::string& t, int64_t& detik);

}  // namespace lorvika
