// Benchmarks on the large-kost document. Every cost is printed next to its physical floor,
// measured in the same run on the same bytes, so the figures read as ratios that hold on any
// machine: encode/decode against a plain copy of the bytes, a full save against writing the same
// bytes durably, the per-POST snapshot against one encode.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "besar.h"
#include "billing/hitung.h"
#include "server/app.h"
#include "server/sesi.h"
#include "platform/platform.h"
#include "store/codec.h"
#include "store/store.h"

using namespace lorvika;
using Jam = std::chrono::steady_clock;

namespace {

double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Median of n runs, in milliseconds: CPU time of this thread for work that only computes (so other
// load on the machine does not skew it), wall time for work that waits on the disk.
double ukur(int n, const std::function<void()>& fn, bool dinding = false) {
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    auto a = Jam::now();
    double c = cpuMs();
    fn();
    t.push_back(dinding ? std::chrono::duration<double, std::milli>(Jam::now() - a).count()
                        : cpuMs() - c);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void baris(const char* nama, double ms, double lantai, const char* namaLantai, const char* target) {
  std::printf("%-28s %9.2f ms   floor %-26s %9.2f ms   ratio %6.2f   target %s\n", nama, ms,
              namaLantai, lantai, ms / lantai, target);
}

// A keep-alive HTTP client that reads the answer in large pieces and drops it, as a browser's
// network layer does. (The library's client reads 4 KB per call, and its system calls then weigh
// more than the server's whole work on a 30 MB answer.)
class KlienMentah {
 public:
  KlienMentah(int port, std::string permintaan) : minta_(std::move(permintaan)), buf_(1 << 18) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
  }
  ~KlienMentah() { ::close(fd_); }

  // Sends the request and reads the whole answer (Content-Length or chunked); returns the body
  // size.
  size_t ambil() {
    if (::send(fd_, minta_.data(), minta_.size(), 0) != static_cast<ssize_t>(minta_.size())) std::abort();
    std::string kepala, baris;
    size_t isi = 0, sisa = 0;  // body bytes seen; bytes left in the current chunk
    enum { Kepala, Panjang, Potongan, UkuranPotongan, AkhirPotongan } tahap = Kepala;
    bool chunked = false;
    for (;;) {
      ssize_t k = ::recv(fd_, buf_.data(), buf_.size(), 0);
      if (k <= 0) std::abort();
      const char* p = buf_.data();
      const char* akhir = p + k;
      if (tahap == Kepala) {
        kepala.append(p, akhir);
        size_t ujung = kepala.find("\r\n\r\n");
        if (ujung == std::string::npos) continue;
        if (kepala.compare(0, 12, "HTTP/1.1 200") != 0) std::abort();
        chunked = kepala.find("Transfer-Encoding: chunked") != std::string::npos;
        if (!chunked) {
          size_t cl = kepala.find("Content-Length: ");
          if (cl == std::string::npos) std::abort();
          sisa = std::strtoull(kepala.c_str() + cl + 16, nullptr, 10);
        }
        tahap = chunked ? UkuranPotongan : Panjang;
        p = akhir - (kepala.size() - (ujung + 4));
      }
      while (p < akhir) {
        if (tahap == Panjang || tahap == Potongan) {
          size_t n = std::min<size_t>(sisa, static_cast<size_t>(akhir - p));
          isi += n;
          sisa -= n;
          p += n;
          if (sisa == 0 && tahap == Potongan) tahap = AkhirPotongan;
          continue;
        }
        baris.push_back(*p++);  // chunk size lines and the line ends after chunks
        if (baris.size() < 2 || baris.compare(baris.size() - 2, 2, "\r\n") != 0) continue;
        if (tahap == AkhirPotongan) {
          baris.clear();
          tahap = UkuranPotongan;
          continue;
        }
        sisa = std::strtoull(baris.c_str(), nullptr, 16);
        baris.clear();
        if (sisa == 0) {  // the last chunk; its closing line end follows
          tahap = Panjang;
          sisa = 0;
          break;
        }
        tahap = Potongan;
      }
      if (tahap == Panjang && sisa == 0) {
        if (chunked) habiskanCRLF(akhir - p);
        return isi;
      }
    }
  }

 private:
  // Reads the line end that closes a chunked answer, unless it came with the last piece.
  void habiskanCRLF(ssize_t sudah) {
    char x[2];
    for (ssize_t perlu = 2 - sudah; perlu > 0;) {
      ssize_t k = ::recv(fd_, x, static_cast<size_t>(perlu), 0);
      if (k <= 0) std::abort();
      perlu -= k;
    }
  }
  int fd_ = -1;
  std::string minta_;
  std::vector<char> buf_;
};

template <class T>
void salinSemua(T& v) {
  if constexpr (requires { v.ubah(); }) v.ubah();
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 7;
  // The program holds the document as read from data.json, so it is measured in that form.
  std::string bytes = encodeData(bench::kostBesar());
  Data d;
  if (decode(bytes, d)) return 1;
  if (argc > 2 && std::strcmp(argv[2], "decode") == 0) {  // for profiling one step
    for (int i = 0; i < n; ++i) {
      Data x;
      if (decode(bytes, x)) return 1;
    }
    return 0;
  }
  if (argc > 2 && std::strcmp(argv[2], "encode") == 0) {
    std::string o;
    for (int i = 0; i < n; ++i) encodeData(d, o);
    return 0;
  }
  if (argc > 2 && std::strcmp(argv[2], "ukuran") == 0) {
    std::apply([&](const auto&... f) { ((std::printf("%s %zu\n", f.key, encode(d.*(f.ptr)).size())), ...); }, Data::fields());
    return 0;
  }
  const double mb = bytes.size() / 1e6;
  std::printf("large kost: %zu rooms, %zu tenants, %zu bills, %zu payments, %zu meter, %zu kas, "
              "%zu keluhan; data.json %.1f MB\n\n",
              d.kamar.size(), d.penghuni.size(), d.tagihan.size(), d.payments.size(), d.meter.size(),
              d.kas.size(), d.keluhan.size(), mb);

  std::string salinan;
  double copy = ukur(n, [&] { salinan.assign(bytes.data(), bytes.size()); });

  std::string out;
  double enc = ukur(n, [&] { encodeData(d, out); });
  std::printf("encode: %.0f MB/s (target >= 400)\n", mb / (enc / 1000));
  double dec = 0;
  {
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {  // freeing the decoded document is not part of the cost
      Data x;
      double c = cpuMs();
      if (decode(bytes, x)) std::abort();
      t.push_back(cpuMs() - c);
    }
    std::sort(t.begin(), t.end());
    dec = t[t.size() / 2];
  }
  std::printf("decode: %.0f MB/s (target >= 300)\n\n", mb / (dec / 1000));
  baris("encode", enc, copy, "copy of the bytes", "-");
  baris("decode", dec, copy, "copy of the bytes", "-");

  // Snapshot of a POST: a copy of the document whose lists are shared until changed. What a
  // request then pays is a copy of each list it changes; the largest, the bills, is shown, and a
  // copy of every list as the worst case.
  double snap = ukur(n, [&] {
    Data s = d;
    if (s.tagihan.size() != d.tagihan.size()) std::abort();
  });
  baris("snapshot (copy on write)", snap, enc, "one encode", "ratio <= 0.25");
  double satu = ukur(n, [&] {
    Data s = d;
    s.tagihan.ubah();
  });
  baris("  + changing the bills", satu, enc, "one encode", "-");
  double semua = ukur(n, [&] {
    Data s = d;
    std::apply([&](const auto&... f) { (salinSemua(s.*(f.ptr)), ...); }, Data::fields());
  });
  baris("  + changing every list", semua, enc, "one encode", "-");

  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "lorvika-bench").string();
  fs::remove_all(dir);
  std::unique_ptr<Store> s;
  if (auto e = OpenStore(dir, s)) {
    std::fprintf(stderr, "%s\n", e->msg.c_str());
    return 1;
  }
  *s->D = d;
  (void)s->save();  // the day's first save also writes the daily copy: not part of the cost
  double save = ukur(
      n, [&] {
        if (auto e = s->save()) std::abort();
      },
      true);
  double lantai = ukur(
      n, [&] {
        if (auto e = platform::tulisAwet(dir + "/lantai.json", bytes)) std::abort();
      },
      true);
  baris("save (encode + durable)", save, lantai, "fsync write + rename", "ratio <= 1.5");

  double h = ukur(n, [&] { hitung(*s); });
  std::printf("%-28s %9.2f ms   target <= 5 ms\n", "hitung", h);

  // A full GET /api/state over loopback HTTP, against one encode of the document (both wall time).
  User& u = s->D->users[0];
  u.hash = hashSandi(u.salt, "rahasia1");
  App app;
  app.s = s.get();
  app.api = ruteApi();
  httplib::Server svr;
  pasangServer(svr, app);
  int port = svr.bind_to_any_port("127.0.0.1");
  std::thread t([&] { svr.listen_after_bind(); });
  while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  httplib::Client cli("127.0.0.1", port);
  auto login = cli.Post("/api/login", R"({"username":"admin","password":"rahasia1"})", "application/json");
  std::string cookie = login ? login->get_header_value("Set-Cookie") : "";
  cookie = cookie.substr(0, cookie.find(';'));
  size_t besar = 0;
  // The first read issues the rent bills that came due since the generated years; not timed.
  if (auto r = cli.Get("/api/state", {{"Cookie", cookie}}); !r || r->status != 200) std::abort();
  KlienMentah klien(port, "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
                                "\r\n\r\n");
  if (argc > 2 && std::strcmp(argv[2], "state") == 0) {  // for profiling one step
    for (int i = 0; i < n; ++i) klien.ambil();
    svr.stop();
    t.join();
    return 0;
  }
  double state = ukur(n, [&] { besar = klien.ambil(); }, true);
  double encDinding = ukur(n, [&] { encodeData(*s->D, out); }, true);
  baris("GET /api/state (HTTP)", state, encDinding, "one encode (wall)", "ratio <= 2");
  std::printf("  (answer %.1f MB)\n", besar / 1e6);
  svr.stop();
  t.join();

  double hs = ukur(n, [&] { (void)hashSandi("0123456789abcdef", "rahasia1"); });
  std::printf("%-28s %9.2f ms   (50001 SHA-256 rounds, slows guessing)\n", "hashSandi", hs);
  fs::remove_all(dir);
  return 0;
}
