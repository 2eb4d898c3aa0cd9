#include "billing/bayar.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "billing/hitung.h"
#include "billing/tanggal.h"
#include "billing/uang.h"
#include "store/clock.h"
#include "store/teks.h"

namespace lorvika {

namespace {

struct ReqPayment {
  int64_t penghuniId = 0;
  std::string tgl, metode, catatan;
  std::vector<PayItem> items;
  static constexpr auto fields() {
    using R = ReqPayment;
    return std::tuple{fld("penghuniId", &R::penghuniId), fld("tgl", &R::tgl),
                      fld("metode", &R::metode), fld("catatan", &R::catatan),
                      fld("items", &R::items)};
  }
};

struct ReqVoid {
  int64_t id = 0;
  std::string alasan;
  static constexpr auto fields() {
    return std::tuple{fld("id", &ReqVoid::id), fld("alasan", &ReqVoid::alasan)};
  }
};

// What one request pays on one bill. The sums are 128-bit so that lines adding up past int64 are
// compared with the open amount exactly instead of wrapping below it.
struct Dibayar {
  __int128 pokok = 0, denda = 0;
};

bool metodeStaf(const std::string& m) { return m == "Tunai" || m == "Transfer" || m == "QRIS"; }

// Payments the system records itself stand for money moved at check-in, check-out or a booking's
// conversion; voiding one would unbalance the deposit, so they cannot be voided.
bool metodeOtomatis(const std::string& m) {
  return m == "Potong deposit" || m == "Uang booking" || m == "Saldo awal";
}

}  // namespace

Err bayarInternal(Ctx& c, int64_t penghuniId, const std::string& tgl, const std::string& metode,
                  const std::string& catatan, std::vector<PayItem> items, Payment* out) {
  int64_t total = 0;
  for (const auto& it : items)
    if (!tambahRp(total, it.jumlah)) return gagal(kJumlahTerlaluBesar);
  Payment p;
  p.id = c.s.id();
  p.no = c.s.nomor("KW", tgl);
  p.tgl = tgl;
  p.waktu = waktuStr();
  p.penghuniId = penghuniId;
  p.items = std::move(items);
  p.total = total;
  p.metode = metode;
  p.catatan = catatan;
  if (c.u) {
    p.userId = c.u->id;
    p.userNama = c.u->nama;
  }
  c.s.D->payments.push_back(std::move(p));
  if (out) *out = c.s.D->payments.back();
  return std::nullopt;
}

std::vector<PayItem> alokasi(Store& s, int64_t penghuniId, int64_t jumlah, std::string_view jenis,
                             std::string_view kecuali) {
  std::vector<PayItem> lines;
  hitung(s);
  if (jumlah < 1) return lines;
  Data& d = *s.D;
  std::vector<Tagihan*> buka;
  for (auto& t : d.tagihan)
    if (t.penghuniId == penghuniId && !t.batal && t.sisa > 0 && (kecuali.empty() || t.jenis != kecuali))
      buka.push_back(&t);
  std::stable_sort(buka.begin(), buka.end(), [&](const Tagihan* a, const Tagihan* b) {
    bool pa = a->jenis == jenis, pb = b->jenis == jenis;
    if (pa != pb) return pa;
    return a->jatuhTempo < b->jatuhTempo;
  });
  int64_t sisa = jumlah;
  for (Tagihan* t : buka) {
    if (sisa < 1) break;
    // Open amounts in 128 bits: a hand-made document may hold totals whose difference overflows.
    __int128 pokok = __int128(t->total) - t->dibayar;
    if (pokok > 0) {
      int64_t n = pokok < sisa ? int64_t(pokok) : sisa;
      lines.push_back(PayItem{t->id, false, n});
      sisa -= n;
      if (n == pokok && !t->dendaTetap) t->dendaTetap = t->denda;
    }
    __int128 denda = __int128(t->denda) - t->dendaDibayar;
    if (denda > 0 && sisa > 0) {
      int64_t n = denda < sisa ? int64_t(denda) : sisa;
      lines.push_back(PayItem{t->id, true, n});
      sisa -= n;
    }
  }
  return lines;
}

Hasil apiPayment(Ctx& c) {
  ReqPayment q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  auto ph = std::find_if(d.penghuni.begin(), d.penghuni.end(),
                         [&](const Penghuni& p) { return p.id == q.penghuniId; });
  if (ph == d.penghuni.end()) return gagal("Penghuni tidak ditemukan");
  Tgl tgl;
  if (!uraiTgl(q.tgl, tgl)) return gagal("Tanggal tidak valid");
  if (q.tgl > today()) return gagal("Tanggal pembayaran tidak boleh di masa depan");
  if (!metodeStaf(q.metode)) return gagal("Metode pembayaran tidak dikenal");
  hitung(c.s);

  std::unordered_map<int64_t, size_t> indeks;
  indeks.reserve(d.tagihan.size());
  for (size_t i = 0; i < d.tagihan.size(); ++i) indeks.emplace(d.tagihan[i].id, i);
  std::unordered_map<int64_t, Dibayar> sum;
  std::vector<PayItem> lines;
  for (const auto& it : q.items) {
    if (it.jumlah <= 0) continue;
    auto ix = indeks.find(it.tagihanId);
    if (ix == indeks.end()) return gagal("Tagihan tidak valid");
    const Tagihan& t = d.tagihan[ix->second];
    if (t.penghuniId != ph->id || t.batal) return gagal("Tagihan tidak valid");
    Dibayar& b = sum[t.id];
    if (it.denda) {
      b.denda += it.jumlah;
      if (b.denda > __int128(t.denda) - t.dendaDibayar)
        return gagal(strf("Pembayaran denda %s melebihi sisa denda", t.no.c_str()));
    } else {
      b.pokok += it.jumlah;
      if (b.pokok > __int128(t.total) - t.dibayar)
        return gagal(strf("Pembayaran %s melebihi sisa tagihan", t.no.c_str()));
    }
    lines.push_back(it);
  }
  if (lines.empty()) return gagal("Tidak ada yang dibayar");

  // Freeze the fee of every bill this payment completes or pays a fee on, at its amount on the
  // payment date, so it neither keeps growing nor vanishes with the settled principal. It is
  // never frozen below what has been paid towards it (earlier payments and this one), whatever
  // the order of the lines, so no fee money is left standing against nothing.
  for (const auto& it : lines) {
    Tagihan& t = d.tagihan[indeks[it.tagihanId]];
    if (t.dendaTetap) continue;
    const Dibayar& b = sum[t.id];
    if (!it.denda && __int128(t.dibayar) + b.pokok < t.total) continue;
    __int128 dibayar = __int128(t.dendaDibayar) + b.denda;  // <= t.denda, checked above
    int64_t tetap = hitungDenda(d.settings, t, q.tgl);
    if (dibayar > tetap) tetap = int64_t(dibayar);
    t.dendaTetap = tetap;
  }

  Payment p;
  if (auto e = bayarInternal(c, ph->id, q.tgl, q.metode, trim(q.catatan), std::move(lines), &p)) return e;
  c.s.audit(c.oleh(), strf("Menerima pembayaran %s dari %s Rp%lld", p.no.c_str(), ph->nama.c_str(),
                           static_cast<long long>(p.total)));
  return json(p);
}

Hasil apiPaymentVoid(Ctx& c) {
  ReqVoid q;
  if (auto e = c.bind(q)) return e;
  if (trim(q.alasan).empty()) return gagal("Tulis alasan pembatalan");
  Data& d = *c.s.D;
  auto p = std::find_if(d.payments.begin(), d.payments.end(),
                        [&](const Payment& x) { return x.id == q.id; });
  if (p == d.payments.end()) return gagal("Kuitansi tidak ditemukan");
  if (p->batal) return gagal("Kuitansi sudah dibatalkan");
  if (metodeOtomatis(p->metode))
    return gagal("Kuitansi otomatis (potong deposit / uang booking) tidak bisa dibatalkan");
  p->batal = Void{c.oleh(), waktuStr(), q.alasan};
  // The fees this payment froze were frozen because of it; without it they follow the rule again.
  std::unordered_set<int64_t> ids;
  for (const auto& it : p->items) ids.insert(it.tagihanId);
  for (auto& t : d.tagihan)
    if (ids.count(t.id)) t.dendaTetap.reset();
  c.s.audit(c.oleh(), strf("Membatalkan kuitansi %s: %s", p->no.c_str(), q.alasan.c_str()));
  return {};
}

}  // namespace lorvika
