/*
 * Runs one libcurl easy request per call. kirimHTTP builds the header list, points the body and
 * header callbacks at the JawabHTTP being filled, and frees the handle before returning. tulisBody
 * keeps at most maks body bytes through a Terima record, and tulisHeader keeps the last Location
 * value. escQuery and escPath supply form and path percent-encoding. Global curl setup runs once
 * per process.
 */
#include "cloud/http.h"

#include <curl/curl.h>

#include <cctype>
#include <cstring>
#include <mutex>

namespace lorvika {

namespace {

struct Terima {
  JawabHTTP* j;
  size_t maks;
  bool penuh = false;  // the body reached maks and the rest was left unread
};

size_t tulisBody(char* p, size_t size, size_t n, void* user) {
  auto* t = static_cast<Terima*>(user);
  size_t len = size * n;
  // The body never grows beyond maks, so this subtraction cannot wrap.
  size_t sisa = t->maks - t->j->body.size();
  if (len > sisa) {
    t->j->body.append(p, sisa);
    t->penuh = true;
    // curl turns a return of 0 into CURLE_WRITE_ERROR, which kirimHTTP accepts only when penuh is
    // set.
    return 0;  // ends the transfer; what was kept is the answer
  }
  t->j->body.append(p, len);
  return len;
}

size_t tulisHeader(char* p, size_t size, size_t n, void* user) {
  auto* j = static_cast<JawabHTTP*>(user);
  size_t len = size * n;
  std::string_view h(p, len);
  // A redirect-free exchange has one header block, but a "100 Continue" may precede it.
  if (h.rfind("HTTP/", 0) == 0) j->location.clear();
  size_t colon = h.find(':');
  if (colon != std::string_view::npos) {
    std::string nama(h.substr(0, colon));
    for (auto& c : nama) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Header names are compared in lower case, so "Location" and "location" both match.
    if (nama == "location") {
      std::string_view v = h.substr(colon + 1);
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.remove_suffix(1);
      j->location.assign(v);
    }
  }
  return len;
}

bool tidakPerluEsc(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
}

void escByte(std::string& out, unsigned char c) {
  static const char* hx = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(hx[c >> 4]);
  out.push_back(hx[c & 15]);
}

std::string escQuery(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (tidakPerluEsc(c)) out.push_back(static_cast<char>(c));
    else if (c == ' ') out.push_back('+');
    else escByte(out, c);
  }
  return out;
}

}  // namespace

Err kirimForm(const std::string& url, const std::map<std::string, std::string>& f, JawabHTTP& j) {
  std::string isi = formEnc(f);
  MintaHTTP m;
  m.method = "POST";
  m.url = url;
  m.header = {"Content-Type: application/x-www-form-urlencoded"};
  m.body = &isi;
  return kirimHTTP(m, j);
}

std::string formEnc(const std::map<std::string, std::string>& f) {
  std::string out;
  for (const auto& [k, v] : f) {
    if (!out.empty()) out.push_back('&');
    out += escQuery(k);
    out.push_back('=');
    out += escQuery(v);
  }
  return out;
}

std::string escPath(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (tidakPerluEsc(c)) out.push_back(static_cast<char>(c));
    else escByte(out, c);
  }
  return out;
}

Err kirimHTTP(const MintaHTTP& m, JawabHTTP& j) {
  static std::once_flag sekali;
  std::call_once(sekali, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Resets j so that nothing from a previous request stays in it.
  j = JawabHTTP{};
  CURL* c = curl_easy_init();
  if (!c) return gagal("tidak bisa terhubung ke Google (cek internet): curl tidak tersedia");
  char errbuf[CURL_ERROR_SIZE] = {};
  Terima t{&j, m.maks};
  curl_slist* hdr = nullptr;
  for (const auto& h : m.header) hdr = curl_slist_append(hdr, h.c_str());
  // Large bodies would otherwise wait for a "100 Continue" first.
  hdr = curl_slist_append(hdr, "Expect:");

  curl_easy_setopt(c, CURLOPT_URL, m.url.c_str());
  // Stops libcurl from using signals for its timeouts, which matters when requests run on several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, kBatasHTTP);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, hdr);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, tulisBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, tulisHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &j);
  if (m.body) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m.body->size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, m.body->data());
  }
  // GET and POST follow from whether a body is set. Any other method is sent by name.
  if (m.method != "GET" && m.method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, m.method.c_str());

  CURLcode rc = curl_easy_perform(c);
  // The status is read even after a failure, and it stays 0 when no answer arrived.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &j.status);
  curl_slist_free_all(hdr);
  curl_easy_cleanup(c);
  // Success is a finished transfer or a transfer stopped by tulisBody at maks.
  if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && t.penuh)) return std::nullopt;
  std::string sebab = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  return gagal("tidak bisa terhubung ke Google (cek internet): " + sebab);
}

}  // namespace lorvika
