#include "server/gambar.h"

#include <openssl/evp.h>

#include <chrono>
#include <filesystem>

#include "billing/tanggal.h"
#include "platform/platform.h"
#include "server/app.h"
#include "server/layanan.h"

namespace lorvika {

namespace {

namespace fs = std::filesystem;

bool base64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// Standard base64 with its trailing = signs, read strictly: whole quads, only the alphabet, at
// most two = and only at the end.
bool bacaBase64(std::string_view s, std::string& out) {
  if (s.size() % 4 != 0) return false;
  size_t pad = 0;
  while (pad < 2 && pad < s.size() && s[s.size() - 1 - pad] == '=') ++pad;
  for (size_t i = 0; i + pad < s.size(); ++i)
    if (!base64Char(s[i])) return false;
  out.resize(s.size() / 4 * 3);
  if (s.empty()) return true;
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  if (n < 0 || static_cast<size_t>(n) != out.size()) return false;
  out.resize(out.size() - pad);  // DecodeBlock writes the padding as zero bytes
  return true;
}

const char* const kHari[7] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};  // from 1970-01-01
const char* const kBulan[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An HTTP date (IMF-fixdate, always GMT) of a Unix time in seconds.
std::string httpDate(int64_t detik) {
  int64_t hari = detik / 86400, sisa = detik % 86400;
  if (sisa < 0) sisa += 86400, --hari;
  Tgl t = dariHariCivil(hari);
  int64_t wd = hari % 7;
  if (wd < 0) wd += 7;
  return strf("%s, %02d %s %04d %02d:%02d:%02d GMT", kHari[wd], t.d, kBulan[t.m - 1], t.y,
              static_cast<int>(sisa / 3600), static_cast<int>(sisa / 60 % 60),
              static_cast<int>(sisa % 60));
}

}  // namespace

bool adaFile(const Store& s, const std::string& nama) {
  std::error_code ec;
  return fs::is_regular_file(s.path(nama), ec);
}

Err uraiGambar(std::string_view teks, Gambar& out) {
  out = Gambar{};
  if (teks.empty()) return std::nullopt;
  if (teks == "-") {
    out.aksi = Gambar::Aksi::hapus;
    return std::nullopt;
  }
  size_t koma = teks.find(',');
  if (koma == std::string_view::npos) return gagal("Gambar tidak valid");
  std::string_view b64 = teks.substr(koma + 1);
  // Checked before decoding too, so an oversized text is never decoded: 4 characters give 3 bytes.
  if (b64.size() / 4 * 3 > kGambarMaks + 2 || !bacaBase64(b64, out.isi) || out.isi.size() > kGambarMaks)
    return gagal("Gambar tidak valid atau terlalu besar");
  out.aksi = Gambar::Aksi::ganti;
  return std::nullopt;
}

Err pasangGambar(const Store& s, const std::string& nama, const Gambar& g) {
  switch (g.aksi) {
    case Gambar::Aksi::tetap:
      return std::nullopt;
    case Gambar::Aksi::hapus:
      platform::hapusFile(s.path(nama));
      return std::nullopt;
    case Gambar::Aksi::ganti:
      return platform::tulisAwet(s.path(nama), g.isi, 0644);
  }
  return std::nullopt;
}

Err simpanGambar(const Store& s, const std::string& nama, std::string_view teks) {
  Gambar g;
  if (auto e = uraiGambar(teks, g)) return e;
  return pasangGambar(s, nama, g);
}

void layaniImg(App& app, const httplib::Request& req, httplib::Response& res) {
  // Only these two names are served; the request picks one of them, never a path.
  const char* nama = nullptr;
  const char* tipe = nullptr;
  if (req.path == "/img/logo") nama = kFileLogo, tipe = "image/png";
  if (req.path == "/img/foto") nama = kFileFoto, tipe = "image/jpeg";
  auto tidakAda = [&] {
    res.status = 404;
    res.set_content("404 page not found\n", "text/plain; charset=utf-8");
  };
  if (!nama) return tidakAda();
  // The folder is fixed for the life of the store; the files are read without the store lock.
  const std::string path = app.s->path(nama);
  std::error_code ec;
  auto waktu = fs::last_write_time(path, ec);
  if (ec) return tidakAda();
  const int64_t detik = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::file_clock::to_sys(waktu).time_since_epoch())
                            .count();
  const std::string diubah = httpDate(detik);
  res.set_header("Cache-Control", "max-age=86400");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Last-Modified", diubah);
  // Browsers send back the Last-Modified text unchanged; any other date is simply answered in full.
  if (req.get_header_value("If-Modified-Since") == diubah) {
    res.status = 304;
    return;
  }
  std::string isi;
  bool hilang = false;
  if (auto e = platform::bacaFile(path, isi, &hilang)) {
    if (hilang) return tidakAda();
    res.status = 500;
    res.set_content("500 internal server error\n", "text/plain; charset=utf-8");
    return;
  }
  res.status = 200;
  res.set_content(std::move(isi), tipe);
}

}  // namespace lorvika
