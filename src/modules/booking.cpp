#include "modules/booking.h"

#include "billing/bayar.h"
#include "billing/tanggal.h"
#include "store/clock.h"
#include "store/teks.h"
#include "tenants/penghuni.h"

namespace lorvika {

namespace {

struct ReqBatal {
  int64_t id = 0;
  std::string status;
  int64_t kembali = 0;
  std::string ket;
  static constexpr auto fields() {
    return std::tuple{fld("id", &ReqBatal::id), fld("status", &ReqBatal::status),
                      fld("kembali", &ReqBatal::kembali), fld("ket", &ReqBatal::ket)};
  }
};

// "jadi" and "batal" are final.
bool masihTerbuka(const Booking& b) { return b.status == "tanya" || b.status == "booking"; }

}  // namespace

Hasil apiBooking(Ctx& c) {
  Booking q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  q.nama = trim(q.nama);
  if (q.nama.empty()) return gagal("Nama calon penghuni wajib diisi");
  if (q.status != "booking") q.status = "tanya";
  if (q.bayar < 0) return gagal("Uang booking tidak valid");
  // Money received always holds the room.
  if (q.bayar > 0) {
    q.status = "booking";
    if (q.metode.empty()) q.metode = "Tunai";
  }
  if (q.status == "booking" && q.kamarId == 0) return gagal("Pilih kamar yang dipesan");
  if (q.kamarId != 0) {
    const Kamar* kamar = nullptr;
    for (const auto& k : d.kamar)
      if (k.id == q.kamarId) kamar = &k;
    if (!kamar) return gagal("Kamar tidak ditemukan");
    // Invariant: at most one booking in status "booking" holds a room.
    if (q.status == "booking")
      for (const auto& b : d.booking)
        if (b.id != q.id && b.status == "booking" && b.kamarId == q.kamarId)
          return gagal(strf("Kamar %s sudah dipesan oleh %s", kamar->nama.c_str(), b.nama.c_str()));
  }
  Tgl t;
  if (!uraiTgl(q.tgl, t)) q.tgl = today();

  if (q.id == 0) {
    q.id = c.s.id();
    q.no = c.s.nomor("BK", q.tgl);
    q.oleh = c.oleh();
    q.waktu = waktuStr();
    d.booking.push_back(q);
    c.s.audit(c.oleh(), strf("Mencatat calon penghuni %s (%s)", q.nama.c_str(), q.no.c_str()));
    return json(d.booking.back());
  }

  Booking* b = cariId(d.booking, q.id);
  if (!b || !masihTerbuka(*b)) return gagal("Data booking tidak bisa diubah");
  b->nama = q.nama;
  b->wa = q.wa;
  b->asal = q.asal;
  b->kamarId = q.kamarId;
  b->tipeId = q.tipeId;
  b->rencana = q.rencana;
  b->status = q.status;
  b->bayar = q.bayar;
  b->metode = q.metode;
  b->catatan = q.catatan;
  b->tgl = q.tgl;
  c.s.audit(c.oleh(), "Mengubah data booking " + b->no);
  return json(*b);
}

Hasil apiBookingStatus(Ctx& c) {
  ReqBatal q;
  if (auto e = c.bind(q)) return e;
  Booking* b = cariId(c.s.D->booking, q.id);
  if (!b || !masihTerbuka(*b)) return gagal("Data booking tidak bisa diubah");
  // Only cancelling goes through here; the other transitions are an edit or a conversion.
  if (q.status != "batal") return gagal("Status tidak valid");
  if (q.kembali < 0 || q.kembali > b->bayar)
    return gagal("Uang yang dikembalikan melebihi uang booking");
  b->status = "batal";
  b->kembali = q.kembali;
  b->batalTgl = today();
  if (!q.ket.empty()) b->catatan = trim(b->catatan + " \u00b7 Batal: " + q.ket);
  c.s.audit(c.oleh(), strf("Membatalkan booking %s (%s), dikembalikan Rp%lld", b->no.c_str(),
                           b->nama.c_str(), static_cast<long long>(b->kembali)));
  return {};
}

Hasil apiBookingJadi(Ctx& c) {
  inPenghuni q;
  if (auto e = c.bind(q)) return e;
  Booking* b = cariId(c.s.D->booking, q.bookingId);
  if (!b || !masihTerbuka(*b)) return gagal("Data booking tidak ditemukan");
  const int64_t bookingId = b->id;
  q.id = 0;
  q.bookingId = bookingId;
  Penghuni p;
  // A refusal here reaches the client unchanged; the dispatcher's rollback keeps the booking open.
  if (auto e = simpanPenghuni(c, q, &p)) return e;

  b = cariId(c.s.D->booking, bookingId);
  b->status = "jadi";
  b->penghuniId = p.id;
  const std::string no = b->no, nama = b->nama;
  const int64_t bayar = b->bayar;

  // The money was counted as cash on the booking date; here it only settles the new tenant's
  // bills, deposit first. Whatever the open bills cannot take stays recorded in `bayar` alone.
  if (bayar > 0) {
    std::vector<PayItem> lines = alokasi(c.s, p.id, bayar, "deposit");
    if (!lines.empty()) {
      const std::string hari = today();
      const std::string tgl = q.masuk <= hari ? q.masuk : hari;
      if (auto e = bayarInternal(c, p.id, tgl, "Uang booking", "Dari uang booking " + no,
                                 std::move(lines)))
        return e;
    }
  }
  c.s.audit(c.oleh(), strf("Booking %s menjadi penghuni %s", no.c_str(), nama.c_str()));
  return json(Obj{{"id", json(p.id)}});
}

}  // namespace lorvika
