#include "tenants/impor.h"

#include <algorithm>
#include <utility>

#include "store/clock.h"
#include "store/teks.h"
#include "tenants/huruf.h"
#include "tenants/penghuni.h"

namespace lorvika {

namespace {

struct ReqId {
  int64_t id = 0;
  static constexpr auto fields() { return std::tuple{fld("id", &ReqId::id)}; }
};

struct BarisImpor {
  std::string nama, kamar, wa, nik, masuk, asal, pekerjaan;
  int64_t tarif = 0, deposit = 0;
  bool depositLunas = false;
  static constexpr auto fields() {
    using B = BarisImpor;
    return std::tuple{fld("nama", &B::nama),         fld("kamar", &B::kamar),
                      fld("wa", &B::wa),             fld("nik", &B::nik),
                      fld("masuk", &B::masuk),       fld("asal", &B::asal),
                      fld("pekerjaan", &B::pekerjaan), fld("tarif", &B::tarif),
                      fld("deposit", &B::deposit),   fld("depositLunas", &B::depositLunas)};
  }
};

struct ReqImpor {
  std::vector<BarisImpor> rows;
  std::string mulai;
  static constexpr auto fields() {
    return std::tuple{fld("rows", &ReqImpor::rows), fld("mulai", &ReqImpor::mulai)};
  }
};

}  // namespace

Hasil apiPenghuniDelete(Ctx& c) {
  ReqId q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  // A receipt, even a voided one, is money that passed through the books: its tenant stays.
  for (const auto& p : std::as_const(d.payments))
    if (p.penghuniId == q.id)
      return gagal("Penghuni ini sudah punya kuitansi, tidak bisa dihapus. Lakukan check-out saja.");
  auto it = std::find_if(d.penghuni.begin(), d.penghuni.end(), [&](const Penghuni& p) { return p.id == q.id; });
  if (it == d.penghuni.end()) return gagal("Penghuni tidak ditemukan");
  std::string nama = it->nama;
  d.penghuni.erase(it);
  std::erase_if(d.tagihan.ubah(), [&](const Tagihan& t) { return t.penghuniId == q.id; });
  c.s.audit(c.oleh(), "Menghapus penghuni " + nama);
  return {};
}

Hasil apiPenghuniImport(Ctx& c) {
  ReqImpor q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  std::vector<std::string> gagalBaris;
  int64_t n = 0;
  const std::string hariIni = today();
  for (size_t i = 0; i < q.rows.size(); ++i) {
    const BarisImpor& r = q.rows[i];
    const int baris = static_cast<int>(i) + 2;  // row 1 of the sheet is the header
    std::string dicari = lipatHuruf(trim(r.kamar));
    auto km = std::find_if(d.kamar.begin(), d.kamar.end(),
                           [&](const Kamar& k) { return lipatHuruf(trim(k.nama)) == dicari; });
    if (km == d.kamar.end()) {
      gagalBaris.push_back(strf("baris %d (%s): kamar \"%s\" tidak ada", baris, r.nama.c_str(), r.kamar.c_str()));
      continue;
    }
    inPenghuni in;
    in.nama = r.nama;
    in.kamarId = km->id;
    in.wa = r.wa;
    in.nik = r.nik;
    in.masuk = r.masuk.empty() ? hariIni : r.masuk;
    in.asal = r.asal;
    in.pekerjaan = r.pekerjaan;
    in.tarif = r.tarif;
    in.deposit = r.deposit;
    // An empty deposit cell arrives as 0 and, as the import dialog promises for the rate too,
    // follows the room type: an owner bringing in existing tenants expects the usual deposit.
    if (in.deposit == 0)
      for (const auto& tp : d.tipe)
        if (tp.id == km->tipeId) in.deposit = tp.deposit;
    in.siklus = 1;
    in.mulaiTagih = q.mulai;
    in.depositLunas = r.depositLunas;
    // A refused check-in changes nothing, so the other rows go on from an untouched document.
    if (auto e = simpanPenghuni(c, in)) {
      gagalBaris.push_back(strf("baris %d (%s): %s", baris, r.nama.c_str(), e->msg.c_str()));
      continue;
    }
    ++n;
  }
  c.s.audit(c.oleh(), strf("Impor %lld penghuni dari Excel", static_cast<long long>(n)));
  return json(Obj{{"gagal", gagalBaris.empty() ? Json{"null"} : json(gagalBaris)}, {"n", json(n)}});
}

}  // namespace lorvika
