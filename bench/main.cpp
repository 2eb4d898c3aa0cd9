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

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 7;
  Data d = bench::kostBesar();
  std::string bytes = encodeData(d);
  if (argc > 2 && std::strcmp(argv[2], "decode") == 0) {  // for profiling one step
    for (int i = 0; i < n; ++i) {
      Data x;
      if (decode(bytes, x)) return 1;
    }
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

  // Snapshot of a POST: a deep copy of the document, compared with one encode.
  double snap = ukur(n, [&] {
    Data s = d;
    if (s.tagihan.size() != d.tagihan.size()) std::abort();
  });
  baris("snapshot (deep copy)", snap, enc, "one encode", "ratio <= 0.25");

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
  // The client consumes the answer as it arrives, as a browser's parser does, so the figure is
  // the server's cost and the transfer, not the test client's buffering.
  double state = ukur(
      n, [&] {
        besar = 0;
        auto r = cli.Get("/api/state", {{"Cookie", cookie}}, [&](const char*, size_t len) {
          besar += len;
          return true;
        });
        if (!r || r->status != 200) std::abort();
      },
      true);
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
