/*
 * Gathers what each tenant owes within a date window and formats texts used to describe it.
 * jatuhTempoAntara collects open bills due in the window and, for active tenants whose first rent
 * date is still ahead, an estimate of that rent. It sorts them by date and folds them into one
 * GrupJT per tenant with the summed amount and distinct tenant|date keys. The other functions
 * format tenant labels and rupiah amounts and do day arithmetic on date texts.
 */
#include "notify/jatuh_tempo.h"

#include <algorithm>
#include <unordered_map>

#include "billing/tanggal.h"
#include "store/clock.h"
#include "store/err.h"

namespace lorvika {

namespace {

struct ItemJT {
  int64_t pid;
  std::string jt;
  int64_t sisa;
};

// The rent of one full cycle with the tenant's monthly fees, as the next rent bill will carry it.
int64_t sewaSiklus(const Data& d, const Penghuni& p) {
  int64_t bulanan = p.tarif;
  for (int64_t id : p.biaya)
    for (const auto& b : d.biaya)
      if (b.id == id && b.bulanan && b.tarif > 0) bulanan += b.tarif;
  // A cycle below 1 counts as 1: tarif 800000 plus a monthly fee of 50000 with siklus 3 gives
  // 2550000.
  return std::max<int64_t>(p.siklus, 1) * bulanan;
}

}  // namespace

std::vector<GrupJT> jatuhTempoAntara(const Data& d, std::string_view dari, std::string_view sampai) {
  std::vector<ItemJT> items;
  auto dalam = [&](std::string_view t) { return t >= dari && t <= sampai; };
  for (const auto& t : d.tagihan)
    if (t.sisa >= 1 && t.status != "batal" && dalam(t.jatuhTempo))
      items.push_back({t.penghuniId, t.jatuhTempo, t.sisa});
  // Tenants whose tagihMulai is already before today are left out of the estimate.
  const std::string hari = today();
  for (const auto& p : d.penghuni)
    if (p.status == "aktif" && !p.tagihMulai.empty() && p.tagihMulai >= hari && dalam(p.tagihMulai))
      items.push_back({p.id, p.tagihMulai, sewaSiklus(d, p)});
  // The stable sort keeps bills before rent estimates that share a date.
  std::stable_sort(items.begin(), items.end(),
                   [](const ItemJT& a, const ItemJT& b) { return a.jt < b.jt; });

  std::vector<GrupJT> grup;
  std::unordered_map<int64_t, size_t> ke;
  for (const auto& it : items) {
    // A tenant's group is created at its earliest item, so the group's date is that earliest date.
    auto [pos, baru] = ke.try_emplace(it.pid, grup.size());
    if (baru) grup.push_back(GrupJT{it.pid, it.jt, 0, {}});
    GrupJT& g = grup[pos->second];
    g.sisa += it.sisa;
    // A tenant with two items on one date sums both amounts but keeps one key.
    std::string key = strf("%lld|%s", static_cast<long long>(it.pid), it.jt.c_str());
    if (std::find(g.keys.begin(), g.keys.end(), key) == g.keys.end()) g.keys.push_back(key);
  }
  return grup;
}

std::string labelPenghuni(const Data& d, int64_t id) {
  for (const auto& p : d.penghuni) {
    if (p.id != id) continue;
    std::string kamar = "-";
    for (const auto& k : d.kamar)
      if (k.id == p.kamarId) kamar = k.nama;
    // A missing or nameless room gives the tenant's name alone; an unknown tenant gives "-".
    if (kamar.empty() || kamar == "-") return p.nama;
    return p.nama + " (" + kamar + ")";
  }
  return "-";
}

std::string rpID(int64_t n) {
  // The magnitude as unsigned, so the most negative value has a text too.
  uint64_t m = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digit = std::to_string(m), out;
  for (size_t i = 0; i < digit.size(); ++i) {
    // A dot goes before each group of three digits counted from the right: 1234567 becomes
    // "1.234.567".
    if (i > 0 && (digit.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digit[i]);
  }
  return (n < 0 ? "-Rp" : "Rp") + out;
}

std::string tambahHariStr(std::string_view tgl, int64_t n) {
  Tgl t;
  // An unparseable date is returned unchanged.
  if (!uraiTgl(tgl, t)) return std::string(tgl);
  return tglStr(tambahHari(t, n));
}

int64_t selisihHari(std::string_view a, std::string_view b) {
  Tgl ta, tb;
  // Either date failing to parse gives 0 days; otherwise the result counts from a to b, so
  // 2024-06-01 to 2024-06-04 gives (72 + 12) / 24 = 3.
  if (!uraiTgl(a, ta) || !uraiTgl(b, tb)) return 0;
  // Elapsed hours plus 12, divided by 24 and truncated toward zero.
  int64_t hari = hariCivil(tb) - hariCivil(ta);
  return (hari * 24 + 12) / 24;
}

}  // namespace lorvika
