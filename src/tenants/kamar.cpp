/*
 * Handles rooms: adding or editing one, adding a numbered series, and deleting one, all against
 * the document in c.s.D. Names are compared case-folded through lipatHuruf, so no two rooms differ
 * only by letter case. After every add or edit the room list is re-sorted with urutKamar, which
 * compares by block and then by alami. alami splits each name into a prefix and its trailing
 * number with pecahAngka. Each change writes an audit entry under the acting user.
 */
#include "tenants/kamar.h"

#include <algorithm>
#include <limits>
#include <set>

#include "store/teks.h"
#include "tenants/huruf.h"

namespace lorvika {

namespace {

// Largest series one call may add.
constexpr int64_t kBanyakMaks = 300;

// The series is named awalan plus each number from dari to sampai inclusive; every room gets
// tipeId, blok and the meter flag.
struct ReqKamarBanyak {
  std::string awalan, blok;
  int64_t dari = 0, sampai = 0, tipeId = 0;
  bool meter = false;
  static constexpr auto fields() {
    using R = ReqKamarBanyak;
    return std::tuple{fld("awalan", &R::awalan), fld("blok", &R::blok), fld("dari", &R::dari),
                      fld("sampai", &R::sampai), fld("tipeId", &R::tipeId),
                      fld("meter", &R::meter)};
  }
};

struct ReqId {
  int64_t id = 0;
  static constexpr auto fields() { return std::tuple{fld("id", &ReqId::id)}; }
};

bool adaTipe(const Data& d, int64_t tipeId) {
  return std::any_of(d.tipe.begin(), d.tipe.end(), [&](const Tipe& t) { return t.id == tipeId; });
}

}  // namespace

// Walks back over the trailing digits, so for "A10" awal ends at 1, n becomes 10 and the prefix is
// lipatHuruf("A").
std::pair<std::string, int64_t> pecahAngka(std::string_view s) {
  size_t awal = s.size();
  while (awal > 0 && s[awal - 1] >= '0' && s[awal - 1] <= '9') --awal;
  int64_t n = 0;
  for (size_t i = awal; i < s.size(); ++i) {
    // On overflow n is clamped to the int64 maximum, so two very long digit runs tie here and only
    // alami's last byte comparison separates them.
    if (__builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, s[i] - '0', &n)) {
      n = std::numeric_limits<int64_t>::max();
      break;
    }
  }
  return {lipatHuruf(s.substr(0, awal)), n};
}

bool alami(std::string_view a, std::string_view b) {
  auto [pa, na] = pecahAngka(a);
  auto [pb, nb] = pecahAngka(b);
  if (pa != pb) return pa < pb;
  if (na != nb) return na < nb;
  // Same prefix and number: "A01" against "A1" gives "a" and 1 on both sides, and '0' < '1' puts
  // "A01" first.
  return a < b;
}

bool urutKamar(const Kamar& a, const Kamar& b) {
  if (a.blok == b.blok) return alami(a.nama, b.nama);
  return a.blok < b.blok;
}

void urutkanKamar(Data& d) { std::stable_sort(d.kamar.begin(), d.kamar.end(), urutKamar); }

Hasil apiKamar(Ctx& c) {
  Kamar q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  q.nama = trim(q.nama);
  // The name is trimmed first, so a name of only spaces counts as empty.
  if (q.nama.empty()) return gagal("Nomor / nama kamar wajib diisi");
  if (!adaTipe(d, q.tipeId)) return gagal("Pilih tipe kamar (buat dulu di Pengaturan)");
  std::string lipat = lipatHuruf(q.nama);
  // The room being edited is skipped by id, so renaming "a1" to "A1" is allowed.
  for (const auto& k : d.kamar)
    if (k.id != q.id && lipatHuruf(k.nama) == lipat) return gagal(strf("Kamar %s sudah ada", q.nama.c_str()));
  // Any status other than "perbaikan" is stored as "siap".
  if (q.status != "perbaikan") q.status = "siap";
  // A nonzero id replaces the whole stored room with the request.
  if (q.id != 0) {
    auto it = std::find_if(d.kamar.begin(), d.kamar.end(), [&](const Kamar& k) { return k.id == q.id; });
    if (it == d.kamar.end()) return gagal("Kamar tidak ditemukan");
    *it = q;
    c.s.audit(c.oleh(), "Mengubah kamar " + q.nama);
  } else {
    q.id = c.s.id();
    d.kamar.push_back(q);
    c.s.audit(c.oleh(), "Menambah kamar " + q.nama);
  }
  // Re-sorts after an add or an edit, because either can change the name or the block.
  urutkanKamar(d);
  return {};
}

Hasil apiKamarBanyak(Ctx& c) {
  ReqKamarBanyak q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  if (!adaTipe(d, q.tipeId)) return gagal("Pilih tipe kamar");
  // sampai - dari cannot overflow once 0 <= dari <= sampai.
  if (q.dari < 0 || q.sampai < q.dari || q.sampai - q.dari >= kBanyakMaks)
    return gagal("Rentang nomor tidak valid (maks. 300 kamar sekali tambah)");
  std::string awalan = trim(q.awalan);
  // Holds the folded names of existing rooms and of rooms added so far, so duplicates inside the
  // series are caught too.
  std::set<std::string> ada;
  for (const auto& k : d.kamar) ada.insert(lipatHuruf(k.nama));
  int64_t n = 0;
  for (int64_t i = 0; i <= q.sampai - q.dari; ++i) {
    std::string nama = awalan + std::to_string(q.dari + i);
    // Name already taken: skipped without error. With awalan "A", dari 1, sampai 3 and an existing
    // "a2", only A1 and A3 are added, and n is 2.
    if (!ada.insert(lipatHuruf(nama)).second) continue;
    d.kamar.push_back(Kamar{c.s.id(), nama, q.tipeId, q.blok, "siap", "", q.meter});
    ++n;
  }
  urutkanKamar(d);
  c.s.audit(c.oleh(), strf("Menambah %lld kamar sekaligus", static_cast<long long>(n)));
  // Answers with the number of rooms actually added, which can be 0.
  return json(Obj{{"n", json(n)}});
}

Hasil apiKamarDelete(Ctx& c) {
  ReqId q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  // Former tenants keep their room id for their history and documents, so a room they name stays.
  for (const auto& p : d.penghuni)
    if (p.kamarId == q.id)
      return gagal("Kamar ini punya riwayat penghuni, tidak bisa dihapus. Ubah statusnya saja.");
  auto it = std::find_if(d.kamar.begin(), d.kamar.end(), [&](const Kamar& k) { return k.id == q.id; });
  if (it == d.kamar.end()) return gagal("Kamar tidak ditemukan");
  // The name is copied because erase invalidates the iterator.
  std::string nama = it->nama;
  d.kamar.erase(it);
  c.s.audit(c.oleh(), "Menghapus kamar " + nama);
  return {};
}

}  // namespace lorvika
