/*
 * Builds one day's phone notifications from the document and the Drive status, and serves them to
 * a caller on the same machine that presents a shared key. Each notif* builder reads the document
 * for its own kind and adds at most one Notif through tambah, which sets the id from the kind and
 * caps the lines; a builder with nothing to report adds nothing. daftarNotif issues rent,
 * recomputes balances and then calls the builders in a fixed order: due today, reminders, arrears,
 * complaints, bookings, backup, monthly report. layaniNotifHP checks access, takes the store lock
 * and drops the kinds the settings opt out of.
 */
#include "notify/notif.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "billing/hitung.h"
#include "billing/periode.h"
#include "billing/tanggal.h"
#include "cloud/loopback.h"
#include "notify/jatuh_tempo.h"
#include "server/app.h"
#include "server/layanan.h"
#include "server/status.h"
#include "store/clock.h"
#include "store/codec.h"

namespace lorvika {

namespace {

constexpr size_t kBarisMaks = 5;
constexpr size_t kKetMaks = 40;

std::string nomorJenis(const std::string& jenis) {
  for (const auto& j : kJenisNotif)
    if (jenis == j[0]) return j[1];
  return "10";
}

// The id is the number paired with the kind in kJenisNotif, or 10 for a kind not listed there. A
// list longer than kBarisMaks keeps its first five lines and gets one more line counting the rest,
// so 7 lines become 5 plus one line saying 2 others, six in all.
void tambah(std::vector<Notif>& out, Notif n) {
  n.id = std::atoll(nomorJenis(n.jenis).c_str());
  if (n.baris.size() > kBarisMaks) {
    size_t lain = n.baris.size() - kBarisMaks;
    n.baris.resize(kBarisMaks);
    n.baris.push_back(strf("\xE2\x80\xA6 dan %zu lainnya", lain));
  }
  out.push_back(std::move(n));
}

std::string namaKamarAtauStrip(const Data& d, int64_t kamarId) {
  for (const auto& k : d.kamar)
    if (k.id == kamarId) return k.nama;
  return "-";
}

// The first n characters (UTF-8 code points) of s, followed by "…" when s was longer.
std::string potong(const std::string& s, size_t n) {
  // The lead byte gives the width of each code point: below 0x80 one byte, below 0xE0 two, below
  // 0xF0 three, otherwise four. For "abcdef" with n = 4 the loop stops at i = 4, short of 6, so
  // "abcd" plus the mark comes back; with n = 6 or more, i reaches the end and s is returned
  // whole.
  size_t i = 0, cp = 0;
  while (i < s.size() && cp < n) {
    unsigned char c = s[i];
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++cp;
  }
  if (i >= s.size()) return s;
  return s.substr(0, i) + "\xE2\x80\xA6";
}

// Unix seconds of an RFC 3339 time, or false when it does not parse.
bool uraiRFC3339(const std::string& s, int64_t& detik) {
  Tgl t;
  // At least 20 characters are needed: a 10-character date, one separator, hh:mm:ss, then the
  // zone.
  if (s.size() < 20 || !uraiTgl(std::string_view(s).substr(0, 10), t)) return false;
  int hh = 0, mm = 0, ss = 0;
  if (std::sscanf(s.c_str() + 11, "%2d:%2d:%2d", &hh, &mm, &ss) != 3) return false;
  // Fractional seconds from index 19 on are skipped; only the zone that follows them is read.
  size_t z = 19;
  while (z < s.size() && (s[z] == '.' || (s[z] >= '0' && s[z] <= '9'))) ++z;
  int64_t off = 0;
  if (z < s.size() && (s[z] == '+' || s[z] == '-')) {
    int oh = 0, om = 0;
    if (std::sscanf(s.c_str() + z + 1, "%2d:%2d", &oh, &om) != 2) return false;
    off = (s[z] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
  } else if (z >= s.size() || (s[z] != 'Z' && s[z] != 'z')) {
    return false;
  }
  // The offset is subtracted to reach UTC: 10:00 with +07:00 gives off = 25200, so 03:00 of the
  // same day.
  detik = hariCivil(t) * 86400 + hh * 3600 + mm * 60 + ss - off;
  return true;
}

// One line per tenant group, with the name label and the amount left, while total gathers the sum
// of sisa for the caller's text.
std::vector<std::string> barisGrup(const Data& d, const std::vector<GrupJT>& g, int64_t& total) {
  std::vector<std::string> b;
  total = 0;
  for (const auto& x : g) {
    total += x.sisa;
    b.push_back(labelPenghuni(d, x.pid) + " \xC2\xB7 " + rpID(x.sisa));
  }
  return b;
}

void notifJT(const Data& d, const std::string& hari, std::vector<Notif>& out) {
  // A window of one day: only what falls due today.
  auto g = jatuhTempoAntara(d, hari, hari);
  if (g.empty()) return;
  Notif n;
  n.jenis = "jt";
  int64_t total = 0;
  n.baris = barisGrup(d, g, total);
  n.judul = g.size() == 1 ? "Hari ini jatuh tempo: " + labelPenghuni(d, g[0].pid)
                          : strf("Hari ini jatuh tempo: %zu penghuni", g.size());
  n.isi = "Total " + rpID(total) + ". Ketuk untuk kirim pengingat WA atau terima pembayaran.";
  n.hal = "pengingat";
  tambah(out, std::move(n));
}

void notifIngat(const Data& d, const std::string& hari, std::vector<Notif>& out) {
  // A reminder lead below one day in the settings falls back to 3 days.
  int64_t h = d.settings.ingatH < 1 ? 3 : d.settings.ingatH;
  std::string hariH = tambahHariStr(hari, h);
  auto g = jatuhTempoAntara(d, hariH, hariH);
  // A tenant is dropped only when every one of its "pid|date" keys is already marked in d.ingat,
  // so a group with one unmarked date is shown again; a group with no keys counts as marked.
  std::erase_if(g, [&](const GrupJT& x) {
    return std::all_of(x.keys.begin(), x.keys.end(), [&](const std::string& k) { return d.ingat.count(k) > 0; });
  });
  if (g.empty()) return;
  Notif n;
  n.jenis = "ingat";
  int64_t total = 0;
  n.baris = barisGrup(d, g, total);
  n.judul = strf("Kirim pengingat WA: %zu penghuni jatuh tempo %lld hari lagi", g.size(),
                 static_cast<long long>(h));
  n.isi = strf("Jatuh tempo %s, total %s. Ketuk untuk kirim pengingat berurutan.",
               tglID(hariH).c_str(), rpID(total).c_str());
  n.hal = "pengingat";
  tambah(out, std::move(n));
}

void notifTelat(const Data& d, const std::string& hari, std::vector<Notif>& out) {
  struct Tunggak {
    int64_t pid, sisa, telat;
  };
  std::vector<Tunggak> t;
  std::unordered_map<int64_t, size_t> ke;
  // Late bills with money left are merged per tenant in order of first appearance: sisa adds up
  // and telat keeps the largest number of days past a due date.
  for (const auto& b : d.tagihan) {
    if (b.status != "telat" || b.sisa <= 0) continue;
    auto [pos, baru] = ke.try_emplace(b.penghuniId, t.size());
    int64_t lama = selisihHari(b.jatuhTempo, hari);
    if (baru) t.push_back({b.penghuniId, 0, lama});
    Tunggak& x = t[pos->second];
    x.sisa += b.sisa;
    x.telat = std::max(x.telat, lama);
  }
  if (t.empty()) return;
  // Largest debt first; the sort is stable, so tenants with equal debt keep the order of their
  // bills.
  std::stable_sort(t.begin(), t.end(), [](const Tunggak& a, const Tunggak& b) { return a.sisa > b.sisa; });
  Notif n;
  n.jenis = "telat";
  int64_t total = 0;
  for (const auto& x : t) {
    total += x.sisa;
    n.baris.push_back(strf("%s \xC2\xB7 %s \xC2\xB7 telat %lld hari", labelPenghuni(d, x.pid).c_str(),
                           rpID(x.sisa).c_str(), static_cast<long long>(x.telat)));
  }
  n.judul = strf("%zu penghuni menunggak \xC2\xB7 %s", t.size(), rpID(total).c_str());
  n.isi = "Ketuk untuk melihat daftar tunggakan.";
  n.hal = "tagihan";
  tambah(out, std::move(n));
}

void notifKeluhan(const Data& d, const std::string& hari, std::vector<Notif>& out) {
  Notif n;
  n.jenis = "keluhan";
  size_t darurat = 0;
  // Every complaint not marked selesai gets a line with the room name or "-", the category, the
  // note cut to kKetMaks code points and the days since it was filed; darurat ones are also
  // counted for the title.
  for (const auto& k : d.keluhan) {
    if (k.status == "selesai") continue;
    if (k.prioritas == "darurat") ++darurat;
    n.baris.push_back(strf("%s \xC2\xB7 %s: %s (%lld hari)", namaKamarAtauStrip(d, k.kamarId).c_str(),
                           k.kategori.c_str(), potong(k.ket, kKetMaks).c_str(),
                           static_cast<long long>(selisihHari(k.tgl, hari))));
  }
  if (n.baris.empty()) return;
  n.judul = strf("%zu keluhan belum selesai", n.baris.size());
  if (darurat > 0) n.judul += strf(" (%zu darurat)", darurat);
  n.isi = "Ketuk untuk melihat dan memperbarui status perbaikan.";
  n.hal = "keluhan";
  tambah(out, std::move(n));
}

void notifBooking(const Data& d, const std::string& hari, std::vector<Notif>& out) {
  // The window runs from three days back to tomorrow; dates are compared below as text.
  const std::string besok = tambahHariStr(hari, 1), dari = tambahHariStr(hari, -3);
  Notif n;
  n.jenis = "booking";
  for (const auto& b : d.booking) {
    if ((b.status != "booking" && b.status != "tanya") || b.rencana.empty()) continue;
    if (b.rencana < dari || b.rencana > besok) continue;
    std::string s = b.nama;
    if (b.kamarId != 0) s += " \xC2\xB7 kamar " + namaKamarAtauStrip(d, b.kamarId);
    s += " \xC2\xB7 masuk ";
    // Tomorrow reads besok, a date before today is shown as the date the tenant should have come,
    // and anything else in the window, today, reads hari ini.
    if (b.rencana == besok) s += "besok";
    else if (b.rencana < hari) s += "seharusnya " + tglID(b.rencana);
    else s += "hari ini";
    n.baris.push_back(std::move(s));
  }
  if (n.baris.empty()) return;
  n.judul = strf("%zu calon penghuni akan masuk", n.baris.size());
  n.isi = "Siapkan kamarnya. Ketuk untuk check-in dari booking.";
  n.hal = "booking";
  tambah(out, std::move(n));
}

void notifCadangan(const std::string& hari, const InfoDrive& g, std::vector<Notif>& out) {
  Notif n;
  n.jenis = "cadangan";
  n.hal = "pengaturan";
  // With Drive connected, a held backup caused by a newer copy elsewhere is reported before
  // anything else; otherwise a successful backup within the last 72 hours (259200 s) means no
  // notice, and a missing or unparsable last time counts as no backup.
  if (g.terhubung) {
    if (g.konflik) {
      n.judul = "Cadangan Google Drive ditahan";
      n.isi = "Ada cadangan dari perangkat lain yang lebih baru. Ketuk untuk meninjau.";
      tambah(out, std::move(n));
      return;
    }
    int64_t ok = 0;
    bool adaOK = !g.lastOK.empty() && uraiRFC3339(g.lastOK, ok);
    if (adaOK && sekarangMs() / 1000 - ok <= 72 * 3600) return;
    n.judul = "Data belum dicadangkan ke Google Drive";
    n.isi = !g.lastOK.empty() ? "Cadangan terakhir " + tglID(g.lastOK.substr(0, 10)) + "."
                              : "Belum pernah berhasil mencadangkan.";
    n.isi += !g.lastError.empty() ? " Masalah: " + g.lastError
                                  : " Pastikan HP terhubung internet, lalu buka aplikasi.";
    tambah(out, std::move(n));
    return;
  }
  Tgl t;
  if (!uraiTgl(hari, t)) return;
  // hariCivil counts days from 1970-01-01, a Thursday: h = 4 gives (4 + 7 + 4) % 7 = 1, Monday.
  // The added 7 keeps days before 1970 in range: h = -3 gives (-3 + 11) % 7 = 1.
  int64_t h = hariCivil(t);
  bool senin = ((h % 7 + 7 + 4) % 7) == 1;  // 1970-01-01 was a Thursday; 1 = Monday
  // Without Drive the notice only comes on Mondays, so it repeats at most once a week.
  if (!senin) return;
  n.judul = "Google Drive belum terhubung";
  n.isi = "Data hanya tersimpan di HP ini. Hubungkan Google Drive di Pengaturan supaya data aman "
          "kalau HP rusak atau hilang.";
  tambah(out, std::move(n));
}

void notifBulanan(const Data& d, const std::string& hari, std::vector<Notif>& out) {
  Tgl t;
  // Only on the first of a month, reporting the month before; m is that month's year-month prefix,
  // matched against the first 7 characters of each date.
  if (!uraiTgl(hari, t) || t.d != 1) return;
  Tgl lalu = tambahBulan(t, -1, 1);
  const std::string m = tglStr(lalu).substr(0, 7);
  std::unordered_map<int64_t, const Tagihan*> tagihan;
  // Bill id to bill, to look up the kind of each paid item; the pointers point into d.tagihan,
  // which nothing changes while they are used.
  for (const auto& b : d.tagihan) tagihan[b.id] = &b;
  int64_t pendapatan = 0, kuitansi = 0, keluar = 0;
  for (const auto& p : d.payments) {
    // Cancelled payments and those of other months are skipped; each remaining payment counts as
    // one receipt, even if all its items are deposits.
    if (p.batal || p.tgl.compare(0, 7, m) != 0) continue;
    ++kuitansi;
    for (const auto& it : p.items) {
      auto b = tagihan.find(it.tagihanId);
      // A deposit is held money, not revenue; its late fee is revenue.
      if (!it.denda && b != tagihan.end() && b->second->jenis == "deposit") continue;
      // An item whose bill is not found still counts as revenue.
      pendapatan += it.jumlah;
    }
  }
  // Expenses are the kas entries of kind keluar, not cancelled, in the same month.
  for (const auto& k : d.kas)
    if (k.jenis == "keluar" && !k.batal && k.tgl.compare(0, 7, m) == 0) keluar += k.jumlah;
  Notif n;
  n.jenis = "bulanan";
  n.baris = {strf("Pendapatan: %s (%lld kuitansi)", rpID(pendapatan).c_str(), static_cast<long long>(kuitansi)),
             "Pengeluaran: " + rpID(keluar), "Bersih: " + rpID(pendapatan - keluar)};
  n.isi = n.baris[0] + " \xC2\xB7 " + n.baris[1] + " \xC2\xB7 " + n.baris[2];
  n.judul = std::string("Laporan ") + kNamaBulan[lalu.m - 1] + " " + std::to_string(lalu.y);
  n.hal = "laporan";
  tambah(out, std::move(n));
}

// Compares the whole of both texts whatever their content, so the time taken tells nothing about
// where they differ.
bool samaKonstan(const std::string& a, const std::string& b) {
  // Different lengths already make the result false, and the shorter text is read as zero bytes
  // past its end, so the loop always covers the longer length.
  unsigned char beda = a.size() == b.size() ? 0 : 1;
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
    beda |= x ^ y;
  }
  return beda == 0;
}

}  // namespace

std::vector<Notif> daftarNotif(Store& s, const InfoDrive& drive) {
  if (terbitkanSewa(s)) (void)s.save();  // a failed save reaches the disk with the next one
  // Runs after the issuing so the new bills are part of the balances the builders read.
  hitung(s);
  const Data& d = *s.D;
  // One date for every builder, so all kinds agree on which day it is.
  const std::string hari = today();
  std::vector<Notif> out;
  notifJT(d, hari, out);
  notifIngat(d, hari, out);
  notifTelat(d, hari, out);
  notifKeluhan(d, hari, out);
  notifBooking(d, hari, out);
  notifCadangan(hari, drive, out);
  notifBulanan(d, hari, out);
  return out;
}

void layaniNotifHP(App& app, const httplib::Request& req, httplib::Response& res) {
  const char* kunci = std::getenv("LORVIKA_NOTIF_KUNCI");
  // Refused with 403 unless the key variable is set and not empty, the request comes over loopback
  // and the X-Kunci header equals the key.
  if (!kunci || !*kunci || !isLoopback(req) || !samaKonstan(req.get_header_value("X-Kunci"), kunci)) {
    tulisError(res, 403, "tidak diizinkan");
    return;
  }
  const bool semua = req.get_param_value("semua") == "1";
  const InfoDrive drive = infoDrive();  // the Drive lock is taken and released before the store's
  Store& s = *app.s;
  std::lock_guard<std::mutex> lk(s.mu);
  const Settings& st = s.D->settings;
  std::vector<Notif> notif;
  // Before set-up (no users) the list stays empty; with notifications off only semua=1 builds it,
  // and semua=1 also skips the per-kind opt-outs in notifTanpa.
  if (!s.D->users.empty() && (!st.notifMati || semua)) {
    notif = daftarNotif(s, drive);
    if (!semua)
      std::erase_if(notif, [&](const Notif& n) {
        const auto& tanpa = s.D->settings.notifTanpa;
        return std::find(tanpa.begin(), tanpa.end(), n.jenis) != tanpa.end();
      });
  }
  const std::string& jam = s.D->settings.notifJam;
  // The time must have the form hh:mm (five characters, colon in the middle); anything else is
  // sent as 08:00. The answer is 200 with aktif, jam and kost even when the list is empty.
  bool jamSah = jam.size() == 5 && jam[2] == ':';
  tulisJSON(res, 200,
            json(Obj{{"aktif", json(!s.D->settings.notifMati)},
                     {"jam", json(jamSah ? jam : std::string("08:00"))},
                     {"kost", json(s.D->settings.nama)},
                     {"notif", json(notif)}}));
}

}  // namespace lorvika
