/*
 * Handles two changes to an active tenant's stay: moving to another room and checking out. Both
 * look the tenant up with cariAktif and refuse anyone who is not "aktif". A move records a history
 * entry and, when a rate is given, the new rate. Check-out first runs hitung. It then voids unpaid
 * rent for periods after the departure date and spends the held deposit: on open bills if asked,
 * then on a damage bill created for the purpose. The money moves through bayarInternal, whose
 * error is returned at once. The rest of the deposit is recorded as returned, and the tenant is
 * marked "keluar".
 */
#include "tenants/keluar.h"

#include <algorithm>

#include "billing/bayar.h"
#include "billing/hitung.h"
#include "billing/periode.h"
#include "billing/tanggal.h"
#include "billing/uang.h"
#include "store/clock.h"
#include "store/teks.h"

namespace lorvika {

namespace {

// A tarif of 0 or less leaves the tenant's rate unchanged.
struct ReqPindah {
  int64_t id = 0, kamarId = 0, tarif = 0;
  std::string tgl, ket;
  static constexpr auto fields() {
    using R = ReqPindah;
    return std::tuple{fld("id", &R::id), fld("kamarId", &R::kamarId), fld("tarif", &R::tarif),
                      fld("tgl", &R::tgl), fld("ket", &R::ket)};
  }
};

struct ReqKeluar {
  int64_t id = 0;
  std::string tgl, ket, ketRusak;
  int64_t kerusakan = 0;
  bool potongTunggakan = false;
  static constexpr auto fields() {
    using R = ReqKeluar;
    return std::tuple{fld("id", &R::id),           fld("tgl", &R::tgl),
                      fld("ket", &R::ket),         fld("ketRusak", &R::ketRusak),
                      fld("kerusakan", &R::kerusakan), fld("potongTunggakan", &R::potongTunggakan)};
  }
};

// Stops at the first tenant with the id and gives null when that tenant is not active.
Penghuni* cariAktif(Data& d, int64_t id) {
  for (auto& p : d.penghuni)
    if (p.id == id) return p.status == "aktif" ? &p : nullptr;
  return nullptr;
}

}  // namespace

Hasil apiPenghuniPindah(Ctx& c) {
  ReqPindah q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  Penghuni* p = cariAktif(d, q.id);
  if (!p) return gagal("Penghuni tidak aktif");
  auto tujuan = std::find_if(d.kamar.begin(), d.kamar.end(), [&](const Kamar& k) { return k.id == q.kamarId; });
  // The destination must exist and must differ from the tenant's current room.
  if (tujuan == d.kamar.end() || tujuan->id == p->kamarId) return gagal("Pilih kamar tujuan");
  // Only active tenants occupy a room; former tenants of the destination do not block the move.
  for (const auto& x : d.penghuni)
    if (x.status == "aktif" && x.kamarId == tujuan->id)
      return gagal(strf("Kamar %s masih ditempati %s", tujuan->nama.c_str(), x.nama.c_str()));
  // The old room's name is read before kamarId is overwritten.
  const std::string lama = c.s.namaKamar(p->kamarId);
  p->kamarId = tujuan->id;
  // itemSewa checks that a rent bill at the new rate can be built; the total it fills is not used.
  if (q.tarif > 0) {
    p->tarif = q.tarif;
    int64_t total = 0;
    if (!itemSewa(c.s, *p, "", "", total)) return gagal("Tarif tidak valid");
  }
  // An empty date defaults to today's.
  std::string tgl = q.tgl.empty() ? today() : q.tgl;
  // Already issued bills keep their room and amount; the next issued bill is the first at the new
  // room and rate.
  p->riwayat.push_back(Riwayat{tgl, tujuan->id, p->tarif, trim("Pindah dari " + lama + ". " + q.ket)});
  c.s.audit(c.oleh(), strf("Memindah %s dari %s ke %s", p->nama.c_str(), lama.c_str(), tujuan->nama.c_str()));
  return {};
}

Hasil apiPenghuniKeluar(Ctx& c) {
  ReqKeluar q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  Penghuni* p = cariAktif(d, q.id);
  if (!p) return gagal("Penghuni tidak aktif");
  Tgl t;
  if (!uraiTgl(q.tgl, t)) return gagal("Tanggal keluar tidak valid");
  // Compares the date strings byte by byte, which orders them by date in the YYYY-MM-DD form.
  if (q.tgl < p->masuk) return gagal("Tanggal keluar sebelum tanggal masuk");
  hitung(c.s);

  // Rent for periods that start after the departure is not owed, unless something was paid on it.
  for (auto& b : d.tagihan)
    if (b.penghuniId == p->id && b.jenis == "sewa" && !b.batal && b.mulai > q.tgl && b.dibayar == 0 &&
        b.dendaDibayar == 0)
      b.batal = Void{c.oleh(), waktuStr(), "Penghuni keluar sebelum periode ini"};

  Checkout co;
  co.tgl = q.tgl;
  co.ditahan = depositDipegang(c.s, p->id);
  co.ket = q.ket;
  co.oleh = c.oleh();
  // sisa is the deposit not yet spent; it starts at the whole amount held.
  int64_t sisa = co.ditahan;
  if (q.potongTunggakan && co.ditahan > 0) {
    // The deposit never pays the deposit's own unpaid part: those bills are passed over entirely,
    // so the money goes to the bills the tenant really owes.
    std::vector<PayItem> lines = alokasi(c.s, p->id, co.ditahan, "sewa", "deposit");
    for (const auto& l : lines) co.tunggakan += l.jumlah;  // at most ditahan: cannot overflow
    // No payment is recorded when there is nothing to allocate.
    if (!lines.empty())
      if (auto e = bayarInternal(c, p->id, q.tgl, "Potong deposit", "Dipotong dari deposit saat keluar",
                                 std::move(lines)))
        return e;
    sisa -= co.tunggakan;
  }
  if (q.kerusakan > 0) {
    // Damage may take only what is left. With 500000 held and 200000 spent on open bills, sisa is
    // 300000, and a damage charge of 350000 is refused.
    if (sisa < q.kerusakan)
      return gagal(strf("Potongan kerusakan (Rp%lld) melebihi sisa deposit (Rp%lld)",
                        static_cast<long long>(q.kerusakan), static_cast<long long>(sisa)));
    // The damage becomes a "lain" bill due on the departure date and is paid in full from the
    // deposit right away.
    Tagihan b;
    b.id = c.s.id();
    b.no = c.s.nomor("TG", q.tgl);
    b.penghuniId = p->id;
    b.kamarId = p->kamarId;
    b.jenis = "lain";
    b.periode = "Keluar";
    b.jatuhTempo = q.tgl;
    std::string ketRusak = trim(q.ketRusak);
    std::string nama = "Potongan deposit: kerusakan / kebersihan";
    if (!ketRusak.empty()) nama += " (" + ketRusak + ")";
    b.items.push_back(Item{nama, q.kerusakan});
    b.total = q.kerusakan;
    b.dibuat = waktuStr();
    b.oleh = c.oleh();
    d.tagihan.push_back(b);
    if (auto e = bayarInternal(c, p->id, q.tgl, "Potong deposit", "Potongan kerusakan dari deposit",
                               {PayItem{b.id, false, q.kerusakan}}))
      return e;
    co.kerusakan = q.kerusakan;
    sisa -= q.kerusakan;
  }
  // Whatever was not spent is returned: 500000 held, 200000 to open bills and 100000 damage leave
  // 200000.
  co.kembali = sisa;

  p->checkout = co;
  p->status = "keluar";
  p->keluar = q.tgl;
  // tagihMulai is cleared, and history records the check-out in the room last held.
  p->tagihMulai.clear();
  p->riwayat.push_back(Riwayat{q.tgl, p->kamarId, p->tarif, "Keluar"});
  c.s.audit(c.oleh(), strf("Check-out %s dari kamar %s, deposit dikembalikan Rp%lld", p->nama.c_str(),
                           c.s.namaKamar(p->kamarId).c_str(), static_cast<long long>(co.kembali)));
  return json(co);
}

}  // namespace lorvika
