/*
 * Exercises the server's status, state and settings endpoints end to end through ServerUji,
 * checking both the JSON answers and what ends up in the store and its data folder. Small helpers
 * build the exact error body, decode the status answer into StatusJawab, list the top-level keys
 * of an answer, and wrap raw bytes as a PNG data URL. settingsReq starts from one fixed set of
 * settings and lets each case change only the keys it is about, so a refusal can be traced to that
 * one change. ubah edits the in-memory data directly under the store's mutex, which is how rooms,
 * tenants and bills are set up without going through the API.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>

#include "store/codec.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;
namespace fs = std::filesystem;

namespace {

// Builds the whole body of an error answer: a one-key object with the message JSON-encoded,
// followed by a newline. Tests can then compare entire bodies instead of searching inside them.
std::string galat(const std::string& msg) { return "{\"error\":" + encode(msg) + "}\n"; }

// Runs f on the live data while holding the store's mutex, so the edit cannot interleave with a
// request being handled. f also receives the store so it can take fresh ids with s.id().
template <class F>
void ubah(ServerUji& srv, F f) {
  std::lock_guard<std::mutex> lk(srv.store->mu);
  f(*srv.store->D, *srv.store);
}

// Decoding target for /api/status. user is optional because the answer leaves that key out
// entirely when there is no valid session.
struct StatusJawab {
  int64_t v = 0;
  bool perluSetup = false, adaLogo = false, adaFoto = false;
  std::string kost, tema;
  int64_t imgV = 0;
  std::optional<std::string> user;
  static constexpr auto fields() {
    using S = StatusJawab;
    return std::tuple{fld("v", &S::v),         fld("perluSetup", &S::perluSetup),
                      fld("kost", &S::kost),   fld("tema", &S::tema),
                      fld("adaLogo", &S::adaLogo), fld("adaFoto", &S::adaFoto),
                      fld("imgV", &S::imgV),   fld("user", &S::user)};
  }
};

// Fetches /api/status with whatever cookie srv currently holds. A non-200 status or a decode error
// is recorded as a failure, but a default-built StatusJawab is still returned so the test can go
// on.
StatusJawab status(ServerUji& srv) {
  Jawab j = srv.get("/api/status");
  EXPECT_EQ(j.status, 200);
  StatusJawab s;
  EXPECT_FALSE(decode(j.body, s)) << j.body;
  return s;
}

// The top-level keys of a JSON object, in the order written.
std::vector<std::string> kunci(const std::string& body) {
  simdjson::dom::parser p;
  simdjson::dom::object obj;
  std::vector<std::string> out;
  // A body that is not a JSON object yields an empty list, which then fails the caller's
  // comparison instead of throwing.
  if (p.parse(body).get(obj) != simdjson::SUCCESS) return out;
  for (auto [k, v] : obj) out.emplace_back(k);
  return out;
}

std::string dataURL(const std::string& bytes) {
  // Base64 needs four characters for each started group of three bytes. For the four bytes of
  // "PNG!" that is 4 * ((4 + 2) / 3) = 8 characters.
  std::string b64(4 * ((bytes.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  return "data:image/png;base64," + b64;
}

// A settings request: the current settings of a fresh kost with `ubah` applied to them.
std::string settingsReq(const std::function<void(Obj&)>& ubahSt, const std::vector<Tipe>& tipe = {},
                        const std::vector<Biaya>& biaya = {}) {
  // The baseline settings. Each case changes only the keys it is about, so any refusal comes from
  // that change alone.
  Obj st{{"nama", json(std::string("Kost Melati"))},
         {"pemilik", json(std::string("Bu Sari"))},
         {"terbitH", json(int64_t{5})},
         {"ingatH", json(int64_t{3})},
         {"denda", json(Denda{"harian", 5000, 3, 20000})}};
  ubahSt(st);
  // Types and fees default to empty lists, so a request built without them leaves out every stored
  // type and fee. Tests that have a room using a type must pass that type back.
  return encode(Obj{{"settings", json(st)}, {"tipe", json(tipe)}, {"biaya", json(biaya)}});
}

// A no-op edit that sends the baseline settings unchanged.
const auto tetap = [](Obj&) {};

}  // namespace

TEST(Status, WithAndWithoutSession) {
  ServerUji srv;
  StatusJawab s = status(srv);
  // Before siapkan there is no kost yet, so setup is still needed and the theme is already "biru".
  EXPECT_TRUE(s.perluSetup);
  EXPECT_EQ(s.tema, "biru");
  EXPECT_FALSE(s.user);
  // v in the answer mirrors the store's version counter.
  EXPECT_EQ(s.v, srv.store->v);
  // Without a session the answer has no user key at all, rather than a null one. The keys come
  // back in sorted order.
  EXPECT_EQ(kunci(srv.get("/api/status").body),
            (std::vector<std::string>{"adaFoto", "adaLogo", "imgV", "kost", "perluSetup", "tema", "v"}));

  srv.siapkan();
  s = status(srv);
  EXPECT_FALSE(s.perluSetup);
  EXPECT_EQ(s.kost, "Kost Melati");
  EXPECT_EQ(s.user, "Bu Sari");
  EXPECT_EQ(s.v, srv.store->v);

  // A session of an account deactivated meanwhile reads like no session.
  ASSERT_EQ(srv.post("/api/user", R"({"nama":"Andi","username":"andi","password":"sandi123","role":"petugas","aktif":true})").status, 200);
  // Keeps the admin's cookie so the admin session can be restored after logging in as the new
  // staff account.
  const std::string admin = srv.cookie;
  srv.cookie.clear();
  ASSERT_EQ(srv.post("/api/login", R"({"username":"andi","password":"sandi123"})").status, 200);
  EXPECT_EQ(status(srv).user, "Andi");
  // Deactivating Andi directly in the data, without logging him out, must be enough for his
  // still-held cookie to stop counting as a session.
  ubah(srv, [](Data& d, Store&) { d.users.back().aktif = false; });
  EXPECT_FALSE(status(srv).user);
  // A well-formed but unknown session cookie also yields no user.
  srv.cookie = "lorvika_sesi=" + std::string(40, 'a');
  EXPECT_FALSE(status(srv).user);
  // The admin session survived the other logins.
  srv.cookie = admin;
  EXPECT_EQ(status(srv).user, "Bu Sari");
}

TEST(Status, StateIssuesBillsOnceADayAndSavesThem) {
  // The fixed clock decides both which periods are due and the hariIni value in the answer.
  JamTetap jam("2024-03-27 10:00:00");
  ServerUji srv;
  srv.siapkan();
  int64_t pid = 0, depId = 0;
  // Sets up one tenant billed monthly from 2024-01-31, whose deposit bill is already paid in full.
  // The state call therefore has rent to issue and a deposit to report.
  ubah(srv, [&](Data& d, Store& s) {
    d.kamar.push_back(Kamar{s.id(), "A1", 0, "", "siap", "", false});
    Penghuni p;
    p.id = pid = s.id();
    p.nama = "Budi";
    p.kamarId = d.kamar.back().id;
    p.masuk = p.tagihMulai = "2024-01-31";
    p.siklus = 1;
    p.tarif = 1000000;
    p.status = "aktif";
    d.penghuni.push_back(p);
    Tagihan dep;
    dep.id = depId = s.id();
    dep.penghuniId = pid;
    dep.jenis = "deposit";
    dep.total = 500000;
    d.tagihan.push_back(dep);
    Payment pay;
    pay.id = s.id();
    pay.items = {PayItem{depId, false, 500000}};
    d.payments.push_back(pay);
  });
  // Read after the direct edit, so any rise in v comes from the GET itself.
  const int64_t v0 = srv.store->v;

  Jawab j = srv.get("/api/state");
  ASSERT_EQ(j.status, 200) << j.body;
  // The full state answer carries these keys in sorted order. The user key is present here because
  // the admin cookie is set.
  EXPECT_EQ(kunci(j.body),
            (std::vector<std::string>{"adaFoto", "adaLogo", "audit", "biaya", "booking", "deposit",
                                      "hariIni", "ingat", "jenisNotif", "kamar", "kas", "keluhan",
                                      "meter", "payments", "penghuni", "settings", "tagihan",
                                      "tipe", "user", "users", "v", "versi"}));
  // The users' password salts and hashes must never appear in the state answer.
  EXPECT_EQ(j.body.find("\"salt\""), std::string::npos);
  EXPECT_EQ(j.body.find("\"hash\""), std::string::npos);
  EXPECT_NE(j.body.find("\"versi\":\"1.4.0\""), std::string::npos);
  EXPECT_NE(j.body.find("\"hariIni\":\"2024-03-27\""), std::string::npos);
  EXPECT_NE(j.body.find("\"user\":{\"id\":1,\"nama\":\"Bu Sari\",\"role\":\"admin\"}"), std::string::npos);
  EXPECT_NE(j.body.find("\"users\":[{\"id\":1,\"nama\":\"Bu Sari\",\"username\":\"admin\",\"role\":\"admin\",\"aktif\":true}]"),
            std::string::npos);
  // The deposit map is keyed by tenant id as a string and holds the paid deposit, 500000 here.
  EXPECT_NE(j.body.find("\"deposit\":{\"" + std::to_string(pid) + "\":500000}"), std::string::npos);
  EXPECT_NE(j.body.find("\"jenisNotif\":[[\"jt\",\"11\",\"Jatuh tempo hari ini\"],[\"ingat\",\"12\","
                        "\"Saatnya kirim pengingat WA\"],[\"telat\",\"13\",\"Tunggakan\"],[\"keluhan\","
                        "\"14\",\"Keluhan belum selesai\"],[\"booking\",\"15\",\"Calon penghuni akan "
                        "masuk\"],[\"cadangan\",\"16\",\"Cadangan data\"],[\"bulanan\",\"18\",\"Laporan "
                        "bulanan (tiap tanggal 1)\"]]"),
            std::string::npos);
  // A single save of the issued bills raises v from v0 to v0 + 1, and the answer must already show
  // the raised value.
  EXPECT_NE(j.body.find("\"v\":" + std::to_string(v0 + 1) + ","), std::string::npos)
      << "v is read after the save of the issued bills";

  // The GET saved the three issued bills; the computed balances came with the answer.
  Data disk;
  ASSERT_FALSE(decode(srv.dataJson(), disk));
  // The saved data holds the deposit plus the three issued bills. The last bill covers the period
  // starting 2024-03-31, and the tenant's billing position moves one cycle on, to 2024-04-30.
  ASSERT_EQ(disk.tagihan.size(), 4u);
  EXPECT_EQ(disk.tagihan[3].mulai, "2024-03-31");
  EXPECT_EQ(disk.penghuni[0].tagihMulai, "2024-04-30");
  // Both statuses appear among the bills in the answer. This shows the balances were computed for
  // the answer rather than read from disk.
  EXPECT_NE(j.body.find("\"status\":\"telat\""), std::string::npos);
  EXPECT_NE(j.body.find("\"status\":\"belum\""), std::string::npos);

  // Later the same day, and on later days before the next issue day: nothing issued or written.
  const std::string disimpan = srv.dataJson();
  // Both times fall before the next issue day, so repeated GETs must neither write the data file
  // nor raise v.
  for (const char* w : {"2024-03-27 18:00:00", "2024-04-24 23:59:00"}) {
    jam.atur(w);
    j = srv.get("/api/state");
    ASSERT_EQ(j.status, 200);
    EXPECT_EQ(srv.dataJson(), disimpan) << w;
    EXPECT_EQ(srv.store->v, v0 + 1) << w;
  }
  // On this day a fifth bill is issued and saved, and v rises once more.
  jam.atur("2024-04-25 07:00:00");
  ASSERT_EQ(srv.get("/api/state").status, 200);
  ASSERT_FALSE(decode(srv.dataJson(), disk));
  EXPECT_EQ(disk.tagihan.size(), 5u);
  EXPECT_EQ(srv.store->v, v0 + 2);

  // Without a cookie, the state endpoint answers with the re-login error body.
  srv.cookie.clear();
  EXPECT_EQ(srv.get("/api/state").body, galat("Silakan masuk lagi"));
}

TEST(Settings, RefusalsLeaveNothingChanged) {
  ServerUji srv;
  srv.siapkan();
  int64_t standar = 0;
  ubah(srv, [&](Data& d, Store& s) {
    d.tipe.push_back(Tipe{standar = s.id(), "Standar", 800000, 500000, ""});
    d.kamar.push_back(Kamar{s.id(), "A1", standar, "", "siap", "", false});
  });
  // A first successful save, with the stored type passed back. The snapshot taken below is
  // therefore the saved form of the baseline settings.
  ASSERT_EQ(srv.post("/api/settings", settingsReq(tetap, {Tipe{standar, "Standar", 800000, 500000, ""}})).status, 200);
  const std::string sebelum = srv.dataJson();
  const std::string logo = dataURL("PNG!");
  // Each case pairs a request body with the exact error expected. The second case adds a new name
  // to an invalid terbitH, showing that a refused request changes no field at all. The type case
  // sends a valid logo alongside the refused type change.
  struct Kasus {
    std::string body, harap;
  } kasus[] = {
      {settingsReq([](Obj& o) { o["nama"] = json(std::string("   ")); }), "Nama kost wajib diisi"},
      {settingsReq([](Obj& o) { o["terbitH"] = json(int64_t{31}); o["nama"] = json(std::string("Baru")); }),
       "Tagihan terbit H-0 sampai H-30"},
      {settingsReq([](Obj& o) { o["terbitH"] = json(int64_t{-1}); }), "Tagihan terbit H-0 sampai H-30"},
      {settingsReq([](Obj& o) { o["ingatH"] = json(int64_t{31}); }), "Pengingat H-1 sampai H-30"},
      {settingsReq([](Obj& o) { o["logo"] = json(std::string("iVBORw0KGgo=")); }), "Gambar tidak valid"},
      {settingsReq([](Obj& o) { o["foto"] = json(std::string("data:image/jpeg;base64,@@@@")); }),
       "Gambar tidak valid atau terlalu besar"},
      {settingsReq([](Obj& o) { o["foto"] = json(std::string("data:,QUJD")); o["logo"] = json(std::string("data:,QUJ")); }),
       "Gambar tidak valid atau terlalu besar"},
      // The type in use goes missing: refused, and the logo sent with it is not written.
      {settingsReq([&](Obj& o) { o["logo"] = json(logo); }, {Tipe{0, "VIP", 1, 1, ""}}),
       "Tipe \"Standar\" masih dipakai kamar, tidak bisa dihapus"},
      {"[]", "Data yang dikirim tidak valid"},
  };
  // Every case must be refused with 400 and the exact error body.
  for (const auto& k : kasus) {
    Jawab j = srv.post("/api/settings", k.body);
    EXPECT_EQ(j.status, 400);
    EXPECT_EQ(j.body, galat(k.harap)) << k.body.substr(0, 120);
  }
  // After all the refusals the saved data is byte for byte what it was, and neither picture file
  // exists.
  EXPECT_EQ(srv.dataJson(), sebelum);
  EXPECT_EQ(srv.store->D->settings.nama, "Kost Melati");
  EXPECT_FALSE(fs::exists(srv.folder / "logo.png"));
  EXPECT_FALSE(fs::exists(srv.folder / "foto.jpg"));
}

TEST(Settings, StoresWhatIsSent) {
  ServerUji srv;
  srv.siapkan();
  int64_t standar = 0, lama = 0, wifi = 0;
  ubah(srv, [&](Data& d, Store& s) {
    d.tipe.push_back(Tipe{standar = s.id(), "Standar", 800000, 500000, ""});
    d.tipe.push_back(Tipe{lama = s.id(), "Lama", 1, 1, ""});
    d.kamar.push_back(Kamar{s.id(), "A1", standar, "", "siap", "", false});
    d.biaya.push_back(Biaya{wifi = s.id(), "Wifi", 50000, true});
    d.settings.notifMati = true;
    d.settings.notifJam = "07:30";
    d.settings.notifTanpa = {"jt"};
    d.settings.tema = "hijau";
  });
  // New types and fees that are kept must receive ids starting at this value, in the order they
  // are sent.
  const int64_t next = srv.store->D->nextId;
  // One request checks several rules at once: a blank theme, zero days for both lead times, and an
  // unknown late-fee mode. It also sends a null notifJam, a type with a blank name, and a fee list
  // without the stored Wifi fee.
  std::string body = settingsReq(
      [](Obj& o) {
        o["nama"] = json(std::string("  Kost Mawar "));
        o["pemilik"] = json(std::string(" Pak Budi "));
        o["alamat"] = json(std::string("Jl. Mawar 1"));
        o["aturan"] = json(std::string("Satu\nDua"));
        o["tema"] = json(std::string(""));
        o["terbitH"] = json(int64_t{0});
        o["ingatH"] = json(int64_t{0});
        o["denda"] = json(Denda{"mingguan", 7000, 2, 9});
        // Json{"null"} puts a raw JSON null in the request, which must leave the stored
        // notification time as it is.
        o["notifJam"] = Json{"null"};
      },
      {Tipe{standar, " Standar Baru ", 900000, 500000, "AC"}, Tipe{0, "  ", 1, 1, ""},
       Tipe{0, "VIP", 1500000, 1000000, ""}},
      {Biaya{0, " Parkir ", 20000, true}});
  Jawab j = srv.post("/api/settings", body);
  ASSERT_EQ(j.status, 200) << j.body;
  EXPECT_EQ(j.body, "{\"ok\":true}\n");
  const Data& d = *srv.store->D;
  EXPECT_EQ(d.settings.nama, "Kost Mawar");
  EXPECT_EQ(d.settings.pemilik, " Pak Budi ");
  EXPECT_EQ(d.settings.alamat, "Jl. Mawar 1");
  EXPECT_EQ(d.settings.aturan, "Satu\nDua");
  EXPECT_EQ(d.settings.tema, "hijau") << "an empty theme keeps the stored one";
  EXPECT_EQ(d.settings.terbitH, 0);
  EXPECT_EQ(d.settings.ingatH, 0);
  EXPECT_EQ(d.settings.denda.mode, "") << "an unknown mode means no late fees";
  EXPECT_EQ(d.settings.denda.nilai, 7000);
  EXPECT_EQ(d.settings.denda.tenggang, 2);
  EXPECT_EQ(d.settings.denda.maks, 9);
  // Absent or null notification keys keep the stored values.
  EXPECT_TRUE(d.settings.notifMati);
  EXPECT_EQ(d.settings.notifJam, "07:30");
  EXPECT_EQ(d.settings.notifTanpa, std::vector<std::string>{"jt"});
  // No picture was sent, so imgV stays at 0.
  EXPECT_EQ(d.settings.imgV, 0);
  // Of the three sent types, the blank-named one is dropped. Lama, left out of the request and
  // used by no room, is removed.
  ASSERT_EQ(d.tipe.size(), 2u);
  EXPECT_EQ(d.tipe[0].nama, "Standar Baru");
  EXPECT_EQ(d.tipe[0].fasilitas, "AC");
  EXPECT_EQ(d.tipe[1].nama, "VIP");
  EXPECT_EQ(d.tipe[1].id, next) << "the unused type Lama was removed; the new one got the next id";
  ASSERT_EQ(d.biaya.size(), 1u) << "a fee still followed may be removed";
  EXPECT_EQ(d.biaya[0].nama, "Parkir");
  EXPECT_EQ(d.biaya[0].id, next + 1);
  EXPECT_EQ(d.audit.back().aksi, "Mengubah pengaturan");
  EXPECT_EQ(d.audit.back().oleh, "Bu Sari");
  (void)lama;
  (void)wifi;

  // A second save sets all three notification keys. The empty list replaces the stored one,
  // instead of being ignored the way an absent key is.
  j = srv.post("/api/settings", settingsReq([](Obj& o) {
                 o["notifMati"] = json(false);
                 o["notifJam"] = json(std::string("21:00"));
                 o["notifTanpa"] = json(std::vector<std::string>{});
               }, {Tipe{standar, "Standar", 1, 1, ""}}));
  ASSERT_EQ(j.status, 200) << j.body;
  EXPECT_FALSE(srv.store->D->settings.notifMati);
  EXPECT_EQ(srv.store->D->settings.notifJam, "21:00");
  EXPECT_TRUE(srv.store->D->settings.notifTanpa.empty());

  // Staff may not change settings.
  ASSERT_EQ(srv.post("/api/user", R"({"nama":"Andi","username":"andi","password":"sandi123","role":"petugas","aktif":true})").status, 200);
  srv.cookie.clear();
  ASSERT_EQ(srv.post("/api/login", R"({"username":"andi","password":"sandi123"})").status, 200);
  // Once logged in as the staff account, the settings request gets 403.
  EXPECT_EQ(srv.post("/api/settings", settingsReq(tetap)).status, 403);
}

TEST(Settings, PicturesAndTheirRoute) {
  ServerUji srv;
  srv.siapkan();
  // Sends the baseline settings with both picture keys set. An empty string leaves that picture
  // alone, as the later steps show.
  auto kirim = [&](const std::string& logo, const std::string& foto) {
    return srv.post("/api/settings", settingsReq([&](Obj& o) {
                      o["logo"] = json(logo);
                      o["foto"] = json(foto);
                    }));
  };
  // Before any logo is stored, the route answers with a plain-text 404.
  EXPECT_EQ(srv.get("/img/logo").status, 404);
  EXPECT_EQ(srv.get("/img/logo").body, "404 page not found\n");

  // Exactly the limit is accepted; one byte more is not.
  std::string besar(1048577, '\x89');
  // 1048577 bytes is one over the accepted size, so this request is refused. After pop_back, the
  // remaining 1048576 bytes are accepted. Changing the first byte shows that the saved file holds
  // exactly the decoded bytes.
  Jawab j = kirim(dataURL(besar), "");
  EXPECT_EQ(j.body, galat("Gambar tidak valid atau terlalu besar"));
  besar.pop_back();
  besar[0] = 'P';
  j = kirim(dataURL(besar), "");
  ASSERT_EQ(j.status, 200) << j.body;
  EXPECT_EQ(bacaIsi(srv.folder / "logo.png"), besar);
  // Each accepted picture change raises imgV by one. The status answer reports it next to adaLogo
  // and adaFoto.
  EXPECT_EQ(srv.store->D->settings.imgV, 1);
  StatusJawab s = status(srv);
  EXPECT_TRUE(s.adaLogo);
  EXPECT_FALSE(s.adaFoto);
  EXPECT_EQ(s.imgV, 1);

  // The query string plays no part in choosing the file. The answer carries a one-day cache
  // lifetime, 86400 seconds.
  j = srv.get("/img/logo?v=1");
  ASSERT_EQ(j.status, 200);
  EXPECT_EQ(j.body, besar);
  EXPECT_EQ(j.header("Content-Type"), "image/png");
  EXPECT_EQ(j.header("Cache-Control"), "max-age=86400");
  EXPECT_EQ(j.header("X-Content-Type-Options"), "nosniff");
  // Last-Modified is an HTTP date: 29 characters ending in " GMT".
  const std::string diubah = j.header("Last-Modified");
  EXPECT_EQ(diubah.size(), 29u) << diubah;
  EXPECT_EQ(diubah.substr(25), " GMT");
  // Sending back the same date gets 304 with an empty body, while an older date gets the full
  // picture again.
  Jawab k = srv.get("/img/logo", {{"If-Modified-Since", diubah}});
  EXPECT_EQ(k.status, 304);
  EXPECT_TRUE(k.body.empty());
  EXPECT_EQ(srv.get("/img/logo", {{"If-Modified-Since", "Mon, 01 Jan 2001 00:00:00 GMT"}}).status, 200);

  // The photo: any bytes, served as JPEG whatever they look like.
  ASSERT_EQ(kirim("", dataURL("<html><script>alert(1)</script>")).status, 200);
  // The photo is served as image/jpeg with nosniff whatever its bytes are. It is the second
  // picture change, so imgV is now 2.
  j = srv.get("/img/foto");
  EXPECT_EQ(j.status, 200);
  EXPECT_EQ(j.header("Content-Type"), "image/jpeg");
  EXPECT_EQ(j.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(srv.store->D->settings.imgV, 2);

  // "-" removes; removing what is not there is accepted and still raises imgV.
  ASSERT_EQ(kirim("-", "").status, 200);
  EXPECT_FALSE(fs::exists(srv.folder / "logo.png"));
  EXPECT_EQ(srv.get("/img/logo").status, 404);
  // Removing the already absent logo is accepted and still counts as a change, so imgV goes 2,
  // then 3, then 4.
  ASSERT_EQ(kirim("-", "").status, 200);
  EXPECT_EQ(srv.store->D->settings.imgV, 4);
  // Empty strings for both keys leave the pictures and imgV alone, and the photo from before is
  // still on disk.
  ASSERT_EQ(kirim("", "").status, 200);
  EXPECT_EQ(srv.store->D->settings.imgV, 4);
  EXPECT_TRUE(fs::exists(srv.folder / "foto.jpg"));

  // Only the two fixed names are served; nothing of the path reaches the file system.
  tulisIsi(srv.folder / "logo", "x");
  // Every other path under /img/, including traversal attempts and case variants, gets the same
  // plain 404.
  for (const char* p : {"/img/", "/img/logo.png", "/img/foto.jpg", "/img/logo/", "/img/../data.json",
                        "/img/%2e%2e/data.json", "/img/LOGO", "/img/data.json"}) {
    Jawab m = srv.get(p);
    EXPECT_EQ(m.status, 404) << p;
    EXPECT_EQ(m.body, "404 page not found\n") << p;
  }
}
