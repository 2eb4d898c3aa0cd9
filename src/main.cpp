// Start-up only: options, banner, store, port, Drive worker, serve.
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "cloud/endpoint.h"
#include "platform/platform.h"
#include "server/app.h"
#include "server/layanan.h"
#include "store/clock.h"

using namespace lorvika;

namespace {

// Parsed command-line settings: the data folder (its default is set by bacaOpsi), the port, and
// whether to skip opening the browser.
struct Opsi {
  std::string data;
  int port = 8080;
  bool tanpaBrowser = false;
};

void bantuan(const char* prog) {
  std::cout << "Usage of " << prog << ":\n"
            << "  -data string\n    \tfolder data (default \"" << platform::folderProgram()
            << "/data\")\n"
            << "  -port int\n    \tport server (default 8080)\n"
            << "  -tanpa-browser\n    \tjangan buka browser otomatis\n";
}

// Single-dash long options as the program has always taken them; "--name" and "-name=value"
// work too. Returns false (after a message) on an unknown option or a bad value.
bool bacaOpsi(int argc, char** argv, Opsi& o) {
  // The default is set before the loop so that a later -data option overwrites it.
  o.data = platform::folderProgram() + "/data";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Bare words and a lone "-" are refused here, before any dash is stripped.
    if (a.size() < 2 || a[0] != '-') {
      std::cerr << "argumen tidak dikenal: " << a << "\n";
      return false;
    }
    // One or two leading dashes are dropped, so "--port=9000" and "-port=9000" both give nama
    // "port" and, after the split below, nilai "9000".
    std::string nama = a.substr(a[1] == '-' ? 2 : 1), nilai;
    bool adaNilai = false;
    if (auto eq = nama.find('='); eq != std::string::npos) {
      nilai = nama.substr(eq + 1);
      nama = nama.substr(0, eq);
      adaNilai = true;
    }
    if (nama == "h" || nama == "help") {
      bantuan(argv[0]);
      std::exit(0);
    }
    if (nama == "tanpa-browser") {
      // A bare flag or any value except "false" and "0" turns it on; "-tanpa-browser=0" leaves it
      // off.
      o.tanpaBrowser = !adaNilai || (nilai != "false" && nilai != "0");
      continue;
    }
    if (nama != "data" && nama != "port") {
      std::cerr << "flag provided but not defined: -" << nama << "\n";
      bantuan(argv[0]);
      return false;
    }
    // Without "=", the next argument is the value and ++i consumes it, so it is not parsed as an
    // option.
    if (!adaNilai) {
      if (i + 1 >= argc) {
        std::cerr << "flag needs an argument: -" << nama << "\n";
        return false;
      }
      nilai = argv[++i];
    }
    if (nama == "data") {
      o.data = nilai;
      continue;
    }
    char* end = nullptr;
    long p = std::strtol(nilai.c_str(), &end, 10);
    // The whole text must be a decimal number in 0..65535: "80x" leaves end at 'x' and is refused,
    // and an empty text is refused outright. Port 0 passes.
    if (nilai.empty() || *end != '\0' || p < 0 || p > 65535) {
      std::cerr << "invalid value \"" << nilai << "\" for flag -port\n";
      return false;
    }
    o.port = static_cast<int>(p);
  }
  return true;
}

// Used on start-up failures so the console stays open until Enter; the exit code is then 0.
int tungguLaluTutup() {
  std::cout << "Tekan Enter untuk menutup..." << std::endl;
  platform::tungguEnter();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Opsi o;
  // Exit code 2 marks bad options; nothing has been opened yet.
  if (!bacaOpsi(argc, argv, o)) return 2;
  bacaGEndpoint();

  const std::string garis(46, '=');
  std::cout << garis << "\n LORVIKA v1.4.0\n" << garis << std::endl;

  std::unique_ptr<Store> store;
  if (auto e = OpenStore(o.data, store)) {
    std::cout << "GAGAL membuka data: " << e->msg << std::endl;
    return tungguLaluTutup();
  }
  std::cout << "Folder data : " << o.data << std::endl;

  App app;
  app.s = store.get();
  app.api = ruteApi();
  httplib::Server svr;
  pasangServer(svr, app);
  std::string errTerakhir;
  // A negative result means no port could be opened, with the reason in errTerakhir; otherwise it
  // becomes app.port and feeds the printed addresses.
  app.port = bukaPort(svr, o.port, errTerakhir);
  if (app.port < 0) {
    std::cout << "GAGAL membuka port: " << errTerakhir << std::endl;
    return tungguLaluTutup();
  }
  // Started only after the store and the port succeeded, so the early returns above never start
  // it.
  mulaiDrive(app);

  const std::string lokal = "http://localhost:" + std::to_string(app.port);
  std::cout << "\nBuka di komputer ini   : " << lokal << "\n";
  for (const auto& a : alamatLAN(app.port)) std::cout << "Buka dari HP/komputer lain: " << a << "\n";
  std::cout << "\nJANGAN tutup jendela ini selama aplikasi dipakai.\n"
            << "Tutup jendela ini untuk mematikan aplikasi." << std::endl;

  if (!o.tanpaBrowser) {
    // The detached thread copies lokal and waits 700 ms, giving the listen call below time to
    // start before the browser asks for the page.
    std::thread([lokal] {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      platform::bukaBrowser(lokal);
    }).detach();
  }

  // Blocks for as long as the server serves on the socket opened by bukaPort.
  svr.listen_after_bind();
  std::cout << waktuStr() << " server berhenti" << std::endl;
  // Reaching this line means the server stopped, and exit code 1 reports it.
  return 1;
}
