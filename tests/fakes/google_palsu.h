// A fake Google for the Drive tests: an HTTP server on 127.0.0.1, started in-process, that
// plays the OAuth endpoints (authorization, token, revocation, userinfo) and the small part of
// Drive v3 the backup module calls. It keeps its files in memory, checks what the module must
// send (PKCE, bearer tokens, upload headers), and has switches for the faults to test.
#pragma once

#include <httplib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lorvika::uji {

struct FilePalsu {
  std::string id, name, mimeType, parent, modifiedTime;
  std::map<std::string, std::string> appProperties;
  std::string isi;
  bool trashed = false;
};

struct PermintaanPalsu {
  std::string method, path, query, auth;  // auth: the Authorization header
};

class GooglePalsu {
 public:
  GooglePalsu();
  ~GooglePalsu();

  std::string base() const;  // http://127.0.0.1:<port>
  // Points every LORVIKA_G_* variable (and the client credentials) at this server and re-reads
  // the endpoints.
  void pasangEnv() const;

  // Stops answering (connection refused) until hidupkan(): no network.
  void matikan();
  void hidupkan();

  // Switches.
  std::atomic<bool> tolakIzin{false};    // the consent screen answers error=access_denied
  std::atomic<bool> tanpaRefresh{false};  // the code exchange gives no refresh_token
  std::atomic<bool> tanpaDrive{false};   // the granted scope lacks the Drive file scope
  std::atomic<bool> grantDicabut{false};  // refresh answers 400 invalid_grant
  std::atomic<bool> drive401{false};     // every Drive call answers 401
  std::atomic<bool> drive403{false};     // every Drive call answers 403 insufficient permissions
  std::atomic<int> drive5xx{0};          // every Drive call answers this status (0: off)
  std::atomic<bool> unduhPotong{false};  // downloads stop half-way
  std::atomic<int> tokenTanpaExpiry{0};  // refresh answers without expires_in

  // Content.
  std::string tambahFile(FilePalsu f);  // gives an id when empty; returns it
  std::vector<FilePalsu> semua();
  std::vector<FilePalsu> cadangan();  // files whose name holds "Kost-cadangan-", not trashed
  FilePalsu* cari(const std::string& id);  // caller holds mu()
  std::mutex& mu() { return mu_; }
  void buangFolder(const std::string& id);  // moves it to the trash
  std::vector<std::string> dicabut();       // tokens sent to the revocation endpoint
  std::vector<PermintaanPalsu> log();       // every request so far
  int hitung(const std::string& method, const std::string& awalanPath);
  void hapusLog();
  int refreshDipakai() const { return refresh_.load(); }
  // The state of the last authorization request, to replay a callback.
  std::string stateTerakhir();

 private:
  void rute();
  bool aksesSah(const httplib::Request& r);
  bool tolakDrive(const httplib::Request& r, httplib::Response& w);
  std::string idBaru();

  std::unique_ptr<httplib::Server> svr_;
  std::thread t_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::map<std::string, FilePalsu> files_;
  struct Kode {
    std::string challenge, redirect, clientId, scope;
    bool dipakai = false;
  };
  std::map<std::string, Kode> kode_;
  std::map<std::string, std::string> sesiUpload_;  // session -> file id ("" for a new file)
  std::map<std::string, FilePalsu> metaUpload_;
  std::map<std::string, long> panjangUpload_;
  std::vector<std::string> refreshSah_, aksesSah_, dicabut_;
  std::vector<PermintaanPalsu> log_;
  std::string stateTerakhir_;
  int n_ = 0;
  std::atomic<int> refresh_{0};
};

}  // namespace lorvika::uji
