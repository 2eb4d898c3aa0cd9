#include "billing/periode.h"

#include <algorithm>

#include "billing/tanggal.h"
#include "store/clock.h"

namespace lorvika {

namespace {

constexpr int kSiklusMaks = 1999;    // cycles looked at by periodeBerjalan
constexpr int kTagihanPerPass = 240;  // bills per tenant per pass: twenty years of months
// terbitH is 0..30 as saved by the settings; a restored document may hold anything, and any limit
// beyond ten thousand years bills exactly the same, so larger values are cut there.
constexpr int64_t kTerbitHMaks = 3650000;
// Cycles are 1, 3, 6 or 12 months as saved; a longer one (a million years, the reach of
// tambahBulan) is beyond any date a document holds and is cut or left unbilled.
constexpr int64_t kSiklusBatas = int64_t{12} * 1000000;

// The monthly anchor k of a tenant who checked in on m: always computed from the check-in day, so
// a check-in on the 31st returns to the 31st after a short month instead of drifting.
Tgl anchor(const Tgl& m, int64_t k) { return tambahBulan(m, k, m.d); }

// The smallest k >= 0 whose anchor is on or after s. anchor(k) lies in the k-th month after the
// check-in month, so only the anchor in s's own month can fall before s.
int64_t anchorBerikut(const Tgl& m, const Tgl& s) {
  int64_t k = std::max<int64_t>(0, (int64_t{s.y} - m.y) * 12 + (s.m - m.m));
  if (hariCivil(anchor(m, k)) < hariCivil(s)) ++k;
  return k;
}

}  // namespace

std::string periodeBerjalan(std::string_view masuk, int64_t siklus, std::string_view tanggal) {
  Tgl m;
  if (!uraiTgl(masuk, m)) return std::string(tanggal);
  siklus = std::clamp<int64_t>(siklus, 1, kSiklusBatas);
  Tgl t;
  // An unreadable date counts as the earliest one: it lies in the first period.
  if (!uraiTgl(tanggal, t)) return std::string(masuk);
  const int64_t hariT = hariCivil(t);
  Tgl hasil = m;
  for (int64_t i = 1; i <= kSiklusMaks; ++i) {
    Tgl a = anchor(m, i * siklus);
    if (hariCivil(a) > hariT) break;
    hasil = a;
  }
  return tglStr(hasil);
}

std::optional<std::vector<Item>> itemSewa(const Store& s, const Penghuni& p,
                                          const std::string& mulai, const std::string& sampai,
                                          int64_t& total) {
  std::vector<Item> items;
  items.reserve(1 + p.biaya.size());
  int64_t jumlah = 0;
  if (__builtin_mul_overflow(p.siklus, p.tarif, &jumlah)) return std::nullopt;
  items.push_back(Item{strf("Sewa kamar %s (%s - %s)", s.namaKamar(p.kamarId).c_str(),
                            tglID(mulai).c_str(), tglID(sampai).c_str()),
                       jumlah});
  total = jumlah;
  for (int64_t fid : p.biaya) {
    auto f = std::find_if(s.D->biaya.begin(), s.D->biaya.end(),
                          [&](const Biaya& b) { return b.id == fid; });
    if (f == s.D->biaya.end() || !f->bulanan || f->tarif <= 0) continue;
    if (__builtin_mul_overflow(p.siklus, f->tarif, &jumlah)) return std::nullopt;
    if (__builtin_add_overflow(total, jumlah, &total)) return std::nullopt;
    std::string nama = p.siklus < 2 ? f->nama
                                    : strf("%s (%lld bulan)", f->nama.c_str(),
                                           static_cast<long long>(p.siklus));
    items.push_back(Item{std::move(nama), jumlah});
  }
  return items;
}

namespace {

Tagihan& tambahTagihanSewa(Store& s, const Penghuni& p, const std::string& mulai,
                           const std::string& sampai, std::vector<Item> items, int64_t total) {
  Tagihan t;
  // The id is drawn before the number, and the number carries the period's month, not today's.
  t.id = s.id();
  t.no = s.nomor("TG", mulai);
  t.penghuniId = p.id;
  t.kamarId = p.kamarId;
  t.jenis = "sewa";
  t.periode = tglID(mulai) + " - " + tglID(sampai);
  t.mulai = mulai;
  t.sampai = sampai;
  t.jatuhTempo = mulai;
  t.items = std::move(items);
  t.total = total;
  t.dibuat = waktuStr();
  t.oleh = "otomatis";
  s.D->tagihan.push_back(std::move(t));
  return s.D->tagihan.back();
}

}  // namespace

Tagihan& buatTagihanSewa(Store& s, const Penghuni& p, const std::string& mulai,
                         const std::string& sampai) {
  int64_t total = 0;
  auto items = itemSewa(s, p, mulai, sampai, total);
  if (!items) return tambahTagihanSewa(s, p, mulai, sampai, {}, 0);
  return tambahTagihanSewa(s, p, mulai, sampai, std::move(*items), total);
}

bool terbitkanSewa(Store& s) {
  Tgl hariIni;
  if (!uraiTgl(today(), hariIni)) return false;
  const int64_t terbitH = std::clamp<int64_t>(s.D->settings.terbitH, 0, kTerbitHMaks);
  const int64_t batas = hariCivil(hariIni) + terbitH;
  bool ada = false;
  // Read through a const view: the list is made this copy's own (see store/daftar.h) only for a
  // tenant who actually gets a bill.
  const Daftar<Penghuni>& semua = s.D->penghuni;
  for (size_t i = 0; i < semua.size(); ++i) {
    Tgl m, awal;
    if (semua[i].status != "aktif" || semua[i].tagihMulai.empty() || !uraiTgl(semua[i].masuk, m))
      continue;
    if (semua[i].siklus < 1) s.D->penghuni[i].siklus = 1;
    if (semua[i].siklus > kSiklusBatas) continue;
    if (!uraiTgl(semua[i].tagihMulai, awal) || hariCivil(awal) > batas) continue;
    Penghuni& p = s.D->penghuni[i];
    for (int n = 0; n < kTagihanPerPass; ++n) {
      Tgl mulai;
      if (!uraiTgl(p.tagihMulai, mulai) || hariCivil(mulai) > batas) break;
      const int64_t k = anchorBerikut(m, mulai);
      const Tgl lanjut = anchor(m, k + p.siklus);
      const std::string sampai = tglStr(tambahHari(lanjut, -1));
      int64_t total = 0;
      auto items = itemSewa(s, p, p.tagihMulai, sampai, total);
      // Amounts that do not fit stop this tenant's billing, like an unreadable date does.
      if (!items) break;
      tambahTagihanSewa(s, p, p.tagihMulai, sampai, std::move(*items), total);
      p.tagihMulai = tglStr(lanjut);
      ada = true;
    }
  }
  return ada;
}

}  // namespace lorvika
