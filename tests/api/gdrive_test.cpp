// The Drive module end to end: the real server in-process, a fake Google on 127.0.0.1, the
// browser's login round, backups, conflicts, retention, restore, disconnect and the worker.
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "cloud/arsip.h"
#include "cloud/drive_info.h"
#include "cloud/endpoint.h"
#include "cloud/gdrive.h"
#include "cloud/http.h"
#include "fakes/google_palsu.h"
#include "store/clock.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

constexpr const char* kFolderMime = "application/vnd.google-apps.folder";

// Collects the file names in a directory and sorts them, because directory iteration order is
// unspecified and the tests compare a listing taken before an action with one taken after it.
std::vector<std::string> isiFolder(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Entries of a ZIP: name, compression method, bytes.
struct Entri {
  std::string nama;
  // Holds libzip's comp_method for the entry, which the tests compare with ZIP_CM_DEFLATE or
  // ZIP_CM_STORE.
  int metode;
  std::string isi;
};
// Reads every entry of an in-memory ZIP in index order, which the tests depend on when they check
// that entry 0 is data.json. Bytes that libzip cannot open give an empty vector, so the size
// assertions that follow catch it.
std::vector<Entri> bukaZip(const std::string& zip) {
  std::vector<Entri> out;
  zip_error_t ze;
  zip_error_init(&ze);
  // A freep of 0 means the source only borrows zip's bytes, so the string argument must outlive
  // the archive handle.
  zip_source_t* src = zip_source_buffer_create(zip.data(), zip.size(), 0, &ze);
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &ze);
  // If opening fails, the source has not been handed over to an archive, so it has to be freed
  // here. On success the archive owns it, and zip_discard releases both.
  if (!za) {
    zip_source_free(src);
    return out;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    // st.size is the uncompressed size, so the buffer fits the whole entry after zip_fread
    // inflates it.
    std::string isi(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, i, 0);
    zip_fread(f, isi.data(), st.size);
    zip_fclose(f);
    out.push_back({st.name, st.comp_method, isi});
  }
  zip_discard(za);
  return out;
}

// The message of an error answer.
std::string pesanDari(const std::string& body) {
  // A local type with a fields() tuple lets decode fill only the "error" key. A failed decode is
  // ignored, so a body that is not JSON, or that has no error key, gives an empty string.
  struct E {
    std::string error;
    static constexpr auto fields() { return std::tuple{fld("error", &E::error)}; }
  } e;
  (void)decode(body, e);
  return e.error;
}

// Polls for up to 20 seconds.
template <class F>
void tunggu(F selesai) {
  // Tries up to 200 times with 100 ms between tries, which makes the 20 seconds. It returns as
  // soon as the predicate is true and returns quietly on timeout, so callers assert the condition
  // again afterwards.
  for (int i = 0; i < 200 && !selesai(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// A restorable data document.
std::string dokumenLain(const std::string& nama, bool denganUser = true) {
  // The meta values (data id "cccccccc", revision 3, that timestamp, "LAPTOP") are the same ones
  // the tests write into appProperties, so a restore from this document makes the local data id
  // "cccccccc". Passing denganUser=false gives a document with no users, which restore must
  // refuse.
  Data d;
  d.settings = defaultSettings();
  d.settings.nama = nama;
  if (denganUser) d.users.push_back(User{7, "Pak Budi", "budi", "admin", true, "00", "11"});
  d.penghuni.push_back(Penghuni{});
  d.penghuni.back().id = 8;
  d.penghuni.back().status = "aktif";
  d.meta = DataMeta{"cccccccc", 3, "2025-01-02T08:00:00+07:00", "LAPTOP"};
  return encodeData(d);
}

// With a data document, the archive is built by tulisArsip, whose falsy return means success, with
// a fixed timestamp and no third item. Without one, it is a valid ZIP that holds only catatan.txt,
// which tests the "no data.json" refusal.
std::string arsip(const std::optional<std::string>& data, const std::optional<std::string>& logo) {
  std::string zip;
  if (!data) {
    // an archive with an unrelated entry only
    std::string z2;
    zip_error_t ze;
    zip_error_init(&ze);
    // Writes into an empty in-memory buffer source. zip_source_keep adds a reference, so
    // zip_close, which drops the archive's reference, leaves buf alive for its written bytes to be
    // read back.
    zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_t* za = zip_open_from_source(buf, ZIP_TRUNCATE, &ze);
    zip_source_keep(buf);
    static const char teks[] = "hanya catatan";
    // The text is a static array, so a non-freeing buffer source over it stays valid until
    // zip_close writes it out.
    zip_file_add(za, "catatan.txt", zip_source_buffer(za, teks, sizeof teks - 1, 0), 0);
    zip_close(za);
    // Reopens the written buffer, seeks to the end to learn its length, then rewinds and reads
    // everything into z2.
    zip_source_open(buf);
    zip_source_seek(buf, 0, SEEK_END);
    z2.resize(zip_source_tell(buf));
    zip_source_seek(buf, 0, SEEK_SET);
    zip_source_read(buf, z2.data(), z2.size());
    zip_source_close(buf);
    zip_source_free(buf);
    return z2;
  }
  EXPECT_FALSE(tulisArsip(*data, logo, std::nullopt, "01-01-2025 00:00", zip));
  return zip;
}

// Each test gets its own GooglePalsu, its own in-process server and a freshly started Drive
// module. mulaiGDrive receives false here, and only WorkerUploadsChangesByItself restarts it with
// true.
struct DriveUji : ::testing::Test {
  GooglePalsu g;
  std::unique_ptr<ServerUji> srv;
  std::shared_ptr<gDrive> gd;

  // The order matters. LORVIKA_ANDROID is cleared and pasangEnv runs before the server and module
  // start, so both see that environment. mulaiGDrive needs the prepared store and the port.
  void SetUp() override {
    unsetenv("LORVIKA_ANDROID");
    g.pasangEnv();
    srv = std::make_unique<ServerUji>();
    srv->siapkan();
    gd = mulaiGDrive(*srv->store, srv->port, false);
  }
  // Teardown runs in reverse order: the module pointer is dropped and hentikanGDrive runs before
  // the server goes away. Then every variable the tests may set is removed, and bacaGEndpoint runs
  // last, so it reads the cleared environment.
  void TearDown() override {
    gd.reset();
    hentikanGDrive();
    srv.reset();
    for (const char* v : {"LORVIKA_G_AUTH", "LORVIKA_G_TOKEN", "LORVIKA_G_REVOKE", "LORVIKA_G_USER",
                          "LORVIKA_G_API", "LORVIKA_G_UPLOAD", "LORVIKA_G_CLIENT_ID",
                          "LORVIKA_G_CLIENT_SECRET", "LORVIKA_ANDROID", "LORVIKA_G_FAST"})
      unsetenv(v);
    bacaGEndpoint();
  }

  // Uses the literal loopback address, the same host the login route's redirect_uri carries.
  std::string alamatKita() const { return "http://127.0.0.1:" + std::to_string(srv->port); }

  // A GET whose Location header is kept as sent (the test server's client decodes header
  // values, which would hide the encoding a browser sees).
  JawabHTTP getMentah(const std::string& url) {
    // Sends the session cookie, because the login route answers only to a logged-in admin (see
    // RouteChecksComeInOrder). A truthy return from kirimHTTP means the request itself failed.
    MintaHTTP m;
    m.url = url;
    m.header = {"Cookie: " + srv->cookie};
    JawabHTTP j;
    EXPECT_FALSE(kirimHTTP(m, j)) << url;
    return j;
  }
  // Returns the Location of the login route's 302, which points at GooglePalsu's consent URL and
  // carries the PKCE and state parameters.
  std::string lokasiLogin() {
    JawabHTTP j = getMentah(alamatKita() + "/api/gdrive/login");
    EXPECT_EQ(j.status, 302) << j.body;
    return j.location;
  }

  // The browser's round: the login route, Google's consent screen, the callback.
  Jawab hubungkan() {
    // The consent URL answers with a 302 back to this server's /oauth/google with state and code.
    // That path is then replayed through the server's own client by stripping the base address.
    JawabHTTP r = getMentah(lokasiLogin());
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.location.rfind(alamatKita() + "/oauth/google?", 0), 0u) << r.location;
    Jawab cb = srv->get(r.location.substr(alamatKita().size()));
    gd->tungguLatar();  // the first backup
    return cb;
  }
  void hubungkanOK() {
    // Asserts on the success page text, so a later failure is not blamed on the upload when the
    // connection itself never happened.
    Jawab cb = hubungkan();
    ASSERT_NE(cb.body.find("Google Drive terhubung"), std::string::npos) << cb.body;
  }

  gdConfig cfg() {
    // Copies the whole config under the module's mutex, so each test reads one consistent snapshot
    // rather than fields that a background run may be changing.
    std::lock_guard<std::mutex> lk(gd->mu);
    return gd->cfg;
  }
  std::string status() { return srv->get("/api/gdrive/status").body; }
  // A change through the API, so data.json differs from what was uploaded.
  void ubahData(const std::string& nama) {
    // The name is also used as the username, and each caller passes a new one
    // (DriveFaultsBecomeTheirMessages uses u0, u1 and so on), so every call is a real change to
    // data.json.
    Jawab j = srv->post("/api/user", R"({"nama":")" + nama + R"(","username":")" + nama +
                                         R"(","password":"sandi123","role":"petugas","aktif":true})");
    ASSERT_EQ(j.status, 200) << j.body;
  }
  std::string folderId() { return cfg().FolderID; }
  // A backup by another installation or of another data set, put straight into the folder.
  std::string tambahCadangan(const std::string& dataId, const std::string& inst, int64_t rev,
                             const std::string& diubah, const std::string& nama,
                             const std::string& isi = "") {
    // The appProperties keys id, inst, rev, diubah, pc and n are the ones the module itself writes
    // on the first backup, so the module reads these files as backups. The parent is the connected
    // folder, and an empty id lets tambahFile assign one, which it returns.
    return g.tambahFile(FilePalsu{"", nama, "application/zip", folderId(), "",
                                  {{"id", dataId}, {"inst", inst}, {"rev", std::to_string(rev)},
                                   {"diubah", diubah}, {"pc", "LAPTOP"}, {"n", "1"}},
                                  isi, false});
  }
  Ringkasan lokal() { return gd->lokalSekarang(); }
};

}  // namespace

TEST_F(DriveUji, LoginRedirectsWithPkceAndConnects) {
  // The query is split by hand on the raw Location, so the checks see the percent-encoding exactly
  // as a browser would.
  const std::string loc = lokasiLogin();
  const std::string awal = g.base() + "/o/oauth2/v2/auth?";
  ASSERT_EQ(loc.rfind(awal, 0), 0u) << loc;
  std::vector<std::string> kunci;
  std::map<std::string, std::string> nilai;
  std::string q = loc.substr(awal.size());
  // Splits on '&' and then on the first '=', keeping the values still encoded and the keys in the
  // order sent. For example, "a=1&b=2" gives keys {a, b} and values "1" and "2". The expected key
  // list is alphabetical.
  for (size_t pos = 0; pos < q.size();) {
    size_t amp = q.find('&', pos);
    if (amp == std::string::npos) amp = q.size();
    std::string part = q.substr(pos, amp - pos);
    kunci.push_back(part.substr(0, part.find('=')));
    nilai[kunci.back()] = part.substr(part.find('=') + 1);
    pos = amp + 1;
  }
  EXPECT_EQ(kunci, (std::vector<std::string>{"access_type", "client_id", "code_challenge",
                                             "code_challenge_method", "prompt", "redirect_uri",
                                             "response_type", "scope", "state"}));
  EXPECT_EQ(nilai["access_type"], "offline");
  // 43 characters is a 32-byte SHA-256 digest in unpadded base64url (32·4/3 rounded up), as PKCE
  // S256 produces.
  EXPECT_EQ(nilai["code_challenge"].size(), 43u);
  EXPECT_EQ(nilai["prompt"], "consent+select_account");
  // The redirect URI is fully percent-encoded, and the scope's spaces appear as '+', as the next
  // line shows.
  EXPECT_EQ(nilai["redirect_uri"], "http%3A%2F%2F127.0.0.1%3A" + std::to_string(srv->port) + "%2Foauth%2Fgoogle");
  EXPECT_EQ(nilai["scope"], "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.file+openid+email");
  EXPECT_EQ(nilai["state"].size(), 32u);

  // The fake checks the verifier against the challenge; a wrong one would fail the exchange.
  Jawab cb = hubungkan();
  EXPECT_EQ(cb.status, 200);
  EXPECT_NE(cb.body.find("✓ Google Drive terhubung"), std::string::npos) << cb.body;
  EXPECT_NE(cb.body.find("pemilik@contoh.id"), std::string::npos);
  EXPECT_NE(cb.body.find("http://localhost:" + std::to_string(srv->port) + "/"), std::string::npos);
  gdConfig c = cfg();
  EXPECT_EQ(c.RefreshToken.rfind("segar-", 0), 0u);
  EXPECT_EQ(c.Email, "pemilik@contoh.id");
  EXPECT_EQ(c.ClientID, "klien-uji.apps");
  EXPECT_FALSE(c.Terhubung.empty());

  // The status never shows the grant, the install id, the folder id or the keys.
  std::string st = status();
  EXPECT_NE(st.find("\"terhubung\":true"), std::string::npos) << st;
  EXPECT_NE(st.find("\"siap\":true"), std::string::npos);
  // Each secret value must be absent from the status body, and "akses-" is the prefix the cached
  // access tokens carry.
  for (const std::string& rahasia : {c.RefreshToken, c.FolderID, c.LastUp, std::string("akses-")})
    EXPECT_EQ(st.find(rahasia), std::string::npos) << rahasia;
  for (const char* k : {"refreshToken", "installId", "folderId", "diterima", "lastUp", "lastHash"})
    EXPECT_EQ(st.find(std::string("\"") + k + "\""), std::string::npos) << k;

  // The same state a second time is refused.
  std::string ulang = "/oauth/google?state=" + g.stateTerakhir() + "&code=kode-1";
  Jawab dua = srv->get(ulang);
  EXPECT_NE(dua.body.find("Sesi login kedaluwarsa"), std::string::npos) << dua.body;
  EXPECT_NE(dua.body.find("Silakan klik \"Hubungkan Google Drive\" sekali lagi."), std::string::npos);
}

TEST_F(DriveUji, CallbackOutcomesThatDoNotConnect) {
  // Each case names a GooglePalsu switch that steers one callback outcome, with the title and
  // message the callback page must show.
  struct Kasus {
    const char* apa;
    std::atomic<bool>* saklar;
    const char* judul;
    const char* pesan;
  };
  const Kasus kasus[] = {
      {"consent refused", &g.tolakIzin, "Google Drive tidak jadi dihubungkan",
       "Izin tidak diberikan (access_denied)."},
      {"no refresh token", &g.tanpaRefresh, "Gagal menghubungkan Google Drive",
       "Google tidak mengirim refresh token. Hapus akses aplikasi di "
       "https://myaccount.google.com/permissions lalu coba lagi."},
      {"Drive box not ticked", &g.tanpaDrive, "Izin Google Drive belum dicentang",
       "See, edit, create, and delete only the specific Google Drive files you use with this app"},
  };
  // gdrive.json is read once before the loop, and every failed callback must leave it byte for
  // byte the same.
  const std::string awal = bacaIsi(srv->folder / "gdrive.json");
  for (const auto& k : kasus) {
    *k.saklar = true;
    // The switch is turned on only for this one round and turned off right after, so each case
    // sees only its own fault.
    Jawab cb = hubungkan();
    *k.saklar = false;
    EXPECT_EQ(cb.status, 200) << k.apa;
    EXPECT_NE(cb.body.find(std::string("<h2>") + k.judul + "</h2>"), std::string::npos) << k.apa << cb.body;
    EXPECT_NE(cb.body.find(k.pesan), std::string::npos) << k.apa << cb.body;
    EXPECT_EQ(bacaIsi(srv->folder / "gdrive.json"), awal) << k.apa;
  }
  // The grant without the Drive permission was given back.
  ASSERT_EQ(g.dicabut().size(), 1u);
  // Only one of the three cases got as far as a grant and gave it back, so exactly one revoked
  // token starting with "segar-" is expected. No upload PUT happened in any case.
  EXPECT_EQ(g.dicabut()[0].rfind("segar-", 0), 0u);
  EXPECT_EQ(g.hitung("PUT", "/upload/"), 0);
}

TEST_F(DriveUji, LoginStateExpiresAfter15Minutes) {
  // JamTetap fixes the clock, and maju(16 * 60) moves it 16 minutes ahead, one minute past the
  // 15-minute lifetime of a login state.
  JamTetap jam("2025-03-14 09:00:00");
  Jawab j = srv->get("/api/gdrive/login");
  ASSERT_EQ(j.status, 302);
  std::string loc = j.header("Location");
  // state is the last parameter (keys are sent in alphabetical order), so everything after
  // "state=" is its value.
  std::string state = loc.substr(loc.find("state=") + 6);
  jam.maju(16 * 60);
  Jawab cb = srv->get("/oauth/google?state=" + state + "&code=kode-apa-saja");
  EXPECT_NE(cb.body.find("Sesi login kedaluwarsa"), std::string::npos);
  // An expired state is refused before any token exchange, so the token endpoint is never called
  // and no refresh token is stored.
  EXPECT_EQ(g.hitung("POST", "/token"), 0);
  EXPECT_TRUE(cfg().RefreshToken.empty());
}

TEST_F(DriveUji, LoginOnlyFromThisComputerAndWithKeys) {
  // Calls the handler directly with a LAN address, so the request does not come from this
  // computer. The page tells the user to connect from the main computer via localhost, and no
  // state is created.
  httplib::Request r;
  r.remote_addr = "192.168.1.7";
  httplib::Response w;
  gd->login(w, r);
  EXPECT_EQ(w.status, 200);
  EXPECT_NE(w.body.find("Hubungkan dari komputer utama"), std::string::npos);
  EXPECT_NE(w.body.find("lewat alamat http://localhost:" + std::to_string(srv->port) + "."), std::string::npos);
  {
    std::lock_guard<std::mutex> lk(gd->mu);
    EXPECT_TRUE(gd->states.empty());
  }

  // With the client secret gone, the login route shows "Fitur belum tersedia" instead of
  // redirecting, and status reports siap:false.
  unsetenv("LORVIKA_G_CLIENT_SECRET");
  Jawab j = srv->get("/api/gdrive/login");
  EXPECT_EQ(j.status, 200);
  EXPECT_NE(j.body.find("Fitur belum tersedia"), std::string::npos);
  EXPECT_NE(status().find("\"siap\":false"), std::string::npos);

  setenv("LORVIKA_ANDROID", "1", 1);
  j = srv->get("/api/gdrive/login");
  EXPECT_NE(j.body.find("href=\"intent://buka#Intent;scheme=lorvika;package=org.lorvika.hp;end\""), std::string::npos)
      << j.body;
  EXPECT_NE(j.body.find("Kalau tidak kembali otomatis"), std::string::npos);
}

TEST_F(DriveUji, FirstBackupUploadsTheArchiveWithItsProperties) {
  tulisIsi(srv->folder / "logo.png", "PNG-LOGO");
  tulisIsi(srv->folder / "foto.jpg", "JPG-FOTO");
  // stdout is captured around the connect, because the first backup prints its success line during
  // hubungkanOK.
  testing::internal::CaptureStdout();
  hubungkanOK();
  std::string konsol = testing::internal::GetCapturedStdout();

  auto files = g.cadangan();
  ASSERT_EQ(files.size(), 1u);
  const FilePalsu& f = files[0];
  const gdConfig c = cfg();
  const Ringkasan l = lokal();
  // Worked format: "Kost-cadangan-" + today + "-" + data id + "-" + install id + ".zip", so each
  // day, data set and installation has one name.
  EXPECT_EQ(f.name, "Kost-cadangan-" + today() + "-" + l.id + "-" + c.InstallID + ".zip");
  EXPECT_EQ(f.parent, c.FolderID);
  EXPECT_EQ(f.mimeType, "application/zip");
  // n is "0" for this computer's own first upload, while tambahCadangan writes "1" for planted
  // files.
  EXPECT_EQ(f.appProperties, (std::map<std::string, std::string>{
                                 {"id", l.id}, {"inst", c.InstallID}, {"rev", std::to_string(l.rev)},
                                 {"diubah", l.diubah}, {"pc", l.pc}, {"n", "0"}}));
  auto folders = g.semua();
  EXPECT_EQ(std::count_if(folders.begin(), folders.end(), [](auto& x) { return x.mimeType == kFolderMime; }), 1);

  auto entri = bukaZip(f.isi);
  // The order is fixed: data.json deflated, then logo.png and foto.jpg stored as they are, then
  // BACA.txt deflated.
  ASSERT_EQ(entri.size(), 4u);
  EXPECT_EQ(entri[0].nama, "data.json");
  EXPECT_EQ(entri[0].metode, ZIP_CM_DEFLATE);
  EXPECT_EQ(entri[0].isi, srv->dataJson());
  EXPECT_EQ(entri[1].nama, "logo.png");
  EXPECT_EQ(entri[1].metode, ZIP_CM_STORE);
  EXPECT_EQ(entri[1].isi, "PNG-LOGO");
  EXPECT_EQ(entri[2].nama, "foto.jpg");
  EXPECT_EQ(entri[2].metode, ZIP_CM_STORE);
  EXPECT_EQ(entri[3].nama, "BACA.txt");
  EXPECT_EQ(entri[3].metode, ZIP_CM_DEFLATE);
  const std::string& baca = entri[3].isi;
  EXPECT_EQ(baca.rfind("Cadangan Lorvika, dibuat " + formatLokal(sekarangMs() / 1000, "%d-%m-%Y"), 0), 0u) << baca;
  // Three '\n' and three '\r' mean the readme's lines end in CRLF.
  EXPECT_EQ(std::count(baca.begin(), baca.end(), '\n'), 3);
  EXPECT_EQ(std::count(baca.begin(), baca.end(), '\r'), 3);
  EXPECT_NE(baca.find("Pengaturan > Cadangan Google Drive > Riwayat & pulihkan"), std::string::npos);
  EXPECT_NE(baca.find("Pengaturan > Backup data > Pulihkan dari file backup"), std::string::npos);

  EXPECT_EQ(c.LastFile, f.name);
  EXPECT_EQ(c.LastSize, static_cast<int64_t>(f.isi.size()));
  // LastUp is the key "data id:install id:revision:diubah". The same shape appears in Diterima in
  // the conflict and restore tests.
  EXPECT_EQ(c.LastUp, l.id + ":" + c.InstallID + ":" + std::to_string(l.rev) + ":" + l.diubah);
  // The size in the console line is whole kilobytes from integer division by 1024, so a 1500-byte
  // archive shows "1 KB".
  EXPECT_NE(konsol.find(strf("Cadangan Google Drive OK: %s (%lld KB)", f.name.c_str(),
                             static_cast<long long>(f.isi.size() / 1024))),
            std::string::npos)
      << konsol;
  std::string st = status();
  EXPECT_NE(st.find("\"pending\":false"), std::string::npos) << st;
  EXPECT_NE(st.find("\"konflik\":null"), std::string::npos);
  // The upload's content goes to the session address without the bearer token.
  for (const auto& p : g.log())
    if (p.method == "PUT") {
      // Every PUT, the content step of an upload, must carry no Authorization value.
      EXPECT_EQ(p.auth, "");
    }
}

TEST_F(DriveUji, SameDayBackupReplacesThatDaysFile) {
  // The first backup already made today's file. After a change, the second backup must PATCH that
  // file's upload address, not create a second file.
  hubungkanOK();
  ubahData("andi");
  EXPECT_NE(status().find("\"pending\":true"), std::string::npos);
  Jawab j = srv->post("/api/gdrive/backup", "");
  ASSERT_EQ(j.status, 200) << j.body;
  auto files = g.cadangan();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(bukaZip(files[0].isi)[0].isi, srv->dataJson());
  EXPECT_EQ(files[0].appProperties["rev"], std::to_string(lokal().rev));
  EXPECT_EQ(g.hitung("PATCH", "/upload/drive/v3/files/" + files[0].id), 1);
  EXPECT_NE(j.body.find("\"pending\":false"), std::string::npos);
}

TEST_F(DriveUji, NewerBackupOfSameDataIsHeldBack) {
  hubungkanOK();
  const Ringkasan l = lokal();
  // Same data set, lower revision, saved later elsewhere: this computer is ahead, upload goes on.
  tambahCadangan(l.id, "ee0000", l.rev - 1, "2099-01-01T00:00:00+07:00", "Kost-cadangan-2099-01-01-x-ee0000.zip");
  // The planted file has revision l.rev - 1 and a far later date, yet it does not stop the upload,
  // because the revision decides and not the date.
  ASSERT_EQ(srv->post("/api/gdrive/backup", "").status, 200);

  // Same data set and revision from elsewhere: held back, error left as it was.
  const std::string id = tambahCadangan(l.id, "ff0000", l.rev, "2099-02-01T00:00:00+07:00",
                                        "Kost-cadangan-2099-02-01-x-ff0000.zip");
  testing::internal::CaptureStdout();
  Jawab j = srv->post("/api/gdrive/backup", "");
  std::string konsol = testing::internal::GetCapturedStdout();
  EXPECT_EQ(j.status, 400);
  EXPECT_NE(j.body.find("cadangan ditahan: data di Google Drive lebih baru / dari komputer lain"), std::string::npos);
  EXPECT_NE(konsol.find("Cadangan Google Drive DITAHAN: data di Drive lebih baru / dari komputer lain"),
            std::string::npos);
  gdConfig c = cfg();
  ASSERT_TRUE(c.Konflik);
  EXPECT_EQ(c.Konflik->Alasan, "lebih-baru");
  EXPECT_EQ(c.Konflik->FileID, id);
  EXPECT_FALSE(c.Konflik->Awal);
  // A hold is not an error, so LastError stays empty while the conflict shows in status and in
  // infoDrive().
  EXPECT_EQ(c.LastError, "");
  EXPECT_NE(status().find("\"alasan\":\"lebih-baru\""), std::string::npos);
  EXPECT_TRUE(infoDrive().konflik);
}

TEST_F(DriveUji, ForeignDataSetHoldsBackUntilContinued) {
  // A folder that already holds a backup of another data set: the first backup stops at it.
  std::string folder = g.tambahFile(FilePalsu{"", "Cadangan Lorvika", kFolderMime, "", "", {}, "", false});
  // A folder named "Cadangan Lorvika" is planted before connecting. The module adopts that folder
  // (FolderID equals it), finds a backup of data set cccccccc in it, and holds with reason
  // data-lain and Awal true.
  g.tambahFile(FilePalsu{"", "Kost-cadangan-2025-01-02-cccccccc-abcdef.zip", "application/zip", folder, "",
                         {{"id", "cccccccc"}, {"inst", "abcdef"}, {"rev", "3"},
                          {"diubah", "2025-01-02T08:00:00+07:00"}, {"pc", "LAPTOP"}, {"n", "1"}},
                         "x", false});
  hubungkanOK();
  gdConfig c = cfg();
  EXPECT_EQ(c.FolderID, folder);
  ASSERT_TRUE(c.Konflik);
  EXPECT_EQ(c.Konflik->Alasan, "data-lain");
  EXPECT_TRUE(c.Konflik->Awal);
  EXPECT_EQ(g.cadangan().size(), 1u);

  // Held: the worker's view counts the module as not connected; lanjut uploads beside it.
  Jawab j = srv->post("/api/gdrive/lanjut", "");
  // lanjut clears the conflict, uploads the own backup next to the foreign one (two files), and
  // stores the foreign backup's key in Diterima so later runs pass it.
  ASSERT_EQ(j.status, 200) << j.body;
  EXPECT_NE(j.body.find("\"konflik\":null"), std::string::npos);
  EXPECT_EQ(g.cadangan().size(), 2u);
  EXPECT_EQ(cfg().Diterima, "cccccccc:abcdef:3:2025-01-02T08:00:00+07:00");
  EXPECT_NE(srv->dataJson().find("Melanjutkan cadangan Google Drive komputer ini"), std::string::npos);

  // Later cycles pass the accepted backup; a newer foreign one stops them again.
  ubahData("andi");
  // After a real change the backup goes through. A newer foreign data set dddddddd then makes the
  // next run answer 400, with the conflict naming dddddddd.
  ASSERT_EQ(srv->post("/api/gdrive/backup", "").status, 200);
  tambahCadangan("dddddddd", "abcdef", 1, "2099-01-01T00:00:00+07:00", "Kost-cadangan-2099-01-01-dddddddd-abcdef.zip");
  EXPECT_EQ(srv->post("/api/gdrive/backup", "").status, 400);
  EXPECT_EQ(cfg().Konflik->ID, "dddddddd");

  // lanjut without a conflict still runs a forced backup.
  ASSERT_EQ(srv->post("/api/gdrive/lanjut", "").status, 200);
  // The first lanjut accepts dddddddd and uploads. The second has no conflict to clear but still
  // backs up, and because today's own file is replaced, the count stays at three.
  ASSERT_EQ(srv->post("/api/gdrive/lanjut", "").status, 200);
  EXPECT_EQ(g.cadangan().size(), 3u);  // the two foreign ones and today's own
}

TEST_F(DriveUji, RetentionKeeps30DaysPerDataSetAndInstallation) {
  hubungkanOK();
  const Ringkasan l = lokal();
  const std::string inst = cfg().InstallID;
  // Thirty backups dated 2000-01-01 to 2000-01-30 in this data set and installation's group.
  // Together with today's file the group will hold 31 after the next run.
  for (int h = 1; h <= 30; ++h) {
    std::string tgl = strf("2000-01-%02d", h);
    tambahCadangan(l.id, inst, 1, tgl + "T08:00:00+07:00", namaArsip(tgl, l.id, inst));
  }
  for (int h = 1; h <= 3; ++h) {  // another data set's own group stays
    // Three backups of another data set and installation form their own group. It is under the
    // limit and must stay untouched.
    std::string tgl = strf("1999-01-%02d", h);
    tambahCadangan("bbbbbbbb", "abcdef", 1, tgl + "T08:00:00+07:00", namaArsip(tgl, "bbbbbbbb", "abcdef"));
  }
  // Worked count: 1 own today + 30 old + 3 foreign = 34. The run replaces today's file, trims the
  // own group from 31 to 30 by deleting the oldest, 2000-01-01, and leaves 33 files with one
  // DELETE.
  ASSERT_EQ(g.cadangan().size(), 34u);
  ASSERT_EQ(srv->post("/api/gdrive/backup", "").status, 200);
  auto sisa = g.cadangan();
  EXPECT_EQ(sisa.size(), 33u);
  for (const auto& f : sisa) EXPECT_NE(f.name, namaArsip("2000-01-01", l.id, inst));
  EXPECT_EQ(g.hitung("DELETE", "/drive/v3/files/"), 1);
}

TEST_F(DriveUji, HistoryListsNewestFirst) {
  Jawab kosong = srv->get("/api/gdrive/daftar");
  EXPECT_EQ(kosong.status, 400);  // not connected yet
  hubungkanOK();
  // An empty folder: drop the first backup.
  for (const auto& f : g.cadangan()) {
    // GooglePalsu's file list is guarded by its mutex, so its files are marked trashed under that
    // lock.
    std::lock_guard<std::mutex> lk(g.mu());
    g.cari(f.id)->trashed = true;
  }
  // An empty folder gives an empty files array, not an error.
  EXPECT_EQ(srv->get("/api/gdrive/daftar").body, "{\"files\":[]}\n");
  // The 5-byte content "12345" lets the listing's size be checked exactly.
  tambahCadangan("cccccccc", "abcdef", 3, "2025-01-02T08:00:00+07:00", "Kost-cadangan-2025-01-02-cccccccc-abcdef.zip", "12345");
  tambahCadangan(lokal().id, "abcdef", 9, "2025-02-02T08:00:00+07:00", "Kost-cadangan-2025-02-02-x-abcdef.zip");
  Jawab j = srv->get("/api/gdrive/daftar");
  ASSERT_EQ(j.status, 200);
  // Newest first: the 2025-02-02 entry must appear in the body before the 2025-01-02 one.
  size_t baru = j.body.find("2025-02-02T08:00:00"), lama = j.body.find("2025-01-02T08:00:00");
  ASSERT_NE(baru, std::string::npos);
  EXPECT_LT(baru, lama);
  EXPECT_NE(j.body.find(R"("size":5,"diubah":"2025-01-02T08:00:00+07:00","pc":"LAPTOP","n":1,"rev":3,"dataId":"cccccccc","milikIni":false)"),
            std::string::npos)
      << j.body;
  // This backup comes from installation abcdef, yet milikIni is true because its data id is the
  // local one.
  EXPECT_NE(j.body.find(R"("dataId":")" + lokal().id + R"(","milikIni":true)"), std::string::npos);
}

TEST_F(DriveUji, RestoreReplacesDataImagesAndSessions) {
  tulisIsi(srv->folder / "foto.jpg", "FOTO-LAMA");
  hubungkanOK();
  const std::string id = tambahCadangan("cccccccc", "abcdef", 3, "2025-01-02T08:00:00+07:00",
                                        "Kost-cadangan-2025-01-02-cccccccc-abcdef.zip",
                                        arsip(dokumenLain("Kost Mawar"), std::string("LOGO-BARU")));
  ubahData("andi");
  ASSERT_EQ(srv->post("/api/gdrive/backup", "").status, 200);  // own backup is now the newest
  // This computer's own latest key and the image version are kept, to check after the restore that
  // Diterima takes the old own key and imgV rises by one.
  const std::string kunciSendiri = cfg().LastUp;
  const int64_t imgV = srv->store->D->settings.imgV;
  const int64_t revLama = lokal().rev;

  // The restore is asked for by Drive file id. The answer reports the restored kost name and its
  // number of penghuni.
  Jawab j = srv->post("/api/gdrive/pulihkan", R"({"fileId":")" + id + R"("})");
  ASSERT_EQ(j.status, 200) << j.body;
  EXPECT_EQ(j.body, "{\"kost\":\"Kost Mawar\",\"ok\":true,\"penghuni\":1}\n");

  const std::string data = srv->dataJson();
  EXPECT_NE(data.find("\"nama\":\"Kost Mawar\""), std::string::npos);
  EXPECT_NE(data.find("Memulihkan data dari cadangan Google Drive"), std::string::npos);
  // imgV rises by one, the data id becomes the archive's "cccccccc", and the revision ends above
  // the pre-restore one, even though the archive says 3.
  EXPECT_EQ(srv->store->D->settings.imgV, imgV + 1);
  EXPECT_EQ(lokal().id, "cccccccc");
  EXPECT_GT(lokal().rev, revLama);
  EXPECT_EQ(bacaIsi(srv->folder / "logo.png"), "LOGO-BARU");
  // foto.jpg is removed because the archive has no foto entry, while logo.png takes the archive's
  // content.
  EXPECT_FALSE(std::filesystem::exists(srv->folder / "foto.jpg"));
  bool salinan = false;
  // A copy of the state before the restore must be in backups, with "sebelum-pulihkan-drive" in
  // its name.
  for (const auto& n : isiFolder(srv->folder / "backups"))
    salinan = salinan || n.find("sebelum-pulihkan-drive") != std::string::npos;
  EXPECT_TRUE(salinan);

  gdConfig c = cfg();
  // LastUp becomes the restored backup's key and Diterima becomes the previous own key, so neither
  // backup is treated as a conflict afterwards.
  EXPECT_EQ(c.LastUp, "cccccccc:abcdef:3:2025-01-02T08:00:00+07:00");
  EXPECT_EQ(c.Diterima, kunciSendiri);
  EXPECT_FALSE(c.Konflik);

  // Everybody logs in again, with the accounts of the restored data.
  EXPECT_EQ(srv->get("/api/gdrive/status").status, 401);

  // The restored data counts as pending and goes up without stopping at either accepted backup.
  EXPECT_FALSE(gd->backup("otomatis"));
  // A falsy return from backup means success. Today's file is named for data id cccccccc and this
  // installation.
  EXPECT_EQ(cfg().LastFile, namaArsip(today(), "cccccccc", c.InstallID));
}

TEST_F(DriveUji, RestoreRefusalsChangeNothing) {
  tulisIsi(srv->folder / "foto.jpg", "FOTO");
  hubungkanOK();
  // Plants one backup with the given bytes under the same id, metadata and name each time, and
  // returns the new Drive file id.
  auto taruh = [&](const std::string& isi) {
    return tambahCadangan("cccccccc", "abcdef", 3, "2025-01-02T08:00:00+07:00",
                          "Kost-cadangan-2025-01-02-cccccccc-abcdef.zip", isi);
  };
  const std::string sah = taruh(arsip(dokumenLain("Kost Mawar"), std::nullopt));
  const std::string tidakValid = "Isi cadangan tidak valid (data.json tidak ditemukan / rusak).";
  struct Kasus {
    const char* apa;
    std::string body;
    std::function<void()> siapkan, pulihkan;
    // siapkan and pulihkan set up a fault before the request and undo it after, so every case
    // starts from the same healthy state.
    std::string pesan;  // exact, or the start of it when it ends with ": "
  };
  auto biasa = [] {};
  // Some cases plant their file while the array is built, so all those uploads to GooglePalsu
  // happen before the snapshot of data, settings and backups that follows.
  const Kasus kasus[] = {
      {"no file id", "{}", biasa, biasa, "Pilih file cadangan."},
      {"not JSON", "fileId=x", biasa, biasa, "Pilih file cadangan."},
      {"not a zip", R"({"fileId":")" + taruh("ini bukan zip") + "\"}", biasa, biasa, "File cadangan rusak (bukan zip)."},
      {"no data.json", R"({"fileId":")" + taruh(arsip(std::nullopt, std::nullopt)) + "\"}", biasa, biasa, tidakValid},
      {"no users", R"({"fileId":")" + taruh(arsip(dokumenLain("Kost Mawar", false), std::nullopt)) + "\"}", biasa, biasa, tidakValid},
      {"no kost name", R"({"fileId":")" + taruh(arsip(dokumenLain(""), std::nullopt)) + "\"}", biasa, biasa, tidakValid},
      {"missing on Drive", R"({"fileId":"hilang"})", biasa, biasa,
       "Gagal mengunduh cadangan (HTTP 404): File not found: hilang."},
      {"5xx from Google", R"({"fileId":")" + sah + "\"}", [&] { g.drive5xx = 503; }, [&] { g.drive5xx = 0; },
       "Gagal mengunduh cadangan (HTTP 503): Backend Error"},
      {"truncated download", R"({"fileId":")" + sah + "\"}", [&] { g.unduhPotong = true; },
       [&] { g.unduhPotong = false; }, "tidak bisa terhubung ke Google (cek internet): "},
      {"no network", R"({"fileId":")" + sah + "\"}", [&] { g.matikan(); }, [&] { g.hidupkan(); },
       "tidak bisa terhubung ke Google (cek internet): "},
      {"revoked grant", R"({"fileId":")" + sah + "\"}",
       [&] {
         // Clearing the cached access token forces a refresh, which grantDicabut makes fail, so
         // the revoked-grant message comes from the refresh step.
         g.grantDicabut = true;
         std::lock_guard<std::mutex> lk(gd->mu);
         gd->access.clear();
       },
       [&] { g.grantDicabut = false; }, errAksesDicabut.msg},
  };
  // Taken once. Every refusal must leave data.json, gdrive.json, the backups folder and foto.jpg
  // exactly as they were.
  const std::string data = srv->dataJson(), setelan = bacaIsi(srv->folder / "gdrive.json");
  const auto backups = isiFolder(srv->folder / "backups");
  for (const auto& k : kasus) {
    k.siapkan();
    Jawab j = srv->post("/api/gdrive/pulihkan", k.body);
    k.pulihkan();
    EXPECT_EQ(j.status, 400) << k.apa << j.body;
    const std::string pesan = pesanDari(j.body);
    // A message ending in ": " is matched only as a prefix because the text after it varies. The
    // size check keeps substr in range.
    if (k.pesan.size() > 2 && k.pesan.substr(k.pesan.size() - 2) == ": ")
      EXPECT_EQ(pesan.rfind(k.pesan, 0), 0u) << k.apa << j.body;
    else
      EXPECT_EQ(pesan, k.pesan) << k.apa;
    EXPECT_EQ(srv->dataJson(), data) << k.apa;
    EXPECT_EQ(bacaIsi(srv->folder / "gdrive.json"), setelan) << k.apa;
    EXPECT_EQ(isiFolder(srv->folder / "backups"), backups) << k.apa;
    EXPECT_EQ(bacaIsi(srv->folder / "foto.jpg"), "FOTO") << k.apa;
    // A 200 here shows the session survived, unlike a successful restore, which logs everybody
    // out.
    EXPECT_EQ(srv->get("/api/gdrive/status").status, 200) << k.apa;  // still serving, still logged in
  }
}

TEST_F(DriveUji, DisconnectKeepsHistoryAndRevokesInBackground) {
  hubungkanOK();
  // A jeda value set before disconnecting lets the test check that disconnect keeps it.
  ASSERT_EQ(srv->post("/api/gdrive/jeda", R"({"jeda":"normal"})").status, 200);
  const gdConfig awal = cfg();
  Jawab j = srv->post("/api/gdrive/disconnect", "");
  ASSERT_EQ(j.status, 200);
  // The revocation runs in the background, so the test waits before checking which tokens were
  // revoked.
  gd->tungguLatar();
  EXPECT_NE(j.body.find("\"terhubung\":false"), std::string::npos) << j.body;
  EXPECT_NE(j.body.find("\"email\":\"\""), std::string::npos);
  // lastOK and lastFile stay in the reply as history, while the email is blanked.
  EXPECT_NE(j.body.find("\"lastOK\":\"" + awal.LastOK + "\""), std::string::npos);
  EXPECT_NE(j.body.find("\"lastFile\":\"" + awal.LastFile + "\""), std::string::npos);
  EXPECT_NE(j.body.find("\"jeda\":\"normal\""), std::string::npos);
  EXPECT_NE(j.body.find("\"konflik\":null"), std::string::npos);
  // Exactly the stored refresh token is revoked, once.
  EXPECT_EQ(g.dicabut(), std::vector<std::string>{awal.RefreshToken});
  gdConfig c = cfg();
  // InstallID and LastUp are kept, so a later reconnect continues the same installation's history,
  // while FolderID is cleared and the files on Drive remain.
  EXPECT_EQ(c.InstallID, awal.InstallID);
  EXPECT_EQ(c.LastUp, awal.LastUp);
  EXPECT_TRUE(c.FolderID.empty());
  EXPECT_EQ(g.cadangan().size(), 1u);  // files on Drive stay
  const std::string data = srv->dataJson();
  EXPECT_NE(data.find("Memutus Google Drive"), std::string::npos);
  EXPECT_NE(data.find("Mengubah jeda cadangan Google Drive: normal"), std::string::npos);
  // The saved settings file no longer has a refreshToken key at all.
  EXPECT_EQ(bacaIsi(srv->folder / "gdrive.json").find("refreshToken"), std::string::npos);
  EXPECT_FALSE(infoDrive().terhubung);

  Jawab b = srv->post("/api/gdrive/backup", "");
  // After disconnecting, a backup is refused with the exact not-connected error.
  EXPECT_EQ(b.body, "{\"error\":\"Google Drive belum terhubung\"}\n");
}

TEST_F(DriveUji, RouteChecksComeInOrder) {
  // The admin cookie is kept so it can be restored for the second table after testing as the
  // petugas user.
  const std::string admin = srv->cookie;
  ASSERT_EQ(srv->post("/api/user", R"({"nama":"Andi","username":"andi","password":"sandi123","role":"petugas","aktif":true})").status, 200);
  srv->cookie.clear();
  // Without a cookie the status route answers 401 with "Silakan masuk lagi" before any role check.
  EXPECT_EQ(srv->get("/api/gdrive/status").body, "{\"error\":\"Silakan masuk lagi\"}\n");
  EXPECT_EQ(srv->get("/api/gdrive/status").status, 401);
  ASSERT_EQ(srv->post("/api/login", R"({"username":"andi","password":"sandi123"})").status, 200);

  struct Kasus {
    const char* method;
    const char* path;
    const char* body;
    int status;
    const char* isi;
  };
  // A petugas may read status and trigger a backup, which fails only because nothing is connected.
  // The jeda, login, daftar and pulihkan routes answer 403.
  const Kasus petugas[] = {
      {"GET", "/api/gdrive/status", "", 200, "\"siap\":true"},
      {"POST", "/api/gdrive/backup", "", 400, "Google Drive belum terhubung"},  // a run, not a refusal
      {"POST", "/api/gdrive/jeda", R"({"jeda":"normal"})", 403, "Hanya admin yang boleh melakukan ini"},
      {"GET", "/api/gdrive/jeda", "", 403, "Hanya admin"},
      {"GET", "/api/gdrive/login", "", 403, "Hanya admin"},
      {"GET", "/api/gdrive/daftar", "", 403, "Hanya admin"},
      {"POST", "/api/gdrive/pulihkan", "{}", 403, "Hanya admin"},
  };
  // GET ignores the body, and every other method goes through post.
  auto kirim = [&](const Kasus& k) { return std::string(k.method) == "GET" ? srv->get(k.path) : srv->post(k.path, k.body); };
  for (const auto& k : petugas) {
    Jawab j = kirim(k);
    EXPECT_EQ(j.status, k.status) << k.path;
    EXPECT_NE(j.body.find(k.isi), std::string::npos) << k.path << j.body;
  }
  srv->cookie = admin;
  // A wrong method or an extra path segment gives 404 "Alamat tidak dikenal". jeda accepts
  // "manual" and refuses an empty value, an unknown one and a form body alike.
  const Kasus adminKasus[] = {
      {"GET", "/api/gdrive/backup", "", 404, "Alamat tidak dikenal"},
      {"GET", "/api/gdrive/pulihkan", "", 404, "Alamat tidak dikenal"},
      {"POST", "/api/gdrive/status/x", "", 404, "Alamat tidak dikenal"},
      {"POST", "/api/gdrive/jeda", R"({"jeda":"manual"})", 200, "\"jeda\":\"manual\""},
      {"POST", "/api/gdrive/jeda", R"({"jeda":""})", 400, "Pilihan jeda tidak dikenal"},
      {"POST", "/api/gdrive/jeda", R"({"jeda":"mingguan"})", 400, "Pilihan jeda tidak dikenal"},
      {"POST", "/api/gdrive/jeda", "jeda=cepat", 400, "Pilihan jeda tidak dikenal"},
  };
  for (const auto& k : adminKasus) {
    Jawab j = kirim(k);
    EXPECT_EQ(j.status, k.status) << k.path << k.body;
    EXPECT_NE(j.body.find(k.isi), std::string::npos) << k.path << j.body;
  }
  // The refused jeda posts after "manual" left the setting unchanged.
  EXPECT_EQ(cfg().Jeda, "manual");
}

TEST_F(DriveUji, DriveFaultsBecomeTheirMessages) {
  hubungkanOK();
  struct Kasus {
    const char* apa;
    std::function<void()> pasang, lepas;
    std::string pesan;  // exact, or its start when it ends with ": "
  };
  // Each case switches on one GooglePalsu fault and switches it off after the run, mapping it to
  // the message that must land in LastError.
  const Kasus kasus[] = {
      {"401 from Drive", [&] { g.drive401 = true; }, [&] { g.drive401 = false; }, errAksesDicabut.msg},
      {"403 insufficient", [&] { g.drive403 = true; }, [&] { g.drive403 = false; }, errIzinDrive.msg},
      {"5xx from Drive", [&] { g.drive5xx = 500; }, [&] { g.drive5xx = 0; }, "Google Drive HTTP 500: Backend Error"},
      {"no network", [&] { g.matikan(); }, [&] { g.hidupkan(); }, "tidak bisa terhubung ke Google (cek internet): "},
      {"revoked grant",
       [&] {
         g.grantDicabut = true;
         std::lock_guard<std::mutex> lk(gd->mu);
         gd->access.clear();
       },
       [&] { g.grantDicabut = false; }, errAksesDicabut.msg},
  };
  for (const auto& k : kasus) {
    // &k - kasus is the case index, giving usernames u0 to u4, so each case has a fresh change
    // pending before the failing backup.
    ubahData(std::string("u") + std::to_string(&k - kasus));
    const std::string data = srv->dataJson();
    k.pasang();
    testing::internal::CaptureStdout();
    Jawab j = srv->post("/api/gdrive/backup", "");
    std::string konsol = testing::internal::GetCapturedStdout();
    k.lepas();
    EXPECT_EQ(j.status, 400) << k.apa;
    const std::string err = cfg().LastError;
    // The text after ": " varies, so such messages are compared as prefixes. The others must match
    // exactly.
    if (k.pesan.substr(k.pesan.size() - 2) == ": ")
      EXPECT_EQ(err.rfind(k.pesan, 0), 0u) << k.apa << err;
    else
      EXPECT_EQ(err, k.pesan) << k.apa;
    // The same message appears in the route's error, in LastError, in the console line after
    // "GAGAL: " and in infoDrive().
    EXPECT_EQ(pesanDari(j.body), err) << k.apa;
    EXPECT_NE(konsol.find("Cadangan Google Drive GAGAL: " + err), std::string::npos) << k.apa;
    // A failed upload adds nothing to data.json.
    EXPECT_EQ(srv->dataJson(), data);
    EXPECT_EQ(infoDrive().lastError, err);
  }
  // A success clears the error.
  ASSERT_EQ(srv->post("/api/gdrive/backup", "").status, 200);
  // A successful run clears LastError.
  EXPECT_EQ(cfg().LastError, "");
}

TEST_F(DriveUji, UnauthorisedCallDropsTheCachedToken) {
  hubungkanOK();
  // The number of refresh-token uses is recorded, to show later that the 401 forced exactly one
  // new token exchange.
  const int sebelum = g.refreshDipakai();
  g.drive401 = true;
  EXPECT_EQ(pesanDari(srv->post("/api/gdrive/backup", "").body), errAksesDicabut.msg);
  g.drive401 = false;
  {
    std::lock_guard<std::mutex> lk(gd->mu);
    // After the 401 the cached access token is empty, so the next call must refresh.
    EXPECT_TRUE(gd->access.empty());
  }
  ubahData("andi");
  ASSERT_EQ(srv->post("/api/gdrive/backup", "").status, 200);
  EXPECT_EQ(g.refreshDipakai(), sebelum + 1);
}

TEST_F(DriveUji, TrashedFolderIsReplacedAndFirstLookupsMakeOneFolder) {
  hubungkanOK();
  const std::string lama = folderId();
  // The current folder is thrown away on GooglePalsu's side, and the next backup must create a new
  // one with a different, non-empty id.
  g.buangFolder(lama);
  ASSERT_EQ(srv->post("/api/gdrive/backup", "").status, 200);
  EXPECT_NE(folderId(), lama);
  EXPECT_FALSE(folderId().empty());

  // No folder at all, nothing cached: two lookups at once still make one.
  for (const auto& f : g.semua()) {
    // Every file is trashed and the cached folder id cleared, so both threads below start with no
    // folder to find.
    std::lock_guard<std::mutex> lk(g.mu());
    g.cari(f.id)->trashed = true;
  }
  {
    std::lock_guard<std::mutex> lk(gd->mu);
    gd->cfg.FolderID.clear();
  }
  // folder() returns falsy on success. Two calls at once must end with the same id and a single
  // live folder.
  std::string a, b;
  std::thread t1([&] { EXPECT_FALSE(gd->folder(a)); });
  std::thread t2([&] { EXPECT_FALSE(gd->folder(b)); });
  t1.join();
  t2.join();
  EXPECT_EQ(a, b);
  int hidup = 0;
  for (const auto& f : g.semua()) hidup += f.mimeType == kFolderMime && !f.trashed;
  EXPECT_EQ(hidup, 1);
}

TEST_F(DriveUji, WorkerUploadsChangesByItself) {
  // LORVIKA_G_FAST is set before restarting, so the new module started with true picks it up.
  setenv("LORVIKA_G_FAST", "1", 1);
  hentikanGDrive();
  gd = mulaiGDrive(*srv->store, srv->port, true);
  hubungkanOK();
  // Each upload sends its content in one PUT, so the PUT count equals the number of uploads. The
  // first comes from connecting.
  tunggu([&] { return g.hitung("PUT", "/upload/") == 1 && cfg().LastOK != ""; });
  ASSERT_EQ(g.hitung("PUT", "/upload/"), 1);
  ubahData("andi");
  const std::string data = srv->dataJson();
  // Quiet for 2 s, 3 s after the last attempt, checked every 5 s.
  tunggu([&] { return g.hitung("PUT", "/upload/") >= 2 && status().find("\"pending\":false") != std::string::npos; });
  // The worker's upload replaced today's file, so one file exists and its data.json is the state
  // right after the change.
  ASSERT_EQ(g.hitung("PUT", "/upload/"), 2);
  auto files = g.cadangan();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(bukaZip(files[0].isi)[0].isi, data);
  EXPECT_NE(status().find("\"pending\":false"), std::string::npos);
}
