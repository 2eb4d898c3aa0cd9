#include "server/status.h"

#include <cassert>
#include <map>

#include "billing/hitung.h"
#include "billing/periode.h"
#include "server/buffer.h"
#include "server/gambar.h"
#include "store/clock.h"

namespace lorvika {

const std::array<std::array<const char*, 3>, 7> kJenisNotif = {{
    {"jt", "11", "Jatuh tempo hari ini"},
    {"ingat", "12", "Saatnya kirim pengingat WA"},
    {"telat", "13", "Tunggakan"},
    {"keluhan", "14", "Keluhan belum selesai"},
    {"booking", "15", "Calon penghuni akan masuk"},
    {"cadangan", "16", "Cadangan data"},
    {"bulanan", "18", "Laporan bulanan (tiap tanggal 1)"},  // 17 is not used
}};

namespace {

// An account as the client sees it: never its salt or hash.
struct UserState {
  int64_t id = 0;
  std::string nama, username, role;
  bool aktif = false;
  static constexpr auto fields() {
    return std::tuple{fld("id", &UserState::id), fld("nama", &UserState::nama),
                      fld("username", &UserState::username), fld("role", &UserState::role),
                      fld("aktif", &UserState::aktif)};
  }
};

// Writes one JSON object straight into out, key by key, so the large lists of the state are
// encoded once into the answer instead of into separate texts first. Keys must come in byte
// order, as every map answer is written.
class Objek {
 public:
  explicit Objek(std::string& out) : out_(out) {}
  template <class T>
  Objek& operator()(std::string_view k, const T& v) {
    assert(pertama_ || akhir_ < k);
    out_.push_back(pertama_ ? '{' : ',');
    pertama_ = false;
    akhir_ = k;
    tulisTeks(out_, k);
    out_.push_back(':');
    tulis(out_, v);
    return *this;
  }
  void tutup() { out_.append(pertama_ ? "{}" : "}"); }

 private:
  std::string& out_;
  std::string_view akhir_;
  bool pertama_ = true;
};

}  // namespace

Hasil apiStatus(Ctx& c) {
  const Data& d = *c.s.D;
  Obj o{
      {"v", json(c.s.v)},
      {"perluSetup", json(d.users.empty())},
      {"kost", json(d.settings.nama)},
      {"tema", json(d.settings.tema)},
      {"adaLogo", json(adaFile(c.s, kFileLogo))},
      {"adaFoto", json(adaFile(c.s, kFileFoto))},
      {"imgV", json(d.settings.imgV)},
  };
  if (c.u) o["user"] = json(c.u->nama);
  return json(o);
}

Hasil apiState(Ctx& c) {
  if (!c.u) return gagal("Silakan masuk lagi", 401);  // the route needs a session
  Store& s = c.s;
  // A GET is never saved by the dispatcher, so bills issued here are saved at once. A failed save
  // is not fatal: the bills stay in memory and the next successful save writes them.
  if (terbitkanSewa(s)) (void)s.save();
  hitung(s);
  const Data& d = *s.D;

  std::vector<UserState> users;
  users.reserve(d.users.size());
  for (const User& u : d.users) users.push_back(UserState{u.id, u.nama, u.username, u.role, u.aktif});
  std::map<std::string, int64_t> deposit;
  for (const auto& [id, n] : depositSemua(s)) deposit.emplace(std::to_string(id), n);
  std::vector<std::vector<std::string>> jenis;
  for (const auto& j : kJenisNotif) jenis.push_back({j[0], j[1], j[2]});
  Obj user{{"id", json(c.u->id)}, {"nama", json(c.u->nama)}, {"role", json(c.u->role)}};

  static thread_local size_t terakhir = 1 << 16;
  std::string out = pinjamBuffer();
  out.reserve(terakhir + terakhir / 8);
  Objek o(out);
  o("adaFoto", adaFile(s, kFileFoto))
      ("adaLogo", adaFile(s, kFileLogo))
      ("audit", d.audit)
      ("biaya", d.biaya)
      ("booking", d.booking)
      ("deposit", deposit)
      ("hariIni", today())
      ("ingat", d.ingat)
      ("jenisNotif", jenis)
      ("kamar", d.kamar)
      ("kas", d.kas)
      ("keluhan", d.keluhan)
      ("meter", d.meter)
      ("payments", d.payments)
      ("penghuni", d.penghuni)
      ("settings", d.settings)
      ("tagihan", d.tagihan)
      ("tipe", d.tipe)
      ("user", user)
      ("users", users)
      ("v", s.v)
      ("versi", std::string_view(kVersi))
      .tutup();
  terakhir = out.size();
  return Json{std::move(out)};
}

}  // namespace lorvika
