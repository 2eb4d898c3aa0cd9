/*
 * Serves the bill endpoints: bills entered by hand, voiding a bill, waiving its late fee, and
 * recording reminder marks. Each handler binds the request body into a small request struct, whose
 * fields() pairs JSON names with members, and then edits the store's document in place. Voiding
 * and waiving run hitung() first, so the paid amounts they read include every payment. Reminder
 * marks live in d.ingat under keys of the form "tenant id|date", and old ones are pruned whenever
 * new ones are recorded.
 */
#include "billing/tagihan.h"

#include <algorithm>

#include "billing/hitung.h"
#include "billing/tanggal.h"
#include "billing/uang.h"
#include "store/clock.h"
#include "store/teks.h"

namespace lorvika {

namespace {

// Reminder marks older than this many days are dropped: the reminder lists only look at bills
// around today.
constexpr int64_t kIngatHari = 60;
// A mark key is "tenant id|YYYY-MM-DD"; anything this long is not one.
constexpr size_t kIngatKunciMaks = 40;

// Body of a hand-made bill; its items arrive as typed and are filtered in apiTagihan.
struct ReqTagihan {
  int64_t penghuniId = 0;
  std::string jatuhTempo, ket;
  std::vector<Item> items;
  static constexpr auto fields() {
    using R = ReqTagihan;
    return std::tuple{fld("penghuniId", &R::penghuniId), fld("jatuhTempo", &R::jatuhTempo),
                      fld("ket", &R::ket), fld("items", &R::items)};
  }
};

// Shared by apiTagihanVoid and apiTagihanDenda; the waiver reads only id and ignores alasan.
struct ReqVoid {
  int64_t id = 0;
  std::string alasan;
  static constexpr auto fields() {
    return std::tuple{fld("id", &ReqVoid::id), fld("alasan", &ReqVoid::alasan)};
  }
};

struct ReqIngat {
  std::vector<std::string> keys;
  std::string nama;
  static constexpr auto fields() {
    return std::tuple{fld("keys", &ReqIngat::keys), fld("nama", &ReqIngat::nama)};
  }
};

// Linear search by id that also finds voided bills, so each caller decides what to do with them;
// nullptr when no bill has the id.
Tagihan* cariTagihan(Data& d, int64_t id) {
  auto it = std::find_if(d.tagihan.begin(), d.tagihan.end(), [&](const Tagihan& t) { return t.id == id; });
  return it == d.tagihan.end() ? nullptr : &*it;
}

}  // namespace

Hasil apiTagihan(Ctx& c) {
  ReqTagihan q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  auto ph = std::find_if(d.penghuni.begin(), d.penghuni.end(),
                         [&](const Penghuni& p) { return p.id == q.penghuniId; });
  if (ph == d.penghuni.end()) return gagal("Pilih penghuni");
  Tagihan t;
  // Items with a blank trimmed name or an amount of zero or less are dropped silently. For example
  // {"Listrik", 50000}, {"", 10000} and {"Air", -5} keep only Listrik. The sum is checked so that
  // it cannot wrap.
  for (auto& it : q.items) {
    std::string nama = trim(it.nama);
    if (nama.empty() || it.jumlah <= 0) continue;
    if (!tambahRp(t.total, it.jumlah)) return gagal(kJumlahTerlaluBesar);
    t.items.push_back(Item{std::move(nama), it.jumlah});
  }
  if (t.items.empty()) return gagal("Isi minimal satu rincian tagihan");
  Tgl jt;
  const std::string hariIni = today();
  // A due date that does not parse, including an empty one, becomes today; a valid one is stored
  // exactly as sent.
  t.jatuhTempo = uraiTgl(q.jatuhTempo, jt) ? q.jatuhTempo : hariIni;
  t.id = c.s.id();
  // Counted in the month the bill is made, whatever its due date.
  t.no = c.s.nomor("TG", hariIni);
  t.penghuniId = ph->id;
  t.kamarId = ph->kamarId;
  t.jenis = "lain";
  t.periode = "Tambahan";
  t.dibuat = waktuStr();
  t.oleh = c.oleh();
  t.ket = q.ket;
  d.tagihan.push_back(t);
  c.s.audit(c.oleh(), strf("Membuat tagihan %s untuk %s Rp%lld", t.no.c_str(), ph->nama.c_str(),
                           static_cast<long long>(t.total)));
  return json(t);
}

Hasil apiTagihanVoid(Ctx& c) {
  ReqVoid q;
  if (auto e = c.bind(q)) return e;
  Tagihan* t = cariTagihan(*c.s.D, q.id);
  if (!t || t->batal) return gagal("Tagihan tidak ditemukan");
  // Recomputed here so that dibayar and dendaDibayar reflect current payments before the refusal
  // below.
  hitung(c.s);
  if (t->dibayar > 0 || t->dendaDibayar > 0)
    return gagal("Tagihan ini sudah ada pembayarannya. Batalkan kuitansinya dulu.");
  if (trim(q.alasan).empty()) return gagal("Tulis alasan pembatalan");
  t->batal = Void{c.oleh(), waktuStr(), q.alasan};
  c.s.audit(c.oleh(), strf("Membatalkan tagihan %s: %s", t->no.c_str(), q.alasan.c_str()));
  return {};
}

Hasil apiTagihanDenda(Ctx& c) {
  ReqVoid q;
  if (auto e = c.bind(q)) return e;
  Tagihan* t = cariTagihan(*c.s.D, q.id);
  if (!t) return gagal("Tagihan tidak ditemukan");
  hitung(c.s);
  // Fixed at what has been paid of it: nothing of the fee stays open and it does not grow again.
  t->dendaTetap = t->dendaDibayar;
  c.s.audit(c.oleh(), "Menghapus denda tagihan " + t->no);
  return {};
}

Hasil apiTagihanIngat(Ctx& c) {
  ReqIngat q;
  if (auto e = c.bind(q)) return e;
  Data& d = *c.s.D;
  const std::string hariIni = today();
  Tgl t;
  uraiTgl(hariIni, t);
  // Dates are fixed-width YYYY-MM-DD text, so the string comparison below orders them the same way
  // the calendar does.
  const std::string batas = tglStr(tambahHari(t, -kIngatHari));
  // Only keys with a non-empty part before the '|' are judged by their date; any other key is
  // kept.
  std::erase_if(d.ingat, [&](const auto& kv) {
    size_t bar = kv.first.find('|');
    return bar != std::string::npos && bar > 0 && kv.first.substr(bar + 1) < batas;
  });
  for (const auto& k : q.keys)
    if (std::count(k.begin(), k.end(), '|') == 1 && k.size() < kIngatKunciMaks) d.ingat[k] = hariIni;
  if (!q.nama.empty()) c.s.audit(c.oleh(), "Mengirim pengingat jatuh tempo ke " + q.nama);
  return {};
}

}  // namespace lorvika
