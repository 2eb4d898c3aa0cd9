/*
 * Records complaints against rooms and drives them to completion, with side effects on rooms,
 * bills and the cash book. apiKeluhan creates or edits a complaint and can mark its room
 * "perbaikan". apiKeluhanStatus moves it to "proses" or "selesai"; completion with a cost can
 * issue a "lain" bill to the linked active tenant and books one cash expense through tambahKas,
 * tagged with the complaint's id in sumber. kategoriPerbaikan picks that expense's category from
 * the settings.
 */
#include "modules/keluhan.h"

#include "billing/tanggal.h"
#include "modules/kas.h"
#include "store/clock.h"
#include "store/teks.h"

namespace lorvika {

namespace {

// The request carries one key beyond the complaint record; the body is read once per record.
struct ReqTutup {
  // When true, the complaint's room is set to "perbaikan" on create or edit.
  bool tutupKamar = false;
  static constexpr auto fields() { return std::tuple{fld("tutupKamar", &ReqTutup::tutupKamar)}; }
};

struct ReqStatus {
  int64_t id = 0;
  std::string status, penanganan;
  int64_t biaya = 0;
  bool tagihkan = false, bukaKamar = false;
  static constexpr auto fields() {
    using R = ReqStatus;
    return std::tuple{fld("id", &R::id),         fld("status", &R::status),
                      fld("penanganan", &R::penanganan), fld("biaya", &R::biaya),
                      fld("tagihkan", &R::tagihkan), fld("bukaKamar", &R::bukaKamar)};
  }
};

}  // namespace

std::string kategoriPerbaikan(const Settings& st) {
  for (const auto& k : st.kasKat)
    if (lower(k).find("perbaikan") != std::string::npos) return k;
  // With no category mentioning repairs, the last one is used: {"Listrik", "Air"} gives "Air".
  if (!st.kasKat.empty()) return st.kasKat.back();
  return "Perbaikan";
}

Hasil apiKeluhan(Ctx& c) {
  Keluhan q;
  ReqTutup tutup;
  if (auto e = c.bind(q)) return e;
  // The same body is bound a second time to read tutupKamar.
  if (auto e = c.bind(tutup)) return e;
  Data& d = *c.s.D;
  Kamar* kamar = cariId(d.kamar, q.kamarId);
  if (!kamar) return gagal("Pilih kamar / lokasi");
  if (trim(q.ket).empty()) return gagal("Tulis keluhannya");
  // Any priority other than "penting" or "darurat", empty included, becomes "biasa".
  if (q.prioritas != "penting" && q.prioritas != "darurat") q.prioritas = "biasa";
  Tgl t;
  // An empty or unparseable date becomes today.
  if (!uraiTgl(q.tgl, t)) q.tgl = today();

  if (q.id == 0) {
    q.id = c.s.id();
    q.no = c.s.nomor("KL", q.tgl);
    q.status = "baru";
    q.oleh = c.oleh();
    // Unless the client named a tenant, the first active tenant of the room is linked; with none
    // the id stays 0 and the cost cannot be billed later.
    if (q.penghuniId == 0)
      for (const auto& p : d.penghuni)
        if (p.status == "aktif" && p.kamarId == q.kamarId) {
          q.penghuniId = p.id;
          break;
        }
    d.keluhan.push_back(q);
    // This flag only ever closes a room; reopening happens on completion in apiKeluhanStatus.
    if (tutup.tutupKamar) kamar->status = "perbaikan";
    c.s.audit(c.oleh(), strf("Mencatat keluhan %s kamar %s", q.no.c_str(), kamar->nama.c_str()));
    return json(d.keluhan.back());
  }

  Keluhan* k = cariId(d.keluhan, q.id);
  if (!k) return gagal("Keluhan tidak ditemukan");
  // An edit touches only these fields; status, cost and the linked bill and cash entry change
  // through apiKeluhanStatus.
  k->tgl = q.tgl;
  k->kamarId = q.kamarId;
  k->kategori = q.kategori;
  k->ket = q.ket;
  k->prioritas = q.prioritas;
  if (tutup.tutupKamar) kamar->status = "perbaikan";
  c.s.audit(c.oleh(), "Mengubah keluhan " + k->no);
  return json(*k);
}

Hasil apiKeluhanStatus(Ctx& c) {
  ReqStatus q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  Keluhan* k = cariId(d.keluhan, q.id);
  if (!k) return gagal("Keluhan tidak ditemukan");
  // "selesai" is final, while "proses" may be sent again to update handling and cost.
  if (k->status == "selesai") return gagal("Keluhan ini sudah selesai");
  if (q.status != "proses" && q.status != "selesai") return gagal("Status tidak valid");
  if (q.biaya < 0) return gagal("Biaya tidak valid");
  // These writes happen before the tenant check further down, which can still refuse the request.
  k->status = q.status;
  k->penanganan = trim(q.penanganan);
  k->biaya = q.biaya;
  k->tagihkan = q.tagihkan;

  if (q.status == "selesai") {
    const std::string hari = today();
    k->selesai = hari;
    if (k->biaya > 0) {
      if (k->tagihkan) {
        const Penghuni* p = nullptr;
        for (const auto& x : d.penghuni)
          if (x.id == k->penghuniId) {
            p = &x;
            break;
          }
        // Only the tenant linked to the complaint can be billed, and only while still active.
        if (!p || p->status != "aktif")
          return gagal("Tidak ada penghuni aktif yang bisa ditagih untuk kamar ini");
        Tagihan t;
        t.id = c.s.id();
        t.no = c.s.nomor("TG", hari);
        t.penghuniId = p->id;
        t.kamarId = k->kamarId;
        t.jenis = "lain";
        t.periode = "Perbaikan";
        // The repair bill falls due on the day the complaint is completed.
        t.jatuhTempo = hari;
        t.items.push_back(Item{"Biaya perbaikan " + k->no + ": " + k->kategori, k->biaya});
        t.total = k->biaya;
        t.dibuat = waktuStr();
        t.oleh = c.oleh();
        // The complaint keeps the bill's id, taken before the bill is moved into the list.
        k->tagihanId = t.id;
        d.tagihan.push_back(std::move(t));
      }
      // The kost pays the repair either way; a billed cost comes back later as the tenant's
      // payment, which is income of its own.
      if (k->kasId == 0) {
        std::string ket = strf("Perbaikan %s kamar %s: %s", k->no.c_str(),
                               c.s.namaKamar(k->kamarId).c_str(), k->kategori.c_str());
        // The reference tambahKas returns is read for its id at once, before anything else can
        // change the cash list.
        k->kasId = tambahKas(c, "keluar", hari, kategoriPerbaikan(d.settings), ket, k->biaya,
                             "keluhan:" + std::to_string(k->id))
                       .id;
      }
    }
    // The room is reopened only if still "perbaikan"; a status set to something else meanwhile is
    // kept.
    if (q.bukaKamar)
      if (Kamar* kamar = cariId(d.kamar, k->kamarId); kamar && kamar->status == "perbaikan")
        kamar->status = "siap";
  }
  c.s.audit(c.oleh(), strf("Keluhan %s: %s", k->no.c_str(), k->status.c_str()));
  return json(*k);
}

}  // namespace lorvika
