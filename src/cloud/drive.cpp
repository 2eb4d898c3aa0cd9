// The Drive client: one authorised JSON call with uniform error handling, the file search, the
// backup folder and the resumable upload. No retries here: the worker repeats whole cycles.
#include <cctype>

#include "cloud/endpoint.h"
#include "cloud/gdrive.h"
#include "cloud/http.h"
#include "store/teks.h"

namespace lorvika {

namespace {

// Reads like a "%d" scan: leading white space skipped, stops at the first character that cannot
// continue the number; 0 when there is no number or it does not fit in 64 bits.
int64_t bacaAngka(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int64_t v = 0;
  bool ada = false;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    ada = true;
    if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, neg ? -(s[i] - '0') : s[i] - '0', &v))
      return 0;
  }
  return ada ? v : 0;
}

struct GoogleErr {
  struct Isi {
    std::string message;
    static constexpr auto fields() { return std::tuple{fld("message", &Isi::message)}; }
  } error;
  static constexpr auto fields() { return std::tuple{fld("error", &GoogleErr::error)}; }
};

bool kurangIzin(const std::string& body) { return lower(body).find("insufficient") != std::string::npos; }

struct DaftarFile {
  std::vector<gFile> files;
  static constexpr auto fields() { return std::tuple{fld("files", &DaftarFile::files)}; }
};

struct InfoFolder {
  std::string id;
  bool trashed = false;
  static constexpr auto fields() {
    return std::tuple{fld("id", &InfoFolder::id), fld("trashed", &InfoFolder::trashed)};
  }
};

}  // namespace

std::string gFile::prop(const std::string& k) const {
  auto it = AppProperties.find(k);
  return it == AppProperties.end() ? "" : it->second;
}
int64_t gFile::rev() const { return bacaAngka(prop("rev")); }
int64_t gFile::n() const { return bacaAngka(prop("n")); }
std::string gFile::kunci() const {
  return prop("id") + ":" + prop("inst") + ":" + prop("rev") + ":" + prop("diubah");
}
std::string gFile::waktu() const {
  std::string d = prop("diubah");
  return d.empty() ? ModifiedTime : d;
}

std::string ringkasErr(const std::string& body) {
  GoogleErr g;
  if (!decode(body, g) && !g.error.message.empty()) return g.error.message;
  std::string t = trim(body);
  if (t.size() > 200) t.resize(200);
  return t;
}

std::string qEsc(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\'') out += "\\'";
    else out.push_back(c);
  }
  return out;
}

std::string qFolder() {
  return "name='" + qEsc(kNamaFolder) +
         "' and mimeType='application/vnd.google-apps.folder' and trashed=false";
}

std::string qCadangan(const std::string& folderId) {
  // The folder id comes from Drive itself and goes in unescaped.
  return "'" + folderId + "' in parents and name contains '" + kAwalanArsip + "' and trashed=false";
}

Err gDrive::api(const std::string& method, const std::string& url, const Json* body, std::string* out) {
  std::string tok;
  if (auto e = token(tok)) return e;
  MintaHTTP m;
  m.method = method;
  m.url = url;
  m.header = {"Authorization: Bearer " + tok};
  if (body) {
    m.header.push_back("Content-Type: application/json; charset=UTF-8");
    m.body = &body->raw;
  }
  JawabHTTP j;
  if (auto e = kirimHTTP(m, j)) return e;
  if (j.status == 401) {
    // The cached token is no longer good; the next call refreshes it.
    std::lock_guard<std::mutex> lk(mu);
    access.clear();
    accessExp = 0;
    return errAksesDicabut;
  }
  if (j.status == 403 && kurangIzin(j.body)) return errIzinDrive;
  if (j.status < 300) {
    if (out) *out = std::move(j.body);
    return std::nullopt;
  }
  return gagal(strf("Google Drive HTTP %ld: %s", j.status, ringkasErr(j.body).c_str()));
}

Err gDrive::cari(const std::string& q, std::vector<gFile>& out) {
  // One page of 200: more backups than that never collect in the folder (30 per group).
  std::string url = gEndpoint().api + "/files?" +
                    formEnc({{"fields", "files(id,name,modifiedTime,size,appProperties)"},
                             {"pageSize", "200"},
                             {"q", q},
                             {"spaces", "drive"}});
  DaftarFile d;
  if (auto e = api("GET", url, nullptr, d)) return e;
  out = std::move(d.files);
  return std::nullopt;
}

Err gDrive::folder(std::string& id) {
  // Held across the lookup, so a first backup and a history list opened at the same moment
  // cannot both create a folder. Nothing else waits on this lock.
  std::lock_guard<std::mutex> satu(folderMu);
  std::string cache;
  {
    std::lock_guard<std::mutex> lk(mu);
    cache = cfg.FolderID;
  }
  if (!cache.empty()) {
    InfoFolder f;
    Err e = api("GET", gEndpoint().api + "/files/" + cache + "?fields=id,trashed", nullptr, f);
    if (!e && !f.trashed) {
      id = cache;
      return std::nullopt;
    }
    if (samaErr(e, errAksesDicabut) || samaErr(e, errIzinDrive)) return e;
  }
  std::vector<gFile> ada;
  if (auto e = cari(qFolder(), ada)) return e;
  std::string baru;
  if (!ada.empty()) {
    baru = ada.front().ID;
  } else {
    Json meta = json(Obj{{"mimeType", json(std::string("application/vnd.google-apps.folder"))},
                         {"name", json(std::string(kNamaFolder))}});
    InfoFolder f;
    if (auto e = api("POST", gEndpoint().api + "/files?fields=id", &meta, f)) return e;
    baru = f.id;
  }
  {
    std::lock_guard<std::mutex> lk(mu);
    cfg.FolderID = baru;
    simpan();
  }
  id = baru;
  return std::nullopt;
}

Err gDrive::upload(const std::string& fileId, const std::string& nama, const std::string& parent,
                   const std::map<std::string, std::string>& props, const std::string& isi) {
  std::string tok;
  if (auto e = token(tok)) return e;
  Obj meta{{"appProperties", json(props)}};
  if (fileId.empty()) {
    meta["name"] = json(nama);
    meta["parents"] = json(std::vector<std::string>{parent});
    meta["mimeType"] = json(std::string("application/zip"));
  }
  std::string body = encode(meta);
  MintaHTTP m;
  m.method = fileId.empty() ? "POST" : "PATCH";
  m.url = gEndpoint().upload + "/files" + (fileId.empty() ? "" : "/" + fileId) +
          "?uploadType=resumable&fields=id";
  m.header = {"Authorization: Bearer " + tok, "Content-Type: application/json; charset=UTF-8",
              "X-Upload-Content-Type: application/zip",
              "X-Upload-Content-Length: " + std::to_string(isi.size())};
  m.body = &body;
  JawabHTTP j;
  if (auto e = kirimHTTP(m, j)) return e;
  if (j.status == 401) return errAksesDicabut;
  if (j.status == 403 && kurangIzin(j.body)) return errIzinDrive;
  if (j.status >= 300 || j.location.empty())
    return gagal(strf("gagal memulai upload (HTTP %ld): %s", j.status, ringkasErr(j.body).c_str()));

  // The session address is itself the credential of the upload: no Authorization header.
  MintaHTTP put;
  put.method = "PUT";
  put.url = j.location;
  put.header = {"Content-Type: application/zip"};
  put.body = &isi;
  JawabHTTP k;
  if (auto e = kirimHTTP(put, k)) return e;
  if (k.status < 300) return std::nullopt;
  return gagal(strf("upload gagal (HTTP %ld): %s", k.status, ringkasErr(k.body).c_str()));
}

}  // namespace lorvika
