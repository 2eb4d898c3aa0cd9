#include "server/status.h"

#include <cassert>
#include <map>

#include "billing/hitung.h"
#include "billing/periode.h"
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

// Writes one JSON object straight into the answer, key by key, so the large lists of the state
// are encoded once instead of into separate texts first. Keys must come in byte order, as every
// map answer is written. `lanjutan`: the object was opened by an earlier part of the answer.
class Objek {
 public:
  explicit Objek(Penulis& w, bool lanjutan = false) : w_(w), pertama_(!lanjutan) {}
  template <class T>
  Objek& operator()(std::string_view k, const T& v) {
    assert(pertama_ || akhir_ < k);
    w_.tambah(pertama_ ? '{' : ',');
    pertama_ = false;
    akhir_ = k;
    tulisTeks(w_, k);
    w_.tambah(':');
    tulis(w_, v);
    return *this;
  }
  void tutup() { w_.tambah(pertama_ ? "{}" : "}"); }

 private:
  Penulis& w_;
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

  // The lists are encoded after the lock is released, from this copy of the document: its lists
  // stay as they are now while later requests change their own. The bills, the largest list, are
  // encoded beside everything else.
  struct Jawab {
    Data d;
    bool adaFoto, adaLogo;
    std::string hariIni;
    int64_t v;
    std::vector<UserState> users;
    std::map<std::string, int64_t> deposit;
    std::vector<std::vector<std::string>> jenis;
    Obj user;
  };
  auto j = std::make_shared<const Jawab>(Jawab{d, adaFile(s, kFileFoto), adaFile(s, kFileLogo),
                                              today(), s.v, std::move(users), std::move(deposit),
                                              std::move(jenis), std::move(user)});
  Hasil h;
  h.bagian.push_back([j](Penulis& w) {
    const Data& d = j->d;
    Objek o(w);
    o("adaFoto", j->adaFoto)
        ("adaLogo", j->adaLogo)
        ("audit", d.audit)
        ("biaya", d.biaya)
        ("booking", d.booking)
        ("deposit", j->deposit)
        ("hariIni", j->hariIni)
        ("ingat", d.ingat)
        ("jenisNotif", j->jenis)
        ("kamar", d.kamar)
        ("kas", d.kas)
        ("keluhan", d.keluhan)
        ("meter", d.meter)
        ("payments", d.payments)
        ("penghuni", d.penghuni)
        ("settings", d.settings);
  });
  h.bagian.push_back([j](Penulis& w) {
    const Data& d = j->d;
    Objek o(w, true);
    o("tagihan", d.tagihan)
        ("tipe", d.tipe)
        ("user", j->user)
        ("users", j->users)
        ("v", j->v)
        ("versi", std::string_view(kVersi))
        .tutup();
  });
  return h;
}

}  // namespace lorvika
