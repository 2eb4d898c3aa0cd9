#include "tenants/penghuni.h"

#include <algorithm>

#include "billing/bayar.h"
#include "billing/periode.h"
#include "billing/tanggal.h"
#include "store/clock.h"
#include "store/teks.h"

namespace lorvika {

namespace {

// The personal details, which check-in and edit take from the form alike.
void isiDataDiri(Penghuni& p, const inPenghuni& q, const std::string& nama) {
  p.nama = nama;
  p.nik = q.nik;
  p.jk = q.jk;
  p.wa = q.wa;
  p.asal = q.asal;
  p.pekerjaan = q.pekerjaan;
  p.daruratNama = q.daruratNama;
  p.daruratWa = q.daruratWa;
}

int64_t siklusSah(int64_t s) { return (s == 1 || s == 3 || s == 6 || s == 12) ? s : 1; }

// A rate (with the tenant's fees, times the cycle) whose rent bill could not be represented is
// refused here, where the user can correct it, instead of silently stopping the rent bills later.
bool tagihanMuat(const Store& s, const Penghuni& p) {
  int64_t total = 0;
  return itemSewa(s, p, "", "", total).has_value();
}

Err ubahPenghuni(Ctx& c, const inPenghuni& q, const std::string& nama, int64_t siklus,
                 Penghuni* out) {
  Data& d = *c.s.D;
  auto it = std::find_if(d.penghuni.begin(), d.penghuni.end(),
                         [&](const Penghuni& p) { return p.id == q.id; });
  if (it == d.penghuni.end()) return gagal("Penghuni tidak ditemukan");
  Penghuni& p = *it;
  // Room, check-in date, deposit, status, history and check-out change only through their own
  // operations (move, check-out), which keep bills and deposit consistent with them.
  isiDataDiri(p, q, nama);
  p.catatan = q.catatan;
  p.siklus = siklus;
  p.tarif = q.tarif;
  p.biaya = q.biaya;
  if (!tagihanMuat(c.s, p)) return gagal("Tarif tidak valid");
  const bool admin = c.u && c.u->role == "admin";
  if (admin && !q.tagihMulai.empty() && q.tagihMulai != p.tagihMulai && p.status == "aktif") {
    Tgl t;
    if (!uraiTgl(q.tagihMulai, t)) return gagal("Tanggal tagihan berikutnya tidak valid");
    p.tagihMulai = q.tagihMulai;
  }
  const int64_t id = p.id;
  // A billing position moved back issues the bills it now owes at once.
  terbitkanSewa(c.s);
  c.s.audit(c.oleh(), "Mengubah data penghuni " + nama);
  if (out)
    for (const auto& x : d.penghuni)
      if (x.id == id) *out = x;
  return std::nullopt;
}

// Every check runs before the first change, so a refused check-in leaves the document exactly
// as it was (the import relies on this to go on with the next row).
Err checkIn(Ctx& c, const inPenghuni& q, const std::string& nama, int64_t siklus, Penghuni* out) {
  Data& d = *c.s.D;
  auto km = std::find_if(d.kamar.begin(), d.kamar.end(), [&](const Kamar& k) { return k.id == q.kamarId; });
  if (km == d.kamar.end()) return gagal("Pilih kamar");
  const Kamar kamar = *km;
  for (const auto& x : d.penghuni)
    if (x.status == "aktif" && x.kamarId == kamar.id)
      return gagal(strf("Kamar %s masih ditempati %s", kamar.nama.c_str(), x.nama.c_str()));
  Tgl t;
  if (!uraiTgl(q.masuk, t)) return gagal("Tanggal masuk tidak valid");

  Penghuni p;
  isiDataDiri(p, q, nama);
  p.kamarId = kamar.id;
  p.masuk = q.masuk;
  p.siklus = siklus;
  p.tarif = q.tarif;
  if (p.tarif == 0)
    for (const auto& tp : d.tipe)
      if (tp.id == kamar.tipeId) p.tarif = tp.tarif;
  p.biaya = q.biaya;
  p.deposit = q.deposit;
  p.status = "aktif";
  p.catatan = q.catatan;
  p.bookingId = q.bookingId;
  if (p.tarif < 0 || !tagihanMuat(c.s, p)) return gagal("Tarif tidak valid");
  p.tagihMulai = p.masuk;
  if (!q.mulaiTagih.empty()) {
    if (!uraiTgl(q.mulaiTagih, t)) return gagal("Tanggal mulai ditagih tidak valid");
    // Bill from the start of the period that holds the chosen date; a date before check-in
    // simply bills from check-in.
    if (q.mulaiTagih >= p.masuk) p.tagihMulai = periodeBerjalan(p.masuk, p.siklus, q.mulaiTagih);
  }
  p.riwayat.push_back(Riwayat{p.masuk, kamar.id, p.tarif, "Masuk"});

  p.id = c.s.id();
  d.penghuni.push_back(p);
  if (p.deposit > 0) {
    Tagihan dep;
    dep.id = c.s.id();
    dep.no = c.s.nomor("TG", p.masuk);
    dep.penghuniId = p.id;
    dep.kamarId = kamar.id;
    dep.jenis = "deposit";
    dep.periode = "Deposit";
    dep.jatuhTempo = p.masuk;
    dep.items.push_back(Item{"Deposit / uang jaminan kamar " + kamar.nama, p.deposit});
    dep.total = p.deposit;
    dep.dibuat = waktuStr();
    dep.oleh = c.oleh();
    d.tagihan.push_back(dep);
    // One line of an int64 amount: bayarInternal cannot refuse it.
    if (q.depositLunas)
      (void)bayarInternal(c, p.id, p.masuk, "Saldo awal", "Deposit diterima sebelum memakai aplikasi",
                          {PayItem{dep.id, false, p.deposit}});
  }
  terbitkanSewa(c.s);
  c.s.audit(c.oleh(), strf("Check-in %s di kamar %s", p.nama.c_str(), kamar.nama.c_str()));
  if (out)
    for (const auto& x : d.penghuni)
      if (x.id == p.id) *out = x;
  return std::nullopt;
}

}  // namespace

Err simpanPenghuni(Ctx& c, const inPenghuni& q, Penghuni* out) {
  std::string nama = trim(q.nama);
  if (nama.empty()) return gagal("Nama penghuni wajib diisi");
  const int64_t siklus = siklusSah(q.siklus);
  if (q.tarif < 0 || q.deposit < 0) return gagal("Tarif tidak valid");
  if (q.id != 0) return ubahPenghuni(c, q, nama, siklus, out);
  return checkIn(c, q, nama, siklus, out);
}

Hasil apiPenghuni(Ctx& c) {
  inPenghuni q;
  if (auto e = c.bind(q)) return e;
  Penghuni p;
  if (auto e = simpanPenghuni(c, q, &p)) return e;
  return json(Obj{{"id", json(p.id)}});
}

}  // namespace lorvika
