// The Google login: authorization-code flow for installed applications with PKCE (S256) and a
// loopback redirect to this server. The `state` value is the callback's only proof of origin.
#include <algorithm>
#include <cstring>

#include "cloud/endpoint.h"
#include "cloud/gdrive.h"
#include "cloud/halaman.h"
#include "cloud/hash.h"
#include "cloud/http.h"
#include "cloud/loopback.h"
#include "server/sesi.h"
#include "store/clock.h"

namespace lorvika {

namespace {

// A login must come back within 15 minutes of starting.
constexpr int64_t kUmurStateMs = 15 * 60 * 1000;
// Google's scope limited to the Drive files this application creates or opens.
constexpr const char* kScopeDrive = "https://www.googleapis.com/auth/drive.file";

// Logins abandoned before their callback would otherwise stay for the life of the process.
void buangKedaluwarsa(std::map<std::string, gdState>& states, int64_t now) {
  // Runs on every login and every callback, so the map only holds pending logins that are still
  // fresh.
  std::erase_if(states, [now](const auto& kv) { return now >= kv.second.exp; });
}

struct InfoUser {
  std::string email;
  static constexpr auto fields() { return std::tuple{fld("email", &InfoUser::email)}; }
};

// Returns "" on any failure. An empty email does not stop the connection from being saved.
std::string emailAkun(const std::string& accessToken) {
  MintaHTTP m;
  m.url = gEndpoint().user;
  m.header = {"Authorization: Bearer " + accessToken};
  JawabHTTP j;
  if (kirimHTTP(m, j) || j.status >= 300) return "";
  InfoUser u;
  if (decode(j.body, u)) return "";
  return u.email;
}

// Revokes a grant; the result does not matter to anybody.
void cabut(const std::string& url, const std::string& token) {
  JawabHTTP j;
  (void)kirimForm(url, {{"token", token}}, j);
}

}  // namespace

bool isLoopbackAlamat(const std::string& alamat) {
  std::string host = alamat;
  if (!host.empty() && host[0] == '[') {
    size_t tutup = host.find(']');
    if (tutup == std::string::npos) return false;
    host = host.substr(1, tutup - 1);
  } else if (std::count(host.begin(), host.end(), ':') == 1) {
    host = host.substr(0, host.find(':'));
  }
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
    return (ntohl(v4.s_addr) >> 24) == 127;
  unsigned char v6[16] = {};
  if (inet_pton(AF_INET6, host.c_str(), v6) != 1) return false;
  static const unsigned char satu[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if (std::memcmp(v6, satu, 16) == 0) return true;
  // An IPv4 peer on a dual-stack socket shows up as ::ffff:a.b.c.d.
  static const unsigned char awal4[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  return std::memcmp(v6, awal4, 12) == 0 && v6[12] == 127;
}

bool isLoopback(const httplib::Request& r) { return isLoopbackAlamat(r.remote_addr); }

void gDrive::login(httplib::Response& w, const httplib::Request& r) {
  if (!isLoopback(r)) {
    halamanInfo(w, port, "Hubungkan dari komputer utama",
                "Login Google harus dilakukan di komputer yang menjalankan Lorvika.exe (yang ada "
                "jendela hitamnya), lewat alamat http://localhost:" + std::to_string(port) + ".");
    return;
  }
  Kredensial k = gdKredensial();
  if (k.id.empty() || k.secret.empty()) {
    halamanInfo(w, port, "Fitur belum tersedia",
                "Versi aplikasi ini belum dilengkapi kunci Google Drive. Hubungi penjual untuk "
                "mendapatkan versi terbaru.");
    return;
  }
  std::string verifier = acak(32);
  std::string state = acak(16);
  // The redirect is stored with the state so that the token exchange sends exactly the same
  // redirect_uri.
  std::string redirect = "http://127.0.0.1:" + std::to_string(port) + "/oauth/google";
  {
    // states is shared with callback, and both touch it only under mu.
    std::lock_guard<std::mutex> lk(mu);
    int64_t now = sekarangMs();
    buangKedaluwarsa(states, now);
    states[state] = gdState{verifier, redirect, now + kUmurStateMs};
  }
  // S256 challenge: base64url of the SHA-256 of the verifier, 43 characters.
  std::string challenge = base64url(sha256(verifier));
  // formEnc sorts the keys and turns the spaces in prompt and scope into "+". access_type offline
  // asks Google for a refresh token.
  std::string q = formEnc({{"access_type", "offline"},
                           {"client_id", k.id},
                           {"code_challenge", challenge},
                           {"code_challenge_method", "S256"},
                           {"prompt", "consent select_account"},
                           {"redirect_uri", redirect},
                           {"response_type", "code"},
                           {"scope", std::string(kScopeDrive) + " openid email"},
                           {"state", state}});
  w.status = 302;
  w.set_header("Location", gEndpoint().auth + "?" + q);
}

void gDrive::callback(httplib::Response& w, const httplib::Request& r) {
  // The error value from the query is escaped before it is shown.
  std::string galat = r.get_param_value("error");
  if (!galat.empty()) {
    halamanInfo(w, port, "Google Drive tidak jadi dihubungkan",
                "Izin tidak diberikan (" + escHTML(galat) + ").");
    return;
  }
  std::string state = r.get_param_value("state");
  std::string code = r.get_param_value("code");
  std::optional<gdState> st;
  {
    std::lock_guard<std::mutex> lk(mu);
    // A state is good for one callback, used or not.
    if (auto it = states.find(state); it != states.end()) {
      st = it->second;
      states.erase(it);
    }
    buangKedaluwarsa(states, sekarangMs());
  }
  // An unknown state, an expired state and a missing code all get the same page.
  if (!st || sekarangMs() >= st->exp || code.empty()) {
    halamanInfo(w, port, "Sesi login kedaluwarsa",
                "Silakan klik \"Hubungkan Google Drive\" sekali lagi.");
    return;
  }

  Kredensial k = gdKredensial();
  JawabToken t;
  Err e = postForm(gEndpoint().token,
                   {{"client_id", k.id},
                    {"client_secret", k.secret},
                    {"code", code},
                    {"code_verifier", st->verifier},
                    {"grant_type", "authorization_code"},
                    {"redirect_uri", st->redirect}},
                   t);
  // The message is chosen in this order: Google's error description, then the transport error,
  // then the missing-refresh-token notice.
  if (e || t.refresh_token.empty()) {
    std::string pesan = !t.error_description.empty() ? t.error_description
                        : e ? e->msg
                            : "Google tidak mengirim refresh token. Hapus akses aplikasi di "
                              "https://myaccount.google.com/permissions lalu coba lagi.";
    halamanInfo(w, port, "Gagal menghubungkan Google Drive", escHTML(pesan));
    return;
  }
  // An empty scope is accepted. Only a listed scope without drive.file is rejected.
  if (!t.scope.empty() && t.scope.find("auth/drive.file") == std::string::npos) {
    // The grant is useless without the Drive permission: give it back at once.
    latar([url = gEndpoint().revoke, tok = t.refresh_token] { cabut(url, tok); });
    halamanInfo(w, port, "Izin Google Drive belum dicentang",
                "Di halaman izin Google, kotak <b>\"See, edit, create, and delete only the specific "
                "Google Drive files you use with this app\"</b> harus dicentang (atau klik "
                "<b>\"Select all\"</b>). Tanpa izin itu aplikasi tidak bisa menyimpan cadangan."
                "<br><br>Kembali ke aplikasi, klik <b>Hubungkan Google Drive</b> lagi, lalu "
                "centang izin tersebut.");
    return;
  }
  // The email lookup runs before mu is taken, because it is a network call.
  std::string email = emailAkun(t.access_token);
  {
    std::lock_guard<std::mutex> lk(mu);
    cfg.RefreshToken = t.refresh_token;
    cfg.ClientID = k.id;
    cfg.Email = email;
    cfg.Terhubung = rfc3339Now();
    cfg.FolderID.clear();
    cfg.LastError.clear();
    cfg.LastHash.clear();
    cfg.Konflik.reset();
    cfg.Diterima.clear();
    access = t.access_token;
    // The access token is treated as expired 60 s early. Example: an expires_in of 3600 gives a
    // validity of 3540 s.
    accessExp = sekarangMs() + (t.expires_in - 60) * 1000;
    simpan();
  }
  // The first backup runs in the background after mu is released, and the page is answered without
  // waiting for it.
  latar([this] { (void)backup("pertama"); });
  halamanSukses(w, port, email);
}

void cabutLatar(gDrive& g, const std::string& token) {
  // The token is copied into the task, so the caller's string may go away before the revocation
  // runs.
  g.latar([url = gEndpoint().revoke, token] { cabut(url, token); });
}

}  // namespace lorvika
