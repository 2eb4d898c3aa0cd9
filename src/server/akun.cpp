/*
 * Implements the account handlers: first set-up, login with a limit on failures, logout, changing
 * one's own password, and adding or editing users. A password is stored as a salt plus hashSandi
 * of salt and password, both set through aturSandi. Failed logins are kept in gGagal under the
 * lowercased, trimmed user name, and a name with kGagalMaks failures in the last ten minutes is
 * refused before any password check. Handlers that return an error after changing accounts rely on
 * the dispatcher to put the document back.
 */
#include "server/akun.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "server/sesi.h"
#include "store/clock.h"
#include "store/teks.h"

namespace lorvika {

namespace {

// Login key -> times (ms) of recent failures. Used only under the store lock.
std::map<std::string, std::vector<int64_t>> gGagal;

// Ten minutes in milliseconds; failures older than this no longer count.
constexpr int64_t kJendelaGagalMs = 600 * 1000;
constexpr size_t kGagalMaks = 8;

struct ReqSetup {
  std::string kost, nama, username, password;
  static constexpr auto fields() {
    return std::tuple{fld("kost", &ReqSetup::kost), fld("nama", &ReqSetup::nama),
                      fld("username", &ReqSetup::username), fld("password", &ReqSetup::password)};
  }
};

struct ReqLogin {
  std::string username, password;
  static constexpr auto fields() {
    return std::tuple{fld("username", &ReqLogin::username), fld("password", &ReqLogin::password)};
  }
};

struct ReqPassword {
  std::string lama, baru;
  static constexpr auto fields() {
    return std::tuple{fld("lama", &ReqPassword::lama), fld("baru", &ReqPassword::baru)};
  }
};

struct ReqUser {
  int64_t id = 0;
  std::string nama, username, password, role;
  bool aktif = false;
  static constexpr auto fields() {
    return std::tuple{fld("id", &ReqUser::id),           fld("nama", &ReqUser::nama),
                      fld("username", &ReqUser::username), fld("password", &ReqUser::password),
                      fld("role", &ReqUser::role),       fld("aktif", &ReqUser::aktif)};
  }
};

// Each new password gets a new salt from acak(8).
void aturSandi(User& u, const std::string& password) {
  u.salt = acak(8);
  u.hash = hashSandi(u.salt, password);
}

}  // namespace

void resetGagalLogin() { gGagal.clear(); }

Hasil apiSetup(Ctx& c) {
  Data& d = *c.s.D;
  // Set-up runs only while there are no users; after that it always fails.
  if (!d.users.empty()) return gagal("Aplikasi sudah disiapkan");
  ReqSetup q;
  if (auto e = c.bind(q)) return e;
  std::string kost = trim(q.kost), nama = trim(q.nama);
  if (kost.empty() || nama.empty()) return gagal("Nama kost dan nama admin wajib diisi");
  if (q.password.size() < 6) return gagal("Kata sandi minimal 6 karakter");
  d.settings.nama = kost;
  d.settings.pemilik = nama;
  User u;
  u.id = c.s.id();
  u.nama = nama;
  u.username = lower(trim(q.username));
  // An empty user name becomes admin; names are stored trimmed and lowercased, the same form login
  // looks up.
  if (u.username.empty()) u.username = "admin";
  u.role = "admin";
  u.aktif = true;
  aturSandi(u, q.password);
  d.users.push_back(u);
  c.s.audit(u.nama, "Menyiapkan aplikasi");
  masukkan(c, u);
  // Set-up saves by itself so that a failed first write undoes the account (the dispatcher rolls
  // back on this error) and the form can simply be sent again.
  if (auto e = c.s.save()) return gagal(e->msg);
  return {};
}

Hasil apiLogin(Ctx& c) {
  ReqLogin q;
  if (auto e = c.bind(q)) return e;
  std::string key = lower(trim(q.username));
  int64_t now = sekarangMs();
  // operator[] makes an entry for any name that is tried, so failures are counted for unknown
  // names too.
  auto& daftar = gGagal[key];
  std::erase_if(daftar, [&](int64_t t) { return now - t >= kJendelaGagalMs; });
  // With 8 failures still inside the window the attempt is refused, even with the right password;
  // each failure stops counting 10 minutes after it happened.
  if (daftar.size() >= kGagalMaks) return gagal("Terlalu banyak percobaan. Coba lagi 10 menit lagi.");
  for (const auto& u : c.s.D->users) {
    if (u.username != key || !u.aktif) continue;
    // Only active accounts whose hash matches pass; a success clears that name's failures.
    if (u.hash != hashSandi(u.salt, q.password)) continue;
    masukkan(c, u);
    gGagal.erase(key);
    return {};
  }
  daftar.push_back(now);
  return gagal("Nama pengguna atau kata sandi salah");
}

Hasil apiLogout(Ctx& c) {
  std::string token = cookieSesi(c.r);
  // The cookie is cleared in the answer even when there was no session.
  if (!token.empty()) hapusSesi(token);
  c.w.set_header("Set-Cookie", std::string(kCookieSesi) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax");
  return {};
}

Hasil apiPassword(Ctx& c) {
  ReqPassword q;
  if (auto e = c.bind(q)) return e;
  User* me = nullptr;
  for (auto& u : c.s.D->users)
    if (u.id == c.u->id) me = &u;
  // The old password is checked against the caller's own stored record, found by the id of the
  // session copy.
  if (!me || hashSandi(me->salt, q.lama) != me->hash) return gagal("Kata sandi lama salah");
  if (q.baru.size() < 6) return gagal("Kata sandi baru minimal 6 karakter");
  aturSandi(*me, q.baru);
  c.s.audit(c.oleh(), "Mengganti kata sandi sendiri");
  return {};
}

Hasil apiUser(Ctx& c) {
  ReqUser q;
  if (auto e = c.bind(q)) return e;
  auto& users = c.s.D->users;
  q.username = lower(trim(q.username));
  if (q.nama.empty() || q.username.empty()) return gagal("Nama dan nama pengguna wajib diisi");
  // Any role other than admin is stored as petugas.
  if (q.role != "admin") q.role = "petugas";
  for (const auto& u : users)
    if (u.id != q.id && u.username == q.username) return gagal("Nama pengguna sudah dipakai");
  size_t idx = users.size();
  if (q.id != 0) {
    for (size_t i = 0; i < users.size(); ++i)
      if (users[i].id == q.id) idx = i;
    if (idx == users.size()) return gagal("Pengguna tidak ditemukan");
  } else {
    // A new account (id 0) needs a password of at least 6 characters; its record is appended here,
    // and an error from any later check is undone by the dispatcher.
    if (q.password.size() < 6) return gagal("Kata sandi minimal 6 karakter");
    User baru;
    baru.id = c.s.id();
    users.push_back(baru);
  }
  User& t = users[idx];
  // Acting users may not leave their own account inactive or below admin.
  if (c.u && t.id == c.u->id && !(q.aktif && q.role == "admin"))
    return gagal("Tidak bisa menonaktifkan atau menurunkan peran akun sendiri");
  const std::string namaLama = t.username;
  t.nama = trim(q.nama);
  t.username = q.username;
  t.role = q.role;
  t.aktif = q.aktif;
  // An empty password on an edit keeps the old one.
  if (!q.password.empty()) {
    if (q.password.size() < 6) return gagal("Kata sandi minimal 6 karakter");
    aturSandi(t, q.password);
  }
  // Checked after the change, so demoting or deactivating the last active admin fails.
  bool adaAdmin = std::any_of(users.begin(), users.end(),
                              [](const User& u) { return u.role == "admin" && u.aktif; });
  if (!adaAdmin) return gagal("Harus ada minimal satu admin aktif");
  // Sessions are bound to the account's name as well as its id; a rename must not log it out.
  // Done last: nothing after this point can roll the rename back.
  if (!namaLama.empty() && namaLama != t.username) gantiNamaSesi(t.id, namaLama, t.username);
  c.s.audit(c.oleh(), "Menyimpan pengguna " + t.username);
  return {};
}

}  // namespace lorvika
