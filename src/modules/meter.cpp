/*
 * Turns monthly electricity and water readings into stored Meter records and per-room bills, and
 * lets admins delete a reading or set tariffs. apiMeter walks the request rows: it skips unknown
 * kinds and rooms, refuses a (room, kind) already kept for the month and prices each reading with
 * the current settings. It then groups the positive costs of rooms with an active tenant into Grup
 * entries. After the loop each Grup becomes one "meter" bill, and its readings take the bill's id.
 * apiMeterHapus removes one reading and strips its lines from that bill or voids it. Money sums go
 * through kurangRp, kaliRp and tambahRp, whose false result becomes a refusal.
 */
#include "modules/meter.h"

#include <set>
#include <utility>
#include <vector>

#include "billing/hitung.h"
#include "billing/tanggal.h"
#include "billing/uang.h"
#include "store/clock.h"

namespace lorvika {

namespace {

// One reading row: the room, the kind ("listrik" or "air") and the meter's start and end figures.
struct BarisMeter {
  int64_t kamarId = 0;
  std::string jenis;
  int64_t awal = 0, akhir = 0;
  static constexpr auto fields() {
    return std::tuple{fld("kamarId", &BarisMeter::kamarId), fld("jenis", &BarisMeter::jenis),
                      fld("awal", &BarisMeter::awal), fld("akhir", &BarisMeter::akhir)};
  }
};

struct ReqMeter {
  std::string bulan, tgl;
  std::vector<BarisMeter> rows;
  static constexpr auto fields() {
    return std::tuple{fld("bulan", &ReqMeter::bulan), fld("tgl", &ReqMeter::tgl),
                      fld("rows", &ReqMeter::rows)};
  }
};

struct ReqId {
  int64_t id = 0;
  static constexpr auto fields() { return std::tuple{fld("id", &ReqId::id)}; }
};

struct ReqTarif {
  // Per-unit tariffs and fixed charges for both kinds; meterTempo is the number of days from the
  // reading date to the bill's due date.
  int64_t tarifListrik = 0, bebanListrik = 0, tarifAir = 0, bebanAir = 0, meterTempo = 0;
  static constexpr auto fields() {
    using R = ReqTarif;
    return std::tuple{fld("tarifListrik", &R::tarifListrik), fld("bebanListrik", &R::bebanListrik),
                      fld("tarifAir", &R::tarifAir), fld("bebanAir", &R::bebanAir),
                      fld("meterTempo", &R::meterTempo)};
  }
};

// The lines of one room's bill, in the order its readings came in.
struct Grup {
  int64_t kamarId = 0;
  std::vector<Item> items;
  // Ids of the readings behind these lines; they get the bill's id once the bill is created.
  std::vector<int64_t> meterIds;
  // Running sum of the lines, grown with tambahRp so an overflow refuses the request.
  int64_t total = 0;
};

// The first active tenant of the room, or nullptr when the room has none.
const Penghuni* penghuniAktif(const Data& d, int64_t kamarId) {
  for (const auto& p : d.penghuni)
    if (p.status == "aktif" && p.kamarId == kamarId) return &p;
  return nullptr;
}

// usage x tariff + fixed charge, false when it does not fit in 64 bits.
bool hitungBiaya(int64_t pakai, int64_t tarif, int64_t beban, int64_t& out) {
  // For example 120 kWh at tariff 1500 plus a fixed 10000 gives 190000.
  return kaliRp(pakai, tarif, out) && tambahRp(out, beban);
}

}  // namespace

std::string labelBulan(std::string_view bulan) {
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  // Month digits are read at positions 5 and 6 of "YYYY-MM"; "2024-13" fails the range check and
  // is returned as it is.
  if (bulan.size() >= 7 && digit(bulan[5]) && digit(bulan[6])) {
    int m = (bulan[5] - '0') * 10 + (bulan[6] - '0');
    if (m >= 1 && m <= 12) return std::string(kNamaBulan[m - 1]) + " " + std::string(bulan.substr(0, 4));
  }
  return std::string(bulan);
}

Hasil apiMeter(Ctx& c) {
  ReqMeter q;
  if (auto e = c.bind(q)) return e;
  // Only the length is checked, so a seven-character text with no valid month keeps that text as
  // its label.
  if (q.bulan.size() != 7) return gagal("Pilih bulan");
  Tgl tgl;
  // A bad date is replaced by today and parsed again, so tgl is valid for the due date below.
  if (!uraiTgl(q.tgl, tgl)) {
    q.tgl = today();
    uraiTgl(q.tgl, tgl);
  }
  Data& d = *c.s.D;
  const Settings& st = d.settings;  // tariffs as they are now; nothing below changes them
  const std::string label = labelBulan(q.bulan);

  // Every refusal below comes after readings of earlier rows were appended; the dispatcher's
  // rollback drops them, so a request is stored whole or not at all.

  // Readings already kept for this month, (room, kind); the rows of this request join it.
  std::set<std::pair<int64_t, std::string>> dicatat;
  for (const auto& m : d.meter)
    if (m.bulan == q.bulan) dicatat.emplace(m.kamarId, m.jenis);
  std::vector<Grup> grup;
  int64_t n = 0;
  for (const auto& r : q.rows) {
    bool listrik = r.jenis == "listrik";
    // Rows of another kind, and below rows of unknown rooms, are skipped without an error.
    if (!listrik && r.jenis != "air") continue;
    const Kamar* k = cariId(std::as_const(d).kamar, r.kamarId);
    if (!k) continue;
    // emplace fails for a pair already kept, and also for a second row of the same room and kind
    // in this request.
    if (!dicatat.emplace(r.kamarId, r.jenis).second)
      return gagal(strf("Meteran %s kamar %s bulan ini sudah dicatat. Hapus dulu catatan lama "
                        "bila ingin mengganti.",
                        r.jenis.c_str(), k->nama.c_str()));
    // Equal figures are allowed: usage 0, and the cost is the fixed charge alone.
    if (r.akhir < r.awal)
      return gagal(strf("Angka akhir meteran %s kamar %s lebih kecil dari angka awal",
                        r.jenis.c_str(), k->nama.c_str()));
    int64_t pakai, biaya;
    // Start 1200 and end 1320 give pakai 120, then priced with the tariff and fixed charge of the
    // row's kind.
    if (!kurangRp(r.akhir, r.awal, pakai) ||
        !hitungBiaya(pakai, listrik ? st.tarifListrik : st.tarifAir,
                     listrik ? st.bebanListrik : st.bebanAir, biaya))
      return gagal(kJumlahTerlaluBesar);
    std::string teks =
        listrik ? strf("Listrik %s: %lld kWh (%lld \u2192 %lld)", label.c_str(),
                       static_cast<long long>(pakai), static_cast<long long>(r.awal),
                       static_cast<long long>(r.akhir))
                : strf("Air %s: %lld m\u00b3 (%lld \u2192 %lld)", label.c_str(),
                       static_cast<long long>(pakai), static_cast<long long>(r.awal),
                       static_cast<long long>(r.akhir));

    Meter m;
    m.id = c.s.id();
    m.kamarId = r.kamarId;
    m.jenis = r.jenis;
    m.bulan = q.bulan;
    m.tgl = q.tgl;
    m.awal = r.awal;
    m.akhir = r.akhir;
    m.biaya = biaya;
    m.oleh = c.oleh();
    // The reading is stored even when no bill follows; n counts stored readings, not bills.
    d.meter.push_back(m);
    ++n;

    // A zero cost or a room without an active tenant leaves the reading with no bill.
    if (biaya <= 0 || !penghuniAktif(d, r.kamarId)) continue;
    Grup* g = nullptr;
    for (auto& x : grup)
      if (x.kamarId == r.kamarId) g = &x;
    // The room's first billed reading creates its group, so electricity and water of one room
    // share one bill, with lines in request order.
    if (!g) g = &grup.emplace_back(Grup{r.kamarId, {}, {}, 0});
    if (!tambahRp(g->total, biaya)) return gagal(kJumlahTerlaluBesar);
    g->items.push_back(Item{std::move(teks), biaya});
    g->meterIds.push_back(m.id);
  }
  // n is 0 when every row was skipped, and then nothing has been appended.
  if (n == 0) return gagal("Belum ada angka meteran yang diisi");

  // Due date is the reading date plus meterTempo days: 2024-06-28 with 7 gives 2024-07-05.
  const std::string jatuhTempo = tglStr(tambahHari(tgl, st.meterTempo));
  for (auto& g : grup) {
    Tagihan t;
    t.id = c.s.id();
    t.no = c.s.nomor("TG", q.tgl);
    // Not null: a room joins grup only after penghuniAktif found a tenant, and nothing in this
    // handler changes tenants.
    t.penghuniId = penghuniAktif(d, g.kamarId)->id;
    t.kamarId = g.kamarId;
    t.jenis = "meter";
    t.periode = label;
    t.jatuhTempo = jatuhTempo;
    t.items = std::move(g.items);
    t.total = g.total;
    t.dibuat = waktuStr();
    t.oleh = c.oleh();
    // Links each reading of the group to the new bill by id.
    for (auto& m : d.meter)
      for (int64_t id : g.meterIds)
        if (m.id == id) m.tagihanId = t.id;
    d.tagihan.push_back(std::move(t));
  }
  const auto nTagihan = static_cast<int64_t>(grup.size());
  c.s.audit(c.oleh(), strf("Mencatat %lld meteran %s, %lld tagihan dibuat",
                           static_cast<long long>(n), q.bulan.c_str(),
                           static_cast<long long>(nTagihan)));
  return json(Obj{{"n", json(n)}, {"tagihan", json(nTagihan)}});
}

Hasil apiMeterHapus(Ctx& c) {
  ReqId q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  size_t i = 0;
  while (i < d.meter.size() && d.meter[i].id != q.id) ++i;
  if (i == d.meter.size()) return gagal("Catatan tidak ditemukan");
  // A copy, because the erase below runs while its fields are still needed for the audit line.
  const Meter m = d.meter[i];

  if (m.tagihanId != 0) {
    // The bill's paid amounts are read after hitung(c.s) has run over the store.
    hitung(c.s);
    for (auto& t : d.tagihan) {
      if (t.id != m.tagihanId || t.batal) continue;
      // Any money on the bill, principal or a fixed fee, would be left pointing at lines that no
      // longer exist.
      if (t.dibayar > 0 || t.dendaDibayar > 0)
        return gagal("Tagihan meteran ini sudah dibayar. Batalkan kuitansinya dulu.");
      // Lines are matched by their text prefix, which apiMeter writes as "Listrik " or "Air "; one
      // bill holds at most one reading of each kind for its month.
      const std::string awalan = m.jenis == "air" ? "Air " : "Listrik ";
      // The lines left are a subset of positive costs whose sum fitted when the bill was made.
      std::vector<Item> sisa;
      int64_t total = 0;
      for (auto& it : t.items) {
        if (it.nama.compare(0, awalan.size(), awalan) == 0) continue;
        total += it.jumlah;
        sisa.push_back(it);
      }
      // A bill with no line left is voided, not removed: an electricity-only bill is voided when
      // its reading goes.
      if (sisa.empty()) {
        t.batal = Void{c.oleh(), waktuStr(), "Catatan meteran dihapus"};
      } else {
        t.items = std::move(sisa);
        t.total = total;
      }
      break;
    }
  }
  // The reading is erased by index only after its bill was shrunk or voided.
  d.meter.erase(d.meter.begin() + static_cast<std::ptrdiff_t>(i));
  c.s.audit(c.oleh(), strf("Menghapus catatan meteran %s kamar %s %s", m.jenis.c_str(),
                           c.s.namaKamar(m.kamarId).c_str(), m.bulan.c_str()));
  return {};
}

Hasil apiMeterAtur(Ctx& c) {
  ReqTarif q;
  if (auto e = c.bind(q)) return e;
  // Only the due-day offset is range-checked, from 0 to 31 days.
  if (q.meterTempo < 0 || q.meterTempo > 31) return gagal("Jatuh tempo 0-31 hari");
  Settings& st = c.s.D->settings;
  st.tarifListrik = q.tarifListrik;
  st.bebanListrik = q.bebanListrik;
  st.tarifAir = q.tarifAir;
  st.bebanAir = q.bebanAir;
  st.meterTempo = q.meterTempo;
  c.s.audit(c.oleh(), "Mengubah tarif meteran");
  return {};
}

}  // namespace lorvika
