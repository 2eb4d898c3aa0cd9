#include "billing/hitung.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "billing/tanggal.h"
#include "store/clock.h"

namespace lorvika {

namespace {

constexpr int64_t kMaks = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Derived sums have no caller to refuse them to: payments and bills are checked where they are
// entered, so a total beyond 64 bits can only come from a hand-made document. It stays pinned at
// the limit instead of wrapping into a false balance.
int64_t tambah(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? kMaks : kMin;
}

int64_t kurang(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? kMaks : kMin;
}

struct Dibayar {
  int64_t pokok = 0;
  int64_t denda = 0;
};

}  // namespace

int64_t hitungDenda(const Settings& st, const Tagihan& t, std::string_view tgl) {
  if (t.dendaTetap) return *t.dendaTetap;
  const Denda& d = st.denda;
  Tgl jt, hari;
  if (d.mode.empty() || d.nilai <= 0 || t.jenis != "sewa" || !uraiTgl(t.jatuhTempo, jt)) return 0;
  // A date that does not read counts as the earliest possible one: never late.
  if (!uraiTgl(tgl, hari)) return 0;
  const int64_t telat = kurang(hariCivil(hari) - hariCivil(jt), d.tenggang);
  if (telat <= 0) return 0;
  if (d.mode == "flat") return d.nilai;
  int64_t jumlah;
  if (__builtin_mul_overflow(telat, d.nilai, &jumlah)) jumlah = kMaks;
  return d.maks > 0 && d.maks < jumlah ? d.maks : jumlah;
}

void hitung(Store& s) {
  Data& d = *s.D;
  std::unordered_map<int64_t, Dibayar> bayar;
  bayar.reserve(d.tagihan.size());
  for (const Payment& p : d.payments) {
    if (p.batal) continue;
    for (const PayItem& it : p.items) {
      Dibayar& b = bayar[it.tagihanId];
      int64_t& sum = it.denda ? b.denda : b.pokok;
      sum = tambah(sum, it.jumlah);
    }
  }
  const std::string hariIni = today();
  for (Tagihan& t : d.tagihan) {
    auto it = bayar.find(t.id);
    const Dibayar b = it == bayar.end() ? Dibayar{} : it->second;
    t.dibayar = b.pokok;
    t.dendaDibayar = b.denda;
    if (t.batal) {
      t.denda = 0;
      t.sisa = 0;
      t.status = "batal";
      continue;
    }
    const int64_t pokok = kurang(t.total, t.dibayar);
    // Once the principal is settled only a frozen fee stays owed.
    t.denda = pokok > 0 || t.dendaTetap ? hitungDenda(d.settings, t, hariIni) : 0;
    t.sisa = tambah(std::max<int64_t>(pokok, 0), std::max<int64_t>(kurang(t.denda, t.dendaDibayar), 0));
    if (t.sisa == 0) t.status = "lunas";
    else if (!t.jatuhTempo.empty() && t.jatuhTempo < hariIni) t.status = "telat";
    else if (t.dibayar <= 0) t.status = "belum";
    else t.status = "sebagian";
  }
}

namespace {

// What a check-out settled out of the deposit: arrears, damage and the refund.
int64_t dipakai(const Penghuni& p) {
  if (!p.checkout) return 0;
  const Checkout& c = *p.checkout;
  return tambah(tambah(c.tunggakan, c.kerusakan), c.kembali);
}

}  // namespace

int64_t depositDipegang(const Store& s, int64_t penghuniId) {
  int64_t n = 0;
  for (const Tagihan& t : s.D->tagihan)
    if (t.penghuniId == penghuniId && t.jenis == "deposit" && !t.batal) n = tambah(n, t.dibayar);
  for (const Penghuni& p : s.D->penghuni)
    if (p.id == penghuniId) {
      n = kurang(n, dipakai(p));
      break;
    }
  return std::max<int64_t>(n, 0);
}

std::unordered_map<int64_t, int64_t> depositSemua(const Store& s) {
  std::unordered_map<int64_t, int64_t> n;
  n.reserve(s.D->penghuni.size());
  for (const Penghuni& p : s.D->penghuni) n.emplace(p.id, 0);
  for (const Tagihan& t : s.D->tagihan) {
    if (t.jenis != "deposit" || t.batal) continue;
    auto it = n.find(t.penghuniId);
    if (it != n.end()) it->second = tambah(it->second, t.dibayar);
  }
  for (const Penghuni& p : s.D->penghuni) n[p.id] = kurang(n[p.id], dipakai(p));
  for (auto& [id, v] : n) v = std::max<int64_t>(v, 0);
  return n;
}

}  // namespace lorvika
