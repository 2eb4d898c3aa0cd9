/*
 * Tests the request dispatcher and the static server through the real API routes plus test-only
 * handlers. Some handlers change the document and then fail or throw, to show that rooms,
 * settings, the id counter and the saved file are all put back. Handler flags are checked for
 * login and admin gating, and other routes check binding, error codes, the body size limit and
 * JSON escaping. The last tests cover ETag caching, falling back to the next port when one is
 * busy, and filtering LAN addresses.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "server/akun.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Binding target. The tests send "NAMA" and expect it in nama, ignore an unknown "lain", and
// refuse a string, a float or an overflowing number for n.
struct ReqNama {
  std::string nama;
  int64_t n = 0;
  static constexpr auto fields() {
    return std::tuple{fld("nama", &ReqNama::nama), fld("n", &ReqNama::n)};
  }
};

// Takes a new id from the store, which advances nextId; FailedPostLeavesNoTrace checks that this
// advance is undone.
Hasil tambahKamar(Ctx& c) {
  c.s.D->kamar.push_back(Kamar{c.s.id(), "X", 0, "", "siap", "", false});
  return {};
}

// A table with the real account routes and a few routes that exercise the dispatcher.
RouteTable tabelUji() {
  // Starts from the real routes so that login, user creation and logout are available.
  RouteTable t = ruteApi();
  t["uji/tambah"] = Handler{tambahKamar, false, false};
  // Changes both the room list and the settings before failing, so a rollback has to undo more
  // than one change.
  t["uji/gagal"] = Handler{[](Ctx& c) -> Hasil {
                             tambahKamar(c);
                             c.s.D->settings.nama = "berubah";
                             return gagal("tidak boleh");
                           },
                           false, false};
  t["uji/lempar"] = Handler{[](Ctx& c) -> Hasil {
                              tambahKamar(c);
                              throw std::runtime_error("rusak di tengah");
                            },
                            false, false};
  // Its second field is true, and a staff session gets 403 on it while the same session passes
  // uji/tambah.
  t["uji/admin"] = Handler{tambahKamar, true, false};
  // Returns the raw body length without parsing, so the size limit is tested apart from binding.
  // Like uji/kode, its third field is true, and these routes are reached without any session.
  t["uji/ukuran"] = Handler{[](Ctx& c) -> Hasil { return json(Obj{{"n", json(int64_t(c.b.size()))}}); },
                            false, true};
  t["uji/bind"] = Handler{[](Ctx& c) -> Hasil {
                            ReqNama q;
                            if (auto e = c.bind(q)) return e;
                            return json(Obj{{"nama", json(q.nama)}, {"kamar", json(Kamar{1, "<A>", 0, "", "", "", false})}});
                          },
                          false, true};
  t["uji/kode"] = Handler{[](Ctx&) -> Hasil { return gagal("dilarang", 409); }, false, true};
  return t;
}

}  // namespace

TEST(Dispatcher, UnknownNameAnswers404WithoutTheLock) {
  ServerUji srv(tabelUji());
  // The lock is held for the whole test, so a reply within 5 seconds shows that unknown names are
  // answered before the lock is taken.
  std::lock_guard<std::mutex> lk(srv.store->mu);  // a long request holds the lock
  auto f = std::async(std::launch::async, [&] { return srv.get("/api/tidak-ada"); });
  ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  Jawab j = f.get();
  EXPECT_EQ(j.status, 404);
  EXPECT_EQ(j.body, "{\"error\":\"Alamat tidak dikenal\"}\n");
}

TEST(Dispatcher, LoginAndAdminFlags) {
  ServerUji srv(tabelUji());
  srv.siapkan();
  std::string awal = srv.dataJson();
  ServerUji& s = srv;
  std::string adminCookie = s.cookie;

  // Without a cookie, a route whose flags are both false gets 401.
  s.cookie.clear();
  Jawab j = s.post("/api/uji/tambah", "{}");
  EXPECT_EQ(j.status, 401);
  EXPECT_EQ(j.body, "{\"error\":\"Silakan masuk lagi\"}\n");

  s.cookie = adminCookie;
  ASSERT_EQ(s.post("/api/user", R"({"nama":"Andi","username":"andi","password":"sandi123","role":"petugas","aktif":true})").status, 200);
  s.cookie.clear();
  ASSERT_EQ(s.post("/api/login", R"({"username":"andi","password":"sandi123"})").status, 200);
  std::string sebelum = s.dataJson();
  // The staff account is refused by the admin-only route, and the saved file stays byte for byte
  // the same.
  j = s.post("/api/uji/admin", "{}");
  EXPECT_EQ(j.status, 403);
  EXPECT_EQ(j.body, "{\"error\":\"Hanya admin yang boleh melakukan ini\"}\n");
  EXPECT_EQ(s.dataJson(), sebelum);
  EXPECT_EQ(s.post("/api/uji/tambah", "{}").status, 200);
  EXPECT_NE(s.dataJson(), sebelum);
  (void)awal;
}

TEST(Dispatcher, FailedPostLeavesNoTrace) {
  ServerUji srv(tabelUji());
  srv.siapkan();
  std::string sebelum = srv.dataJson();
  // nextId is captured so the test can check that the id taken inside the failing handler is given
  // back.
  int64_t nextId = srv.store->D->nextId;

  Jawab j = srv.post("/api/uji/gagal", "{}");
  EXPECT_EQ(j.status, 400);
  EXPECT_EQ(j.body, "{\"error\":\"tidak boleh\"}\n");
  EXPECT_EQ(srv.dataJson(), sebelum);
  EXPECT_TRUE(srv.store->D->kamar.empty());
  EXPECT_EQ(srv.store->D->settings.nama, "Kost Melati");
  EXPECT_EQ(srv.store->D->nextId, nextId);

  // An unexpected fault: 500 in plain text, the document put back, the server still serving.
  j = srv.post("/api/uji/lempar", "{}");
  EXPECT_EQ(j.status, 500);
  EXPECT_EQ(j.body, "{\"error\":\"Terjadi kesalahan di server\"}\n");
  // The 500 is sent as text/plain even though its body looks like JSON.
  EXPECT_EQ(j.header("Content-Type").rfind("text/plain", 0), 0u);
  EXPECT_TRUE(srv.store->D->kamar.empty());
  EXPECT_EQ(srv.dataJson(), sebelum);

  // The lock was released and a later request succeeds and saves.
  j = srv.post("/api/uji/tambah", "");
  EXPECT_EQ(j.status, 200);
  EXPECT_EQ(j.body, "{\"ok\":true}\n");
  EXPECT_EQ(j.header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(j.header("Cache-Control"), "no-store");
  EXPECT_NE(srv.dataJson(), sebelum);
}

TEST(Dispatcher, ErrorStatusAndResults) {
  ServerUji srv(tabelUji());
  Jawab j = srv.get("/api/uji/kode");
  EXPECT_EQ(j.status, 409);
  EXPECT_EQ(j.body, "{\"error\":\"dilarang\"}\n");
  // The key is upper case and an extra field is sent; the expected body shows the key still binds,
  // and that &, < and > are escaped.
  j = srv.post("/api/uji/bind", R"({"NAMA":"Budi & <Ani>","lain":[1]})");
  EXPECT_EQ(j.status, 200);
  EXPECT_EQ(j.body,
            "{\"kamar\":{\"id\":1,\"nama\":\"\\u003cA\\u003e\",\"tipeId\":0,\"blok\":\"\",\"status\":\"\","
            "\"catatan\":\"\",\"meter\":false},\"nama\":\"Budi \\u0026 \\u003cAni\\u003e\"}\n");
}

TEST(Dispatcher, BadBodiesAnswer400) {
  ServerUji srv(tabelUji());
  // Nesting 100000 deep must get an ordinary 400 rather than bring the server down.
  std::string dalam = "{\"nama\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // A lead byte followed by a byte that is not a continuation byte makes the text invalid UTF-8;
  // every body in the list gets the same message.
  const std::string bodies[] = {"", "bukan json", "{\"nama\":5}", "{\"n\":123456789012345678901234567890}",
                                "{\"n\":\"1\"}", "{\"nama\":\"\xC3\x28\"}", dalam, "{\"n\":1.0}"};
  for (const auto& b : bodies) {
    Jawab j = srv.post("/api/uji/bind", b);
    EXPECT_EQ(j.status, 400) << b.substr(0, 40);
    EXPECT_EQ(j.body, "{\"error\":\"Data yang dikirim tidak valid\"}\n");
  }
  // GET has no body to bind.
  EXPECT_EQ(srv.get("/api/uji/bind").status, 400);
}

TEST(Dispatcher, BodyLimitIs40MiB) {
  ServerUji srv(tabelUji());
  std::string pas(kBodyMaks, 'x');
  Jawab j = srv.post("/api/uji/ukuran", pas);
  EXPECT_EQ(j.status, 200);
  // 41943040 is 40 × 1024 × 1024, which is exactly kBodyMaks; one more byte gives 413.
  EXPECT_EQ(j.body, "{\"n\":41943040}\n");
  pas.push_back('x');
  j = srv.post("/api/uji/ukuran", pas);
  EXPECT_EQ(j.status, 413);
  EXPECT_EQ(j.body, "{\"error\":\"Data terlalu besar\"}\n");
}

TEST(Dispatcher, LoginSavesNothingSetupSaves) {
  ServerUji srv(tabelUji());
  // No data file exists before setup, and setup writes one containing its audit entry.
  EXPECT_FALSE(std::filesystem::exists(srv.folder / "data.json"));
  srv.siapkan();
  std::string sesudahSetup = srv.dataJson();
  EXPECT_NE(sesudahSetup.find("Menyiapkan aplikasi"), std::string::npos);
  srv.cookie.clear();
  ASSERT_EQ(srv.post("/api/login", R"({"username":"admin","password":"rahasia1"})").status, 200);
  ASSERT_EQ(srv.post("/api/logout", "").status, 200);
  // Logging in and out leaves the saved file as setup wrote it.
  EXPECT_EQ(srv.dataJson(), sesudahSetup);
}

TEST(Server, StaticFiles) {
  ServerUji srv(tabelUji());
  Jawab j = srv.get("/");
  EXPECT_EQ(j.status, 200);
  EXPECT_EQ(j.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(j.header("Cache-Control"), "no-cache");
  std::string tag = j.header("ETag");
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(srv.get("/index.html").body, j.body);
  // Sending the ETag back gives 304 with an empty body.
  Jawab k = srv.get("/", {{"If-None-Match", tag}});
  EXPECT_EQ(k.status, 304);
  EXPECT_TRUE(k.body.empty());
  Jawab m = srv.get("/tidak-ada.js");
  EXPECT_EQ(m.status, 404);
  EXPECT_EQ(m.header("Cache-Control"), "no-cache");
  // A path climbing out of the static folder is answered 404.
  EXPECT_EQ(srv.get("/../data.json").status, 404);
}

TEST(Server, PortFallsBackWhenBusy) {
  App app;
  httplib::Server a, b;
  pasangServer(a, app);
  pasangServer(b, app);
  int p = a.bind_to_any_port("0.0.0.0");
  ASSERT_GT(p, 0);
  std::string err;
  // Port p is held by a, so b is expected to open p + 1.
  EXPECT_EQ(bukaPort(b, p, err), p + 1);
}

TEST(Server, AlamatLAN) {
  using platform::Antarmuka;
  std::vector<Antarmuka> semua = {
      {"eth0", true, false, {"192.168.1.20", "169.254.3.4"}},
      {"lo", true, true, {"127.0.0.1"}},
      {"VMware Network Adapter", true, false, {"192.168.50.1"}},
      {"vEthernet (WSL)", true, false, {"172.20.0.1"}},
      {"docker0", true, false, {"172.17.0.1"}},
      {"VirtualBox Host-Only", true, false, {"192.168.56.1"}},
      {"wlan0", false, false, {"10.0.0.9"}},
      {"wlan1", true, false, {"10.0.0.5"}},
  };
  EXPECT_EQ(saringAlamat(semua, 8081),
            (std::vector<std::string>{"http://10.0.0.5:8081", "http://192.168.1.20:8081"}));
}
