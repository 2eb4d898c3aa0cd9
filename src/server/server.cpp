#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>

#include "platform/platform.h"
#include "server/app.h"
#include "server/layanan.h"
#include "server/web_files.h"

namespace lorvika {

namespace {

std::string tipeKonten(std::string_view nama) {
  auto akhir = [&](std::string_view ext) {
    return nama.size() >= ext.size() && nama.substr(nama.size() - ext.size()) == ext;
  };
  if (akhir(".html")) return "text/html; charset=utf-8";
  if (akhir(".js")) return "text/javascript; charset=utf-8";
  if (akhir(".css")) return "text/css; charset=utf-8";
  if (akhir(".svg")) return "image/svg+xml";
  if (akhir(".png")) return "image/png";
  if (akhir(".json")) return "application/json";
  return "application/octet-stream";
}

// FNV-1a of the content: the ETag of an embedded file, stable for one build.
std::string etag(std::string_view isi) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : isi) h = (h ^ c) * 1099511628211ull;
  char buf[24];
  std::snprintf(buf, sizeof buf, "\"%016llx\"", static_cast<unsigned long long>(h));
  return buf;
}

struct FileSiap {
  std::string_view isi;
  std::string tipe;
  std::string etag;
};

const std::map<std::string, FileSiap, std::less<>>& fileWeb() {
  static const auto m = [] {
    std::map<std::string, FileSiap, std::less<>> out;
    for (size_t i = 0; i < kJumlahFileWeb; ++i)
      out[std::string(kFileWeb[i].nama)] =
          FileSiap{kFileWeb[i].isi, tipeKonten(kFileWeb[i].nama), etag(kFileWeb[i].isi)};
    return out;
  }();
  return m;
}

bool cocokETag(const std::string& kondisi, const std::string& tag) {
  if (kondisi.empty()) return false;
  if (kondisi == "*") return true;
  return kondisi.find(tag) != std::string::npos;
}

void layaniStatis(const httplib::Request& req, httplib::Response& res) {
  res.set_header("Cache-Control", "no-cache");
  std::string nama = req.path == "/" ? "index.html" : req.path.substr(1);
  const auto& files = fileWeb();
  auto it = files.find(nama);
  if (it == files.end()) {
    res.status = 404;
    res.set_content("404 page not found\n", "text/plain; charset=utf-8");
    return;
  }
  res.set_header("ETag", it->second.etag);
  if (cocokETag(req.get_header_value("If-None-Match"), it->second.etag)) {
    res.status = 304;
    return;
  }
  res.status = 200;
  // Streamed straight from the embedded bytes: no copy per request, and no compression of the
  // spreadsheet library on every page load.
  std::string_view isi = it->second.isi;
  res.set_content_provider(isi.size(), it->second.tipe,
                           [isi](size_t offset, size_t length, httplib::DataSink& sink) {
                             return sink.write(isi.data() + offset, length);
                           });
}

// Routes by path; the longest matching pattern wins.
void rute(App& app, const httplib::Request& req, httplib::Response& res,
          const httplib::ContentReader* reader) {
  const std::string& p = req.path;
  auto awal = [&](std::string_view pre) { return p.compare(0, pre.size(), pre) == 0; };
  if (awal("/api/gdrive/")) return layaniGDrive(app, req, res, reader);
  if (p == "/api/notif-hp") return layaniNotifHP(app, req, res);
  if (awal("/api/")) {
    if (p == "/api/backup") return layaniBackup(app, req, res);
    return dispatch(app, req, res, reader);
  }
  if (p == "/oauth/google") return layaniOAuth(app, req, res);
  if (awal("/img/")) return layaniImg(app, req, res);
  layaniStatis(req, res);
}

}  // namespace

void pasangServer(httplib::Server& svr, App& app) {
  svr.new_task_queue = [] { return new httplib::ThreadPool(32); };
  // Idle keep-alive connections of polling browsers must not hold the pool for long.
  svr.set_keep_alive_max_count(100);
  svr.set_keep_alive_timeout(5);
  svr.set_read_timeout(20, 0);
  svr.set_payload_max_length((std::numeric_limits<size_t>::max)());  // the dispatcher limits
  // An answer goes out in several writes; a short last segment held back until the client's
  // delayed acknowledgement arrives would add tens of milliseconds to it.
  svr.set_tcp_nodelay(true);
  // The library's default also sets SO_REUSEPORT, which would let a second copy of the program
  // share a busy port instead of moving on to the next one.
  svr.set_socket_options([](socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
  });

  auto biasa = [&app](const httplib::Request& req, httplib::Response& res) {
    rute(app, req, res, nullptr);
  };
  auto denganBody = [&app](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) { rute(app, req, res, &reader); };
  svr.Get(".*", biasa);
  svr.Post(".*", denganBody);
  svr.Put(".*", denganBody);
  svr.Patch(".*", denganBody);
  svr.Delete(".*", denganBody);
  svr.Options(".*", biasa);

  // Fault guard: an unexpected fault answers 500 and the server keeps serving.
  svr.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                               std::exception_ptr ep) {
    std::string what = "kesalahan tidak dikenal";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::cout << "kesalahan: " << what << std::endl;
    res.status = 500;
    res.set_content("{\"error\":\"Terjadi kesalahan di server\"}\n", "text/plain; charset=utf-8");
  });
}

int bukaPort(httplib::Server& svr, int port, std::string& err) {
  for (int p = port; p < port + 20; ++p) {
    if (svr.bind_to_port("0.0.0.0", p)) return p;
    err = "listen tcp :" + std::to_string(p) + ": " + std::strerror(errno);
  }
  return -1;
}

std::vector<std::string> saringAlamat(const std::vector<platform::Antarmuka>& semua, int port) {
  std::vector<std::string> out;
  for (const auto& a : semua) {
    if (!a.up || a.loopback) continue;
    std::string n = a.nama;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    bool virt = false;
    for (const char* bad : {"vmware", "virtualbox", "vethernet", "docker"})
      if (n.find(bad) != std::string::npos) virt = true;
    if (virt) continue;
    for (const auto& ip : a.ipv4) {
      if (ip.compare(0, 8, "169.254.") == 0) continue;
      out.push_back("http://" + ip + ":" + std::to_string(port));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> alamatLAN(int port) { return saringAlamat(platform::daftarAntarmuka(), port); }

}  // namespace lorvika
