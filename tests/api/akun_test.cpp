/*
 * Tests the account routes through a test server: first-time setup, login, the per-name login
 * throttle, deactivation, the rules for saving users, the binding of sessions to accounts, and
 * password change and logout. ServerUji keeps a current cookie and sends it with each post. Tests
 * switch sessions by swapping that cookie. The Kantor fixture adds a staff account next to the
 * administrator from siapkan. JamTetap fixes the clock so the throttle's ten-minute window can be
 * stepped through exactly.
 */
#include <gtest/gtest.h>

#include "server/akun.h"
#include "server/sesi.h"
#include "store/codec.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Expected error body; msg is inserted without escaping, and the body ends with a newline.
std::string galat(const std::string& msg) { return "{\"error\":\"" + msg + "\"}\n"; }

const std::string kSalah = galat("Nama pengguna atau kata sandi salah");
const std::string kTerlalu = galat("Terlalu banyak percobaan. Coba lagi 10 menit lagi.");

// Keys are written literally, and the values are passed through encode.
std::string login(const std::string& user, const std::string& sandi) {
  return "{\"username\":" + encode(user) + ",\"password\":" + encode(sandi) + "}";
}

// An empty sandi is still sent, as an empty password field.
std::string userReq(int64_t id, const std::string& nama, const std::string& username,
                    const std::string& role, bool aktif, const std::string& sandi = "") {
  return "{\"id\":" + std::to_string(id) + ",\"nama\":" + encode(nama) +
         ",\"username\":" + encode(username) + ",\"role\":" + encode(role) +
         ",\"aktif\":" + (aktif ? "true" : "false") + ",\"password\":" + encode(sandi) + "}";
}

// Returns a pointer into the store's live user list, or null; the tests look users up again after
// each request rather than keeping it.
const User* cari(ServerUji& srv, const std::string& username) {
  for (const auto& u : srv.store->D->users)
    if (u.username == username) return &u;
  return nullptr;
}

// A server with the administrator "admin" and the staff account "andi" / "sandi123".
struct Kantor {
  ServerUji srv;
  std::string adminCookie;
  int64_t andiId = 0;
  // Clears recorded login failures first, so failures from earlier tests cannot throttle this one.
  Kantor() {
    resetGagalLogin();
    srv.siapkan();
    // siapkan leaves the administrator's session in srv.cookie; it is saved so tests can switch
    // back to it.
    adminCookie = srv.cookie;
    Jawab j = srv.post("/api/user", userReq(0, "Andi", "andi", "petugas", true, "sandi123"));
    EXPECT_EQ(j.status, 200) << j.body;
    andiId = cari(srv, "andi")->id;
  }
  // Logs in from a fresh browser; returns the answer and leaves its cookie in srv.
  Jawab masuk(const std::string& user, const std::string& sandi) {
    srv.cookie.clear();
    return srv.post("/api/login", login(user, sandi));
  }
  // A call that needs a session: 401 without one, 400 (wrong old password) with one.
  int cekSesi() { return srv.post("/api/password", R"({"lama":"x","baru":"yyyyyy"})").status; }
};

}  // namespace

TEST(Akun, SetupStoresTheFirstAdministrator) {
  struct Kasus {
    const char* username;
    const char* harap;
  } kasus[] = {{"  Admin ", "admin"}, {"", "admin"}, {" Bu.Sari", "bu.sari"}};
  for (const auto& k : kasus) {
    ServerUji srv;
    Jawab j = srv.post("/api/setup", "{\"kost\":\"  Kost Melati \",\"nama\":\" Bu Sari \","
                                     "\"username\":" + encode(std::string(k.username)) +
                                         ",\"password\":\"rahasia1\"}");
    ASSERT_EQ(j.status, 200) << j.body;
    const Data& d = *srv.store->D;
    ASSERT_EQ(d.users.size(), 1u);
    EXPECT_EQ(d.users[0].username, k.harap);
    EXPECT_EQ(d.users[0].nama, "Bu Sari");
    EXPECT_EQ(d.users[0].role, "admin");
    EXPECT_TRUE(d.users[0].aktif);
    // The salt is 16 characters, and hashing it with the password reproduces the stored hash.
    EXPECT_EQ(d.users[0].salt.size(), 16u);
    EXPECT_EQ(d.users[0].hash, hashSandi(d.users[0].salt, "rahasia1"));
    EXPECT_EQ(d.settings.nama, "Kost Melati");
    EXPECT_EQ(d.settings.pemilik, "Bu Sari");
    EXPECT_EQ(d.audit.back().oleh, "Bu Sari");
    EXPECT_EQ(d.audit.back().aksi, "Menyiapkan aplikasi");
    EXPECT_NE(srv.dataJson().find("Menyiapkan aplikasi"), std::string::npos);
    // The browser is logged in at once (a login route answers its own refusal, not 401).
    std::string sc = j.header("Set-Cookie");
    // The attributes start at offset 53, so the cookie's name and value together are exactly 53
    // characters.
    EXPECT_EQ(sc.find("; Path=/; Max-Age=2592000; HttpOnly; SameSite=Lax"), 53u) << sc;
    // The answer "wrong old password" instead of 401 shows the setup cookie is already a working
    // session.
    EXPECT_EQ(srv.post("/api/password", R"({"lama":"x","baru":"yyyyyy"})").body,
              galat("Kata sandi lama salah"));

    // Sent without a session, a second setup is refused and no user is added.
    j = srv.postTanpaSesi("/api/setup", R"({"kost":"Lain","nama":"X","password":"rahasia2"})");
    EXPECT_EQ(j.body, galat("Aplikasi sudah disiapkan"));
    EXPECT_EQ(srv.store->D->users.size(), 1u);
  }
}

TEST(Akun, SetupRefusals) {
  ServerUji srv;
  const std::pair<const char*, std::string> kasus[] = {
      {R"({"kost":"  ","nama":"Bu Sari","password":"rahasia1"})",
       galat("Nama kost dan nama admin wajib diisi")},
      {R"({"kost":"Kost","nama":"","password":"rahasia1"})",
       galat("Nama kost dan nama admin wajib diisi")},
      {R"({"kost":"Kost","nama":"Bu Sari","password":"12345"})",
       galat("Kata sandi minimal 6 karakter")},
      {"", galat("Data yang dikirim tidak valid")},
  };
  // Each refusal is a 400 with its own message; an empty body is rejected as invalid data.
  for (const auto& [body, harap] : kasus) {
    Jawab j = srv.post("/api/setup", body);
    EXPECT_EQ(j.status, 400);
    EXPECT_EQ(j.body, harap) << body;
  }
  // No user, no cookie and no data.json file remain after the refusals.
  EXPECT_TRUE(srv.store->D->users.empty());
  EXPECT_TRUE(srv.cookie.empty());
  EXPECT_FALSE(std::filesystem::exists(srv.folder / "data.json"));
}

TEST(Akun, LoginMatchesTheNameWithoutCaseOrSpaces) {
  Kantor k;
  EXPECT_EQ(k.masuk("  ADMIN ", "rahasia1").status, 200);
  EXPECT_EQ(k.cekSesi(), 400);
  // The username is normalised, but a trailing space in the password makes it wrong.
  EXPECT_EQ(k.masuk("admin", "rahasia1 ").body, kSalah);  // the password is used as sent
  EXPECT_EQ(k.masuk("Andi", "sandi123").status, 200);
  EXPECT_EQ(k.masuk("tidak-ada", "sandi123").body, kSalah);
}

TEST(Akun, LoginThrottlePerNameForTenMinutes) {
  JamTetap jam("2024-05-01 09:00:00");
  Kantor k;
  for (int i = 0; i < 8; ++i) {
    // " Admin" and "admin" count against the same name; the clock moves one second per attempt, so
    // failures fall at 09:00:00 through 09:00:07.
    EXPECT_EQ(k.masuk(i % 2 ? "admin" : " Admin", "salah!!").body, kSalah) << i;
    jam.maju(1);
  }
  // 09:00:00 .. 09:00:07 failed. The ninth attempt is refused even with the right password.
  EXPECT_EQ(k.masuk("admin", "rahasia1").body, kTerlalu);
  EXPECT_EQ(k.masuk("ADMIN", "rahasia1").body, kTerlalu);
  // The throttle is per name, so andi still logs in.
  EXPECT_EQ(k.masuk("andi", "sandi123").status, 200) << "other names are not affected";

  jam.atur("2024-05-01 09:05:00");
  EXPECT_EQ(k.masuk("admin", "rahasia1").body, kTerlalu);  // refusals are not counted
  jam.atur("2024-05-01 09:09:59");
  EXPECT_EQ(k.masuk("admin", "rahasia1").body, kTerlalu);
  // At 09:10:00 the 09:00:00 failure drops out and leaves seven. One more failure brings it back
  // to eight and locks again; at 09:10:01 the 09:00:01 failure expires and the right password gets
  // in.
  jam.atur("2024-05-01 09:10:00");  // the oldest failure is ten minutes old: one more try
  EXPECT_EQ(k.masuk("admin", "salah!!").body, kSalah);
  EXPECT_EQ(k.masuk("admin", "rahasia1").body, kTerlalu);
  jam.atur("2024-05-01 09:10:01");
  EXPECT_EQ(k.masuk("admin", "rahasia1").status, 200);
  // A success clears the name's failures.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(k.masuk("admin", "salah!!").body, kSalah);
  EXPECT_EQ(k.masuk("admin", "rahasia1").status, 200);
}

TEST(Akun, DeactivatedAccount) {
  JamTetap jam("2024-05-01 09:00:00");
  Kantor k;
  ASSERT_EQ(k.masuk("andi", "sandi123").status, 200);
  std::string andiCookie = k.srv.cookie;

  k.srv.cookie = k.adminCookie;
  // Deactivation goes through the administrator's session.
  ASSERT_EQ(k.srv.post("/api/user", userReq(k.andiId, "Andi", "andi", "petugas", false)).status, 200);
  k.srv.cookie = andiCookie;
  EXPECT_EQ(k.cekSesi(), 401) << "the open session stops working at once";

  // Login of the inactive account fails like a wrong password and counts as a failure.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(k.masuk("andi", "sandi123").body, kSalah);
  k.srv.cookie = k.adminCookie;
  ASSERT_EQ(k.srv.post("/api/user", userReq(k.andiId, "Andi", "andi", "petugas", true)).status, 200);
  EXPECT_EQ(k.masuk("andi", "sandi123").body, kTerlalu);

  k.srv.cookie = andiCookie;
  // Reactivation lets the old session work again.
  EXPECT_EQ(k.cekSesi(), 400) << "reactivated: the old session works again";
}

TEST(Akun, UserRules) {
  Kantor k;
  ServerUji& srv = k.srv;
  const int64_t adminId = cari(srv, "admin")->id;
  srv.cookie = k.adminCookie;
  struct Kasus {
    std::string body;
    std::string harap;
  } kasus[] = {
      {userReq(adminId, "Bu Sari", "admin", "admin", false),
       "Tidak bisa menonaktifkan atau menurunkan peran akun sendiri"},
      {userReq(adminId, "Bu Sari", "admin", "petugas", true),
       "Tidak bisa menonaktifkan atau menurunkan peran akun sendiri"},
      {userReq(adminId, "Bu Sari", "admin", "Admin", true),
       "Tidak bisa menonaktifkan atau menurunkan peran akun sendiri"},
      {userReq(0, "Budi", " ANDI ", "petugas", true, "sandi123"), "Nama pengguna sudah dipakai"},
      {userReq(k.andiId, "Andi", "admin", "petugas", true), "Nama pengguna sudah dipakai"},
      {userReq(0, "", "budi", "petugas", true, "sandi123"), "Nama dan nama pengguna wajib diisi"},
      {userReq(0, "Budi", "   ", "petugas", true, "sandi123"), "Nama dan nama pengguna wajib diisi"},
      {userReq(0, "Budi", "budi", "petugas", true, "12345"), "Kata sandi minimal 6 karakter"},
      {userReq(0, "Budi", "budi", "petugas", true), "Kata sandi minimal 6 karakter"},
      {userReq(k.andiId, "Andi", "andi", "petugas", true, "12345"), "Kata sandi minimal 6 karakter"},
      {userReq(999, "Budi", "budi", "petugas", true), "Pengguna tidak ditemukan"},
  };
  // The document and nextId are captured so the refusals can be shown to change nothing, not even
  // to use up an id.
  const std::string sebelum = srv.dataJson();
  const int64_t nextId = srv.store->D->nextId;
  for (const auto& c : kasus) {
    Jawab j = srv.post("/api/user", c.body);
    EXPECT_EQ(j.status, 400);
    EXPECT_EQ(j.body, galat(c.harap)) << c.body;
  }
  EXPECT_EQ(srv.dataJson(), sebelum) << "refusals leave no trace";
  EXPECT_EQ(srv.store->D->nextId, nextId);

  // A role other than exactly "admin" is staff; names are stored trimmed and in lower case.
  ASSERT_EQ(srv.post("/api/user", userReq(0, " Budi ", " BUDI ", "Admin", true, "sandi123")).status, 200);
  const User* budi = cari(srv, "budi");
  ASSERT_NE(budi, nullptr);
  EXPECT_EQ(budi->role, "petugas");
  EXPECT_EQ(budi->nama, "Budi");
  EXPECT_EQ(srv.store->D->audit.back().aksi, "Menyimpan pengguna budi");
  EXPECT_EQ(srv.store->D->audit.back().oleh, "Bu Sari");

  // Editing without a password keeps it; the same password set twice gets a new salt and hash.
  const int64_t budiId = budi->id;
  const std::string salt = budi->salt, hash = budi->hash;
  ASSERT_EQ(srv.post("/api/user", userReq(budiId, "Budi S", "budi", "petugas", true)).status, 200);
  EXPECT_EQ(cari(srv, "budi")->salt, salt);
  EXPECT_EQ(cari(srv, "budi")->hash, hash);
  ASSERT_EQ(srv.post("/api/user", userReq(budiId, "Budi S", "budi", "petugas", true, "sandi123")).status, 200);
  EXPECT_NE(cari(srv, "budi")->salt, salt);
  EXPECT_NE(cari(srv, "budi")->hash, hash);
  // This login replaces srv.cookie with budi's session, so the admin cookie is restored before the
  // next edit.
  EXPECT_EQ(k.masuk("budi", "sandi123").status, 200);

  // Another administrator may be demoted: the caller remains an active administrator.
  srv.cookie = k.adminCookie;
  // Budi is first promoted, then demoted and deactivated in one save.
  ASSERT_EQ(srv.post("/api/user", userReq(budiId, "Budi S", "budi", "admin", true)).status, 200);
  ASSERT_EQ(srv.post("/api/user", userReq(budiId, "Budi S", "budi", "petugas", false)).status, 200);
  EXPECT_EQ(cari(srv, "budi")->role, "petugas");
  EXPECT_FALSE(cari(srv, "budi")->aktif);
}

TEST(Akun, SessionFollowsARenameButNotAReusedId) {
  Kantor k;
  ServerUji& srv = k.srv;
  ASSERT_EQ(k.masuk("andi", "sandi123").status, 200);
  const std::string andiCookie = srv.cookie;

  srv.cookie = k.adminCookie;
  // Only the username changes; the session keeps working under the new name.
  ASSERT_EQ(srv.post("/api/user", userReq(k.andiId, "Andi", "andi.w", "petugas", true)).status, 200);
  srv.cookie = andiCookie;
  EXPECT_EQ(k.cekSesi(), 400) << "renamed by the administrator: still logged in";

  // The document is replaced by one where Andi's id belongs to another account (as a restore
  // can do): the old session must not hand that account over.
  {
    // The store's mutex is held while the document is edited directly, as a request would hold it.
    std::lock_guard<std::mutex> lk(srv.store->mu);
    for (auto& u : srv.store->D->users)
      if (u.id == k.andiId) {
        u.username = "citra";
        u.nama = "Citra";
        u.role = "admin";
      }
  }
  // Same id, different account: the old session is refused.
  EXPECT_EQ(k.cekSesi(), 401);
  // Renaming that other account does not let it adopt the old session either.
  srv.cookie = k.adminCookie;
  // Renaming that account through the route does not revive the session.
  ASSERT_EQ(srv.post("/api/user", userReq(k.andiId, "Citra", "citra2", "admin", true)).status, 200);
  srv.cookie = andiCookie;
  EXPECT_EQ(k.cekSesi(), 401);
}

TEST(Akun, PasswordAndLogout) {
  Kantor k;
  ServerUji& srv = k.srv;
  ASSERT_EQ(k.masuk("andi", "sandi123").status, 200);
  // A wrong old password and a new one shorter than six characters are each refused with their own
  // message.
  EXPECT_EQ(srv.post("/api/password", R"({"lama":"sandi12","baru":"baru1234"})").body,
            galat("Kata sandi lama salah"));
  EXPECT_EQ(srv.post("/api/password", R"({"lama":"sandi123","baru":"12345"})").body,
            galat("Kata sandi baru minimal 6 karakter"));
  EXPECT_EQ(srv.post("/api/password", R"({"lama":"sandi123","baru":"baru1234"})").status, 200);
  EXPECT_EQ(srv.store->D->audit.back().aksi, "Mengganti kata sandi sendiri");
  EXPECT_EQ(srv.store->D->audit.back().oleh, "Andi");
  EXPECT_EQ(k.cekSesi(), 400) << "the caller's session stays valid";

  const std::string andiCookie = srv.cookie;
  Jawab j = srv.post("/api/logout", "");
  EXPECT_EQ(j.status, 200);
  // rfind from position 0 checks the header starts with an emptied cookie that expires at once.
  EXPECT_EQ(j.header("Set-Cookie").rfind("lorvika_sesi=; Path=/; Max-Age=0", 0), 0u);
  srv.cookie = andiCookie;
  // The saved cookie is dead after logout, and only the new password logs in.
  EXPECT_EQ(k.cekSesi(), 401);
  EXPECT_EQ(k.masuk("andi", "sandi123").body, kSalah);
  EXPECT_EQ(k.masuk("andi", "baru1234").status, 200);
}
