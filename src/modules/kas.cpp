/*
 * Records, voids and configures entries of the cash book kept in the store's document. apiKas
 * validates a manual entry and hands it to tambahKas, which the complaints module also calls.
 * apiKasVoid marks an entry void in place rather than removing it, and apiKasAtur replaces the
 * opening balance and the category list. Each handler binds its request struct, whose fields()
 * lists the JSON keys, and writes an audit line after its change.
 */
#include "modules/kas.h"

#include <vector>

#include "billing/tanggal.h"
#include "store/clock.h"
#include "store/teks.h"

namespace lorvika {

namespace {

struct ReqKas {
  std::string jenis, tgl, kategori, ket;
  int64_t jumlah = 0;
  static constexpr auto fields() {
    return std::tuple{fld("jenis", &ReqKas::jenis), fld("tgl", &ReqKas::tgl),
                      fld("kategori", &ReqKas::kategori), fld("ket", &ReqKas::ket),
                      fld("jumlah", &ReqKas::jumlah)};
  }
};

struct ReqKasVoid {
  int64_t id = 0;
  std::string alasan;
  static constexpr auto fields() {
    return std::tuple{fld("id", &ReqKasVoid::id), fld("alasan", &ReqKasVoid::alasan)};
  }
};

struct ReqKasAtur {
  int64_t awal = 0;
  std::vector<std::string> kat;
  static constexpr auto fields() {
    return std::tuple{fld("awal", &ReqKasAtur::awal), fld("kat", &ReqKasAtur::kat)};
  }
};

}  // namespace

Kas& tambahKas(Ctx& c, const std::string& jenis, const std::string& tgl,
               const std::string& kategori, const std::string& ket, int64_t jumlah,
               const std::string& sumber) {
  Kas k;
  k.id = c.s.id();  // the id is drawn before the number, as everywhere
  // Cash numbers are drawn per prefix and date: "KM" for money in, "KK" for every other kind.
  k.no = c.s.nomor(jenis == "masuk" ? "KM" : "KK", tgl);
  k.tgl = tgl;
  k.jenis = jenis;
  k.kategori = kategori;
  k.ket = ket;
  k.jumlah = jumlah;
  // With no user on the context, the entry is stored without user id and name.
  if (c.u) {
    k.userId = c.u->id;
    k.userNama = c.u->nama;
  }
  k.waktu = waktuStr();
  k.sumber = sumber;
  c.s.D->kas.push_back(std::move(k));
  return c.s.D->kas.back();
}

Hasil apiKas(Ctx& c) {
  ReqKas q;
  if (auto e = c.bind(q)) return e;
  if (q.jenis != "masuk" && q.jenis != "keluar") return gagal("Jenis tidak valid");
  Tgl t;
  // Dates compare as texts; a future entry would distort the running balance of the ledger.
  if (!uraiTgl(q.tgl, t) || q.tgl > today()) return gagal("Tanggal tidak valid");
  // Zero and negative amounts are refused; direction comes from jenis, never from the sign.
  if (q.jumlah < 1) return gagal("Isi jumlah uang");
  std::string ket = trim(q.ket);
  if (ket.empty()) return gagal("Isi keterangan");
  const Kas& k = tambahKas(c, q.jenis, q.tgl, q.kategori, ket, q.jumlah, "");
  c.s.audit(c.oleh(), strf("Mencatat kas %s %s Rp%lld", k.jenis.c_str(), k.no.c_str(),
                           static_cast<long long>(k.jumlah)));
  return json(k);
}

Hasil apiKasVoid(Ctx& c) {
  ReqKasVoid q;
  if (auto e = c.bind(q)) return e;
  if (trim(q.alasan).empty()) return gagal("Tulis alasan pembatalan");
  for (auto& k : c.s.D->kas) {
    // Voided entries are skipped, so voiding the same id twice ends in "not found"; the voided
    // entry stays in the book with batal set.
    if (k.id != q.id || k.batal) continue;
    k.batal = Void{c.oleh(), waktuStr(), q.alasan};
    c.s.audit(c.oleh(), "Membatalkan catatan kas " + k.no);
    return {};
  }
  return gagal("Catatan tidak ditemukan");
}

Hasil apiKasAtur(Ctx& c) {
  ReqKasAtur q;
  if (auto e = c.bind(q)) return e;
  std::vector<std::string> kat;
  // Categories are trimmed and blanks dropped: [" Listrik ", "", "  "] keeps only "Listrik".
  for (const auto& k : q.kat) {
    std::string t = trim(k);
    if (!t.empty()) kat.push_back(std::move(t));
  }
  if (kat.empty()) return gagal("Isi minimal satu kategori");
  // Both settings are written only after the list passed, so a refused request changes neither.
  c.s.D->settings.kasAwal = q.awal;
  c.s.D->settings.kasKat = std::move(kat);
  c.s.audit(c.oleh(), "Mengubah saldo awal & kategori kas");
  return {};
}

}  // namespace lorvika
