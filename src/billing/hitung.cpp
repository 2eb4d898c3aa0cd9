#include "billing/hitung.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>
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

// Sums paid per bill id in one open-addressing table kept between calls: a node per bill
// (std::unordered_map) costs an allocation each and scatters the sums over memory, which made
// this pass several times slower on a large document.
class SumPerTagihan {
 public:
  void mulai(size_t n) {
    geser_ = 64 - 6;
    while ((size_t(1) << (64 - geser_)) < n + n / 2) --geser_;
    slot_.assign(size_t(1) << (64 - geser_), Slot{});
    isi_ = 0;
  }
  Dibayar& operator[](int64_t id) {
    if (4 * (isi_ + 1) > 3 * slot_.size()) besarkan();
    Slot& s = slot_[posisi(id)];
    if (!s.ada) {
      s = Slot{id, {}, true};
      ++isi_;
    }
    return s.b;
  }
  Dibayar ambil(int64_t id) const {
    const Slot& s = slot_[posisi(id)];
    return s.ada ? s.b : Dibayar{};
  }

 private:
  struct Slot {
    int64_t id = 0;
    Dibayar b;
    bool ada = false;
  };
  // The slot holding id, or the free slot where it belongs (Fibonacci hashing, linear probing).
  size_t posisi(int64_t id) const {
    const size_t mask = slot_.size() - 1;
    size_t i = static_cast<size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> geser_);
    while (slot_[i].ada && slot_[i].id != id) i = (i + 1) & mask;
    return i;
  }
  void besarkan() {
    std::vector<Slot> lama = std::move(slot_);
    mulai(lama.size());
    for (const Slot& s : lama)
      if (s.ada) (*this)[s.id] = s.b;
  }
  std::vector<Slot> slot_;
  size_t isi_ = 0;
  int geser_ = 58;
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
  static std::mutex mu;  // callers normally hold the store lock already; this one keeps it safe
  static SumPerTagihan bayar;
  std::lock_guard<std::mutex> lk(mu);
  bayar.mulai(d.tagihan.size());
  for (const Payment& p : std::as_const(d.payments)) {
    if (p.batal) continue;
    for (const PayItem& it : p.items) {
      Dibayar& b = bayar[it.tagihanId];
      int64_t& sum = it.denda ? b.denda : b.pokok;
      sum = tambah(sum, it.jumlah);
    }
  }
  const std::string hariIni = today();
  // Values are written only where they changed: a list still shared with another copy of the
  // document (a POST's undo copy, an answer being sent) is then copied only when something did.
  const Daftar<Tagihan>& tagihan = d.tagihan;
  for (size_t i = 0; i < tagihan.size(); ++i) {
    const Tagihan& t = tagihan[i];
    const Dibayar b = bayar.ambil(t.id);
    int64_t denda = 0, sisa = 0;
    const char* status = "batal";
    if (!t.batal) {
      const int64_t pokok = kurang(t.total, b.pokok);
      // Once the principal is settled only a frozen fee stays owed.
      denda = pokok > 0 || t.dendaTetap ? hitungDenda(d.settings, t, hariIni) : 0;
      sisa = tambah(std::max<int64_t>(pokok, 0), std::max<int64_t>(kurang(denda, b.denda), 0));
      if (sisa == 0) status = "lunas";
      else if (!t.jatuhTempo.empty() && t.jatuhTempo < hariIni) status = "telat";
      else if (b.pokok <= 0) status = "belum";
      else status = "sebagian";
    }
    if (t.dibayar == b.pokok && t.dendaDibayar == b.denda && t.denda == denda && t.sisa == sisa &&
        t.status == status)
      continue;
    Tagihan& u = d.tagihan[i];
    u.dibayar = b.pokok;
    u.dendaDibayar = b.denda;
    u.denda = denda;
    u.sisa = sisa;
    u.status = status;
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
  const Data& d = *s.D;
  int64_t n = 0;
  for (const Tagihan& t : d.tagihan)
    if (t.penghuniId == penghuniId && t.jenis == "deposit" && !t.batal) n = tambah(n, t.dibayar);
  for (const Penghuni& p : d.penghuni)
    if (p.id == penghuniId) {
      n = kurang(n, dipakai(p));
      break;
    }
  return std::max<int64_t>(n, 0);
}

std::unordered_map<int64_t, int64_t> depositSemua(const Store& s) {
  const Data& d = *s.D;
  std::unordered_map<int64_t, int64_t> n;
  n.reserve(d.penghuni.size());
  for (const Penghuni& p : d.penghuni) n.emplace(p.id, 0);
  for (const Tagihan& t : d.tagihan) {
    if (t.jenis != "deposit" || t.batal) continue;
    auto it = n.find(t.penghuniId);
    if (it != n.end()) it->second = tambah(it->second, t.dibayar);
  }
  for (const Penghuni& p : d.penghuni) n[p.id] = kurang(n[p.id], dipakai(p));
  for (auto& [id, v] : n) v = std::max<int64_t>(v, 0);
  return n;
}

}  // namespace lorvika
