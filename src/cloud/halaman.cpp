/*
 * Builds the short HTML pages of the Google login. kepala supplies the shared head and inline
 * style, and tulisHTML sends each page with status 200 and no-store caching. catatan adds an
 * Android hint only when LORVIKA_ANDROID is set to a non-empty value. halamanInfo and
 * halamanSukses escape the title, the email and the return address, while halamanInfo inserts its
 * message as given.
 */
#include "cloud/halaman.h"

#include <cstdlib>

#include "store/codec.h"

namespace lorvika {

namespace {

bool diAndroid() {
  const char* v = std::getenv("LORVIKA_ANDROID");
  // A variable set to an empty value counts as not Android.
  return v && *v;
}

constexpr const char* kCatatanAndroid =
    "Kalau tidak kembali otomatis, tekan tombol ✕ di pojok kiri atas atau tombol kembali di HP.";

std::string kepala(const std::string& judul) {
  return "<!DOCTYPE html>\n<html lang=\"id\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + escHTML(judul) + "</title>"
         "<style>body{font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;"
         "font-size:15px;line-height:1.5;max-width:640px;margin:40px auto;padding:0 16px;"
         "color:#222}h2{margin-bottom:8px}.ok{color:#1e8e3e}.catatan{color:#777;font-size:13px}"
         ".tombol{display:inline-block;padding:10px 18px;border-radius:6px;background:#1a73e8;"
         "color:#fff;text-decoration:none}</style></head><body>";
}

std::string catatan() {
  return diAndroid() ? std::string("<p class=\"catatan\">") + kCatatanAndroid + "</p>" : "";
}

void tulisHTML(httplib::Response& w, std::string isi) {
  w.status = 200;
  // no-store keeps the browser from reusing a page produced for one login.
  w.set_header("Cache-Control", "no-store");
  w.set_content(std::move(isi), "text/html; charset=utf-8");
}

}  // namespace

// Every escaped value below goes into element text or a double-quoted attribute, so the single
// quote is left as it is.
std::string escHTML(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string kembaliURL(int port) {
  // The Android address ignores port.
  if (diAndroid()) return "intent://buka#Intent;scheme=lorvika;package=org.lorvika.hp;end";
  return "http://localhost:" + std::to_string(port) + "/";
}

void halamanInfo(httplib::Response& w, int port, const std::string& judul, const std::string& pesan) {
  // pesan is inserted unescaped, so a caller must escape any text that came from outside.
  tulisHTML(w, kepala(judul) + "<h2>" + escHTML(judul) + "</h2><p>" + pesan +
                   "</p><p><a href=\"" + escHTML(kembaliURL(port)) + "\">Kembali ke aplikasi</a></p>" +
                   catatan() + "</body></html>\n");
}

void halamanSukses(httplib::Response& w, int port, const std::string& email) {
  std::string url = kembaliURL(port);
  std::string js;  // a JSON string literal is a safe script literal: <, > and & are escaped
  tulisTeks(js, url);
  tulisHTML(w, kepala("Terhubung") + "<h2 class=\"ok\">✓ Google Drive terhubung</h2><p><b>" +
                   escHTML(email) +
                   "</b></p><p>Cadangan pertama sedang dikirim. Kembali ke aplikasi…</p>"
                   "<p><a class=\"tombol\" href=\"" + escHTML(url) + "\">Kembali ke aplikasi</a></p>" +
                   catatan() + "<script>setTimeout(function(){location.href=" + js +
                   "},1500);</script></body></html>\n");
}

}  // namespace lorvika
