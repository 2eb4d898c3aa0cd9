#include "fakes/google_palsu.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "cloud/endpoint.h"
#include "store/codec.h"
#include "store/records.h"

namespace lorvika::uji {

namespace {

constexpr const char* kClientId = "klien-uji.apps";
constexpr const char* kClientSecret = "rahasia-klien-uji";
constexpr const char* kScopeDrive = "https://www.googleapis.com/auth/drive.file";

// Undoes form encoding: '+' becomes a space and %XX becomes the byte with that hex value, so
// "a%2Fb+c" reads "a/b c". A '%' with fewer than two characters after it is kept as is.
std::string dekode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out.push_back(' ');
    } else if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Splits an application/x-www-form-urlencoded body on '&' and '='. A part without '=' is skipped,
// and a repeated key keeps its last value.
std::map<std::string, std::string> bacaForm(const std::string& body) {
  std::map<std::string, std::string> f;
  size_t pos = 0;
  while (pos < body.size()) {
    size_t amp = body.find('&', pos);
    if (amp == std::string::npos) amp = body.size();
    std::string part = body.substr(pos, amp - pos);
    size_t eq = part.find('=');
    if (eq != std::string::npos) f[dekode(part.substr(0, eq))] = dekode(part.substr(eq + 1));
    pos = amp + 1;
  }
  return f;
}

// Percent-encodes every byte except letters, digits and - _ . ~, using upper-case hex. For
// example, a space becomes %20 and '/' becomes %2F.
std::string enk(const std::string& s) {
  static const char* hx = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hx[c >> 4]);
      out.push_back(hx[c & 15]);
    }
  }
  return out;
}

// S256 of RFC 7636, computed here on its own so the module's encoder is checked, not reused.
std::string s256(const std::string& verifier) {
  // SHA-256 yields 32 bytes, which base64 turns into 44 characters ending in one '='. After
  // switching to the URL alphabet and stripping the padding, the challenge is 43 characters.
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), d);
  unsigned char b64[64] = {};
  int n = EVP_EncodeBlock(b64, d, sizeof d);
  std::string s(reinterpret_cast<char*>(b64), static_cast<size_t>(n));
  for (auto& c : s) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!s.empty() && s.back() == '=') s.pop_back();
  return s;
}

// Returns the current UTC time as YYYY-MM-DDTHH:MM:SS.mmmZ, read from the system clock; the
// milliseconds are the remainder of the epoch count.
std::string sekarangRFC() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
  return out;
}

// Writes a Drive-style error body. The errors array carrying the reason is added only when a
// reason is given.
void jsonErr(httplib::Response& w, int status, const std::string& msg, const std::string& reason = "") {
  Obj e{{"code", json(int64_t(status))}, {"message", json(msg)}};
  if (!reason.empty()) e["errors"] = Json{"[{\"reason\":" + encode(reason) + "}]"};
  w.status = status;
  w.set_content(encode(Obj{{"error", json(e)}}), "application/json; charset=UTF-8");
}

// OAuth token errors always use status 400, with error and error_description keys.
void tokenErr(httplib::Response& w, const std::string& err, const std::string& desc) {
  w.status = 400;
  w.set_content(encode(Obj{{"error", json(err)}, {"error_description", json(desc)}}),
                "application/json; charset=utf-8");
}

// The JSON metadata a client sends when creating or uploading a file. Only the first parent is
// ever used.
struct MetaMasuk {
  std::string name, mimeType;
  std::vector<std::string> parents;
  std::map<std::string, std::string> appProperties;
  static constexpr auto fields() {
    using M = MetaMasuk;
    return std::tuple{fld("name", &M::name), fld("mimeType", &M::mimeType),
                      fld("parents", &M::parents), fld("appProperties", &M::appProperties)};
  }
};

// One term of the Drive query subset the module sends; false when it is not understood.
struct Saring {
  // An empty string means that field is not filtered on.
  std::string name, mimeType, parent, nameContains;
  bool hanyaTidakDibuang = false;
};

// Reads a single-quoted value starting at i, treating a backslash as escaping the next character.
// On success i points just past the closing quote; an unclosed quote fails.
bool bacaKutip(const std::string& s, size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '\'') return false;
  ++i;
  out.clear();
  while (i < s.size() && s[i] != '\'') {
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    out.push_back(s[i++]);
  }
  if (i >= s.size()) return false;
  ++i;
  return true;
}

// Splits the query on " and " and requires every term to be one of the known forms, consumed in
// full. The offsets 5, 9 and 14 point at each form's opening quote; for example, in "name='x'" the
// quote is at index 5.
bool bacaQuery(const std::string& q, Saring& f) {
  size_t pos = 0;
  // Because the loop runs while pos <= size, an empty query, or one ending in " and ", yields an
  // empty last term, which is refused.
  while (pos <= q.size()) {
    size_t end = q.find(" and ", pos);
    if (end == std::string::npos) end = q.size();
    std::string t = q.substr(pos, end - pos);
    size_t i = 0;
    std::string v;
    if (t == "trashed=false") {
      f.hanyaTidakDibuang = true;
    } else if (t.rfind("name='", 0) == 0) {
      i = 5;
      if (!bacaKutip(t, i, f.name) || i != t.size()) return false;
    } else if (t.rfind("mimeType='", 0) == 0) {
      i = 9;
      if (!bacaKutip(t, i, f.mimeType) || i != t.size()) return false;
    } else if (t.rfind("name contains '", 0) == 0) {
      i = 14;
      if (!bacaKutip(t, i, f.nameContains) || i != t.size()) return false;
    } else if (!t.empty() && t[0] == '\'') {
      // A term starting with a quote must be a parent id followed by exactly " in parents".
      if (!bacaKutip(t, i, f.parent) || t.substr(i) != " in parents") return false;
    } else {
      return false;
    }
    pos = end + 5;
  }
  return true;
}

}  // namespace

GooglePalsu::GooglePalsu() { hidupkan(); }

GooglePalsu::~GooglePalsu() { matikan(); }

// The first start binds any free port and remembers it. A restart after matikan binds the same
// port again, so URLs already handed out stay valid, and it throws if that port is taken.
void GooglePalsu::hidupkan() {
  svr_ = std::make_unique<httplib::Server>();
  rute();
  if (port_ == 0) {
    port_ = svr_->bind_to_any_port("127.0.0.1");
  } else if (!svr_->bind_to_port("127.0.0.1", port_)) {
    throw std::runtime_error("port Google palsu tidak bisa dipakai lagi");
  }
  // Serving runs on its own thread. The wait below returns only once the server is running, so
  // requests can be sent as soon as hidupkan returns.
  t_ = std::thread([this] { svr_->listen_after_bind(); });
  while (!svr_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A second call does nothing, since svr_ is reset once the serving thread has been joined.
void GooglePalsu::matikan() {
  if (!svr_) return;
  svr_->stop();
  if (t_.joinable()) t_.join();
  svr_.reset();
}

std::string GooglePalsu::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Points every Google URL and the client credentials at this server through the environment. Since
// the URLs carry port_, call it only after the server has been started.
void GooglePalsu::pasangEnv() const {
  const std::string b = base();
  setenv("LORVIKA_G_AUTH", (b + "/o/oauth2/v2/auth").c_str(), 1);
  setenv("LORVIKA_G_TOKEN", (b + "/token").c_str(), 1);
  setenv("LORVIKA_G_REVOKE", (b + "/revoke").c_str(), 1);
  setenv("LORVIKA_G_USER", (b + "/v1/userinfo").c_str(), 1);
  setenv("LORVIKA_G_API", (b + "/drive/v3").c_str(), 1);
  setenv("LORVIKA_G_UPLOAD", (b + "/upload/drive/v3").c_str(), 1);
  setenv("LORVIKA_G_CLIENT_ID", kClientId, 1);
  setenv("LORVIKA_G_CLIENT_SECRET", kClientSecret, 1);
  bacaGEndpoint();
}

// Callers hold mu_, because n_ is shared with the numbering of codes, tokens and sessions.
std::string GooglePalsu::idBaru() { return "berkas" + std::to_string(++n_); }

// Fills in a missing id and modifiedTime, then stores the file under its id, replacing any file
// that already has that id.
std::string GooglePalsu::tambahFile(FilePalsu f) {
  std::lock_guard<std::mutex> lk(mu_);
  if (f.id.empty()) f.id = idBaru();
  if (f.modifiedTime.empty()) f.modifiedTime = sekarangRFC();
  files_[f.id] = f;
  return f.id;
}

std::vector<FilePalsu> GooglePalsu::semua() {
  std::lock_guard<std::mutex> lk(mu_);
  std::vector<FilePalsu> out;
  for (auto& [_, f] : files_) out.push_back(f);
  return out;
}

// Backups are the files not in the trash whose name contains "Kost-cadangan-".
std::vector<FilePalsu> GooglePalsu::cadangan() {
  std::vector<FilePalsu> out;
  for (auto& f : semua())
    if (!f.trashed && f.name.find("Kost-cadangan-") != std::string::npos) out.push_back(f);
  return out;
}

// Takes no lock; each caller already holds mu_.
FilePalsu* GooglePalsu::cari(const std::string& id) {
  auto it = files_.find(id);
  return it == files_.end() ? nullptr : &it->second;
}

// Marks the item as trashed rather than removing it, so list queries with trashed=false skip it.
// An unknown id is ignored.
void GooglePalsu::buangFolder(const std::string& id) {
  std::lock_guard<std::mutex> lk(mu_);
  if (auto* f = cari(id)) f->trashed = true;
}

std::vector<std::string> GooglePalsu::dicabut() {
  std::lock_guard<std::mutex> lk(mu_);
  return dicabut_;
}

std::vector<PermintaanPalsu> GooglePalsu::log() {
  std::lock_guard<std::mutex> lk(mu_);
  return log_;
}

// Counts the logged requests with this method whose path starts with awalanPath.
int GooglePalsu::hitung(const std::string& method, const std::string& awalanPath) {
  int n = 0;
  for (const auto& p : log())
    if (p.method == method && p.path.rfind(awalanPath, 0) == 0) ++n;
  return n;
}

void GooglePalsu::hapusLog() {
  std::lock_guard<std::mutex> lk(mu_);
  log_.clear();
}

std::string GooglePalsu::stateTerakhir() {
  std::lock_guard<std::mutex> lk(mu_);
  return stateTerakhir_;
}

// The token must be one handed out by /token. Revoking removes only refresh tokens, so access
// tokens issued earlier stay accepted.
bool GooglePalsu::aksesSah(const httplib::Request& r) {
  std::string a = r.get_header_value("Authorization");
  if (a.rfind("Bearer ", 0) != 0) return false;
  std::string tok = a.substr(7);
  std::lock_guard<std::mutex> lk(mu_);
  for (const auto& t : aksesSah_)
    if (t == tok) return true;
  return false;
}

// Checks run in a fixed order: 401 (by switch or bad token) first, then 403, then the drive5xx
// status if it is nonzero. A true result means an error answer was written and the handler must
// stop.
bool GooglePalsu::tolakDrive(const httplib::Request& r, httplib::Response& w) {
  if (drive401 || !aksesSah(r)) {
    jsonErr(w, 401, "Request had invalid authentication credentials.");
    return true;
  }
  if (drive403) {
    jsonErr(w, 403, "Request had insufficient authentication scopes.", "insufficientPermissions");
    return true;
  }
  if (int s = drive5xx.load()) {
    jsonErr(w, s, "Backend Error");
    return true;
  }
  return false;
}

void GooglePalsu::rute() {
  httplib::Server& s = *svr_;
  // Logs every request before routing, with its parameters joined as k=v&... Returning Unhandled
  // lets the matching route still answer.
  s.set_pre_routing_handler([this](const httplib::Request& r, httplib::Response&) {
    std::string q;
    for (const auto& [k, v] : r.params) q += (q.empty() ? "" : "&") + k + "=" + v;
    std::lock_guard<std::mutex> lk(mu_);
    log_.push_back({r.method, r.path, q, r.get_header_value("Authorization")});
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // The consent screen approves at once (or refuses, by switch) and returns to the redirect.
  s.Get("/o/oauth2/v2/auth", [this](const httplib::Request& r, httplib::Response& w) {
    // The state is recorded before any check, so it can be read back even after a refused request.
    std::string redirect = r.get_param_value("redirect_uri"), state = r.get_param_value("state");
    {
      std::lock_guard<std::mutex> lk(mu_);
      stateTerakhir_ = state;
    }
    // Only the S256 method and the code flow are accepted. Anything else gets a bare 400 with no
    // redirect.
    if (r.get_param_value("code_challenge_method") != "S256" || r.get_param_value("response_type") != "code") {
      w.status = 400;
      return;
    }
    if (tolakIzin) {
      w.set_redirect(redirect + "?error=access_denied&state=" + enk(state));
      return;
    }
    std::string code;
    {
      std::lock_guard<std::mutex> lk(mu_);
      code = "kode-" + std::to_string(++n_);
      // The code remembers its challenge and redirect URI for the exchange. It starts unused so
      // that it can be redeemed once.
      kode_[code] = Kode{r.get_param_value("code_challenge"), redirect,
                         r.get_param_value("client_id"), r.get_param_value("scope"), false};
    }
    w.set_redirect(redirect + "?state=" + enk(state) + "&code=" + enk(code) + "&scope=" +
                   enk(r.get_param_value("scope")));
  });

  s.Post("/token", [this](const httplib::Request& r, httplib::Response& w) {
    auto f = bacaForm(r.body);
    // The client credentials are checked before the grant type, so a wrong client always gets
    // invalid_client.
    if (f["client_id"] != kClientId || f["client_secret"] != kClientSecret)
      return tokenErr(w, "invalid_client", "The OAuth client was not found.");
    Obj jawab{{"token_type", json(std::string("Bearer"))}};
    std::string akses;
    {
      std::lock_guard<std::mutex> lk(mu_);
      // An access-token number is taken on every request that passes the client check, including
      // ones refused later, so numbers can skip.
      akses = "akses-" + std::to_string(++n_);
    }
    if (f["grant_type"] == "authorization_code") {
      std::lock_guard<std::mutex> lk(mu_);
      auto it = kode_.find(f["code"]);
      // The checks run in order: the code must be known and unused, the redirect URI must equal
      // the one given at the consent screen, and the verifier must hash to the stored challenge.
      if (it == kode_.end() || it->second.dipakai) return tokenErr(w, "invalid_grant", "Malformed auth code.");
      if (it->second.redirect != f["redirect_uri"]) return tokenErr(w, "redirect_uri_mismatch", "Bad Request");
      if (s256(f["code_verifier"]) != it->second.challenge)
        return tokenErr(w, "invalid_grant", "Invalid code verifier.");
      // The code is marked used only after every check passes, so a failed exchange leaves it
      // redeemable.
      it->second.dipakai = true;
      std::string segar = "segar-" + std::to_string(++n_);
      // The refresh token is registered even when tanpaRefresh keeps it out of the answer.
      refreshSah_.push_back(segar);
      aksesSah_.push_back(akses);
      if (!tanpaRefresh) jawab["refresh_token"] = json(segar);
      // The granted scope begins with the Drive file scope unless tanpaDrive is set, in which case
      // only openid and the email scope remain.
      jawab["scope"] = json(std::string(tanpaDrive ? "" : std::string(kScopeDrive) + " ") +
                            "openid https://www.googleapis.com/auth/userinfo.email");
      jawab["access_token"] = json(akses);
      jawab["expires_in"] = json(int64_t(3599));
    } else if (f["grant_type"] == "refresh_token") {
      std::lock_guard<std::mutex> lk(mu_);
      bool sah = false;
      for (const auto& t : refreshSah_) sah = sah || t == f["refresh_token"];
      // grantDicabut refuses every refresh, whether or not the token is known.
      if (grantDicabut || !sah) return tokenErr(w, "invalid_grant", "Token has been expired or revoked.");
      // refresh_ counts successful refreshes only.
      ++refresh_;
      aksesSah_.push_back(akses);
      jawab["access_token"] = json(akses);
      if (!tokenTanpaExpiry) jawab["expires_in"] = json(int64_t(3599));
    } else {
      return tokenErr(w, "unsupported_grant_type", "Invalid grant_type.");
    }
    w.set_content(encode(jawab), "application/json; charset=utf-8");
  });

  s.Post("/revoke", [this](const httplib::Request& r, httplib::Response& w) {
    auto f = bacaForm(r.body);
    std::lock_guard<std::mutex> lk(mu_);
    // Each revoked token is recorded and removed from the refresh list, so a later refresh with it
    // fails. The answer is always {}.
    dicabut_.push_back(f["token"]);
    std::erase(refreshSah_, f["token"]);
    w.set_content("{}", "application/json");
  });

  // Accepts any valid access token and returns one fixed account. The Drive switches do not apply
  // here.
  s.Get("/v1/userinfo", [this](const httplib::Request& r, httplib::Response& w) {
    if (!aksesSah(r)) return jsonErr(w, 401, "Invalid Credentials");
    w.set_content(R"({"sub":"1077","email":"pemilik@contoh.id","email_verified":true})", "application/json");
  });

  s.Get("/drive/v3/files", [this](const httplib::Request& r, httplib::Response& w) {
    if (tolakDrive(r, w)) return;
    Saring f;
    if (!bacaQuery(r.get_param_value("q"), f)) return jsonErr(w, 400, "Invalid Value");
    // pageSize defaults to 100, and the loop stops once that many files have matched.
    size_t batas = static_cast<size_t>(std::stoi(r.get_param_value("pageSize").empty() ? "100" : r.get_param_value("pageSize")));
    std::vector<Json> out;
    std::lock_guard<std::mutex> lk(mu_);
    for (const auto& [id, x] : files_) {
      if (out.size() >= batas) break;
      if (f.hanyaTidakDibuang && x.trashed) continue;
      if (!f.name.empty() && x.name != f.name) continue;
      if (!f.mimeType.empty() && x.mimeType != f.mimeType) continue;
      if (!f.parent.empty() && x.parent != f.parent) continue;
      if (!f.nameContains.empty() && x.name.find(f.nameContains) == std::string::npos) continue;
      Obj o{{"id", json(x.id)}, {"name", json(x.name)}, {"modifiedTime", json(x.modifiedTime)}};
      if (!x.appProperties.empty()) o["appProperties"] = json(x.appProperties);
      // Folders get no size. For other files, size is the content length as a decimal string.
      if (x.mimeType != "application/vnd.google-apps.folder") o["size"] = json(std::to_string(x.isi.size()));
      out.push_back(json(o));
    }
    w.set_content(encode(Obj{{"files", json(out)}}), "application/json; charset=UTF-8");
  });

  s.Get(R"(/drive/v3/files/([^/]+))", [this](const httplib::Request& r, httplib::Response& w) {
    if (tolakDrive(r, w)) return;
    std::string id = r.matches[1];
    std::lock_guard<std::mutex> lk(mu_);
    FilePalsu* f = cari(id);
    if (!f) return jsonErr(w, 404, "File not found: " + id + ".");
    // alt=media returns the content; without it, only id and trashed are returned.
    if (r.get_param_value("alt") == "media") {
      auto isi = std::make_shared<std::string>(f->isi);
      if (!unduhPotong) return w.set_content(*isi, "application/zip");
      // With unduhPotong set, the answer announces the full length, but the provider writes half
      // the bytes and then returns false, so the client receives a cut-off download.
      w.set_content_provider(isi->size(), "application/zip",
                             [isi](size_t off, size_t, httplib::DataSink& sink) {
                               if (off == 0) sink.write(isi->data(), isi->size() / 2);
                               return false;  // the connection drops half-way
                             });
      return;
    }
    w.set_content(encode(Obj{{"id", json(f->id)}, {"trashed", json(f->trashed)}}), "application/json");
  });

  s.Post("/drive/v3/files", [this](const httplib::Request& r, httplib::Response& w) {
    if (tolakDrive(r, w)) return;
    MetaMasuk m;
    if (decode(r.body, m) || m.name.empty()) return jsonErr(w, 400, "Bad metadata");
    // A created file takes its first parent, if there is one, and has no content yet.
    FilePalsu f{"", m.name, m.mimeType, m.parents.empty() ? "" : m.parents[0], "", m.appProperties, "", false};
    std::string id = tambahFile(f);
    w.set_content(encode(Obj{{"id", json(id)}}), "application/json");
  });

  s.Delete(R"(/drive/v3/files/([^/]+))", [this](const httplib::Request& r, httplib::Response& w) {
    if (tolakDrive(r, w)) return;
    std::lock_guard<std::mutex> lk(mu_);
    // Deletion removes the file outright, unlike buangFolder. An unknown id gets 404.
    if (!files_.erase(r.matches[1])) return jsonErr(w, 404, "File not found.");
    w.status = 204;
  });

  // Starts a resumable upload for a new file (empty id) or an existing one, after checking the
  // upload type, the declared zip content type and the JSON metadata. The session remembers the
  // target id, the metadata and the declared length, and its URL is returned in Location.
  auto mulaiUpload = [this](const httplib::Request& r, httplib::Response& w, const std::string& id) {
    if (tolakDrive(r, w)) return;
    if (r.get_param_value("uploadType") != "resumable") return jsonErr(w, 400, "uploadType");
    if (r.get_header_value("X-Upload-Content-Type") != "application/zip") return jsonErr(w, 400, "type");
    if (r.get_header_value("Content-Type").rfind("application/json", 0) != 0) return jsonErr(w, 400, "ctype");
    MetaMasuk m;
    if (decode(r.body, m)) return jsonErr(w, 400, "Bad metadata");
    std::lock_guard<std::mutex> lk(mu_);
    if (!id.empty() && !cari(id)) return jsonErr(w, 404, "File not found.");
    std::string sesi = "sesi-" + std::to_string(++n_);
    sesiUpload_[sesi] = id;
    metaUpload_[sesi] = FilePalsu{"", m.name, m.mimeType, m.parents.empty() ? "" : m.parents[0], "",
                                  m.appProperties, "", false};
    panjangUpload_[sesi] = std::stol(r.get_header_value("X-Upload-Content-Length"));
    w.set_header("Location", base() + "/upload/sesi/" + sesi);
    w.status = 200;
  };
  s.Post("/upload/drive/v3/files", [mulaiUpload](const httplib::Request& r, httplib::Response& w) {
    mulaiUpload(r, w, "");
  });
  s.Patch(R"(/upload/drive/v3/files/([^/]+))", [mulaiUpload](const httplib::Request& r, httplib::Response& w) {
    mulaiUpload(r, w, r.matches[1]);
  });

  // The session URL requires no token; only the drive5xx switch is checked.
  s.Put(R"(/upload/sesi/([^/]+))", [this](const httplib::Request& r, httplib::Response& w) {
    if (int st = drive5xx.load()) return jsonErr(w, st, "Backend Error");
    std::lock_guard<std::mutex> lk(mu_);
    std::string sesi = r.matches[1];
    auto it = sesiUpload_.find(sesi);
    if (it == sesiUpload_.end()) return jsonErr(w, 404, "No such upload session");
    // The body must be zip and exactly as long as the length declared when the session started.
    if (r.get_header_value("Content-Type") != "application/zip" ||
        static_cast<long>(r.body.size()) != panjangUpload_[sesi])
      return jsonErr(w, 400, "Upload does not match its session");
    FilePalsu m = metaUpload_[sesi];
    std::string id = it->second;
    if (id.empty()) {
      id = idBaru();
      m.id = id;
      m.isi = r.body;
      m.modifiedTime = sekarangRFC();
      files_[id] = m;
    } else {
      // Updating an existing file replaces its content and merges appProperties key by key. Its
      // name, type and parent stay as they were.
      FilePalsu& f = files_[id];
      f.isi = r.body;
      for (const auto& [k, v] : m.appProperties) f.appProperties[k] = v;
      f.modifiedTime = sekarangRFC();
    }
    // A session can be finished only once; a second PUT to it gets 404.
    sesiUpload_.erase(it);
    w.set_content(encode(Obj{{"id", json(id)}}), "application/json");
  });
}

}  // namespace lorvika::uji
