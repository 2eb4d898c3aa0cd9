/*
 * Tests the notification list that daftarNotif builds from a store opened in a temporary folder,
 * and the /api/notif-hp endpoint that serves it. NotifUji fills the document by hand with one
 * administrator and one room A1 with id 2. Each test fixes the clock with JamTetap, so due dates,
 * overdue days and weekday-dependent items come out the same on every run. Each notification is
 * found by its jenis and checked for title, text, detail lines and target page.
 */
#include <gtest/gtest.h>

#include "notify/notif.h"
#include "store/codec.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Builds the document directly on a Store with no server, so each test calls daftarNotif itself.
struct NotifUji : ::testing::Test {
  FolderUji folder;
  std::unique_ptr<Store> s;
  void SetUp() override {
    ASSERT_FALSE(OpenStore(folder.path, s));
    Data& d = *s->D;
    d.users = {User{1, "Bu Sari", "admin", "admin", true, "", ""}};
    d.settings.terbitH = 0;
    d.kamar = {Kamar{2, "A1", 0, "", "siap", "", false}};
  }
  // Appends an active tenant in room A1. The returned reference lives inside the vector, so it
  // must be used before the next tenant is pushed.
  Penghuni& penghuni(int64_t id, const std::string& nama) {
    Penghuni p;
    p.id = id;
    p.nama = nama;
    p.kamarId = 2;
    p.status = "aktif";
    p.siklus = 1;
    s->D->penghuni.push_back(p);
    return s->D->penghuni.back();
  }
  // Bill ids are offset by 1000 from the store counter, so they stay clear of the tenant ids the
  // tests pick by hand.
  Tagihan& tagihan(int64_t pid, const std::string& jt, int64_t total, const std::string& jenis = "sewa") {
    Tagihan t;
    t.id = s->id() + 1000;
    t.penghuniId = pid;
    t.jenis = jenis;
    t.jatuhTempo = jt;
    t.total = total;
    s->D->tagihan.push_back(t);
    return s->D->tagihan.back();
  }
  // First notification of the given kind, or null when the list has none.
  const Notif* cari(const std::vector<Notif>& v, const std::string& jenis) {
    for (const auto& n : v)
      if (n.jenis == jenis) return &n;
    return nullptr;
  }
};

}  // namespace

// Seven tenants P0 to P6 each owe 100000 due today, 2024-06-12.
TEST_F(NotifUji, DueTodayAndRemindersAndArrears) {
  JamTetap jam("2024-06-12 08:00:00");  // a Wednesday
  for (int i = 0; i < 7; ++i) tagihan(penghuni(100 + i, "P" + std::to_string(i)).id, "2024-06-12", 100000);
  auto v = daftarNotif(*s, InfoDrive{});
  const Notif* jt = cari(v, "jt");
  ASSERT_TRUE(jt);
  EXPECT_EQ(jt->id, 11);
  EXPECT_EQ(jt->judul, "Hari ini jatuh tempo: 7 penghuni");
  EXPECT_EQ(jt->isi, "Total Rp700.000. Ketuk untuk kirim pengingat WA atau terima pembayaran.");
  // Detail lines are capped at six: the first five tenants, then a line for the other 7 - 5 = 2.
  ASSERT_EQ(jt->baris.size(), 6u);
  EXPECT_EQ(jt->baris[0], "P0 (A1) \xC2\xB7 Rp100.000");
  EXPECT_EQ(jt->baris[5], "\xE2\x80\xA6 dan 2 lainnya");
  EXPECT_EQ(jt->hal, "pengingat");

  // One tenant: the title names them.
  s->D->tagihan.resize(1);
  // With one bill left, the title names the single tenant and their room rather than giving a
  // count.
  v = daftarNotif(*s, InfoDrive{});
  EXPECT_EQ(cari(v, "jt")->judul, "Hari ini jatuh tempo: P0 (A1)");

  // Reminders three days ahead (ingatH 0), minus those already marked.
  tagihan(101, "2024-06-15", 200000);
  tagihan(102, "2024-06-15", 300000);
  // The ingat map is keyed "tenantId|dueDate"; an entry hides that bill from the three-day
  // reminder, so only tenant 101's 200000 is left.
  s->D->ingat["102|2024-06-15"] = "2024-06-11";
  v = daftarNotif(*s, InfoDrive{});
  const Notif* ingat = cari(v, "ingat");
  ASSERT_TRUE(ingat);
  EXPECT_EQ(ingat->judul, "Kirim pengingat WA: 1 penghuni jatuh tempo 3 hari lagi");
  EXPECT_EQ(ingat->isi, "Jatuh tempo 15 Jun 2024, total Rp200.000. Ketuk untuk kirim pengingat berurutan.");
  s->D->ingat["101|2024-06-15"] = "2024-06-11";
  EXPECT_FALSE(cari(daftarNotif(*s, InfoDrive{}), "ingat"));

  // Arrears, largest first.
  tagihan(103, "2024-06-01", 300000);
  // On 2024-06-12 these are 11 and 10 days late. The bills due today or on the 15th are not
  // counted, so 2 tenants owe 300000 + 500000 = 800000.
  tagihan(104, "2024-06-02", 500000);
  v = daftarNotif(*s, InfoDrive{});
  const Notif* telat = cari(v, "telat");
  ASSERT_TRUE(telat);
  EXPECT_EQ(telat->judul, "2 penghuni menunggak \xC2\xB7 Rp800.000");
  // Sorted by amount with the largest first, so the 500000 bill comes ahead of the older 300000
  // bill.
  EXPECT_EQ(telat->baris[0], "P4 (A1) \xC2\xB7 Rp500.000 \xC2\xB7 telat 10 hari");
  EXPECT_EQ(telat->baris[1], "P3 (A1) \xC2\xB7 Rp300.000 \xC2\xB7 telat 11 hari");
  EXPECT_EQ(telat->hal, "tagihan");
}

// Unfinished complaints and upcoming bookings each become one notification.
TEST_F(NotifUji, ComplaintsAndBookings) {
  JamTetap jam("2024-06-12 08:00:00");
  Data& d = *s->D;
  auto keluhan = [&](const std::string& ket, const std::string& prio, const std::string& status) {
    Keluhan k;
    k.id = s->id();
    k.kamarId = 2;
    k.kategori = "Air";
    k.ket = ket;
    k.prioritas = prio;
    k.status = status;
    k.tgl = "2024-06-10";
    d.keluhan.push_back(k);
  };
  keluhan(std::string(50, 'x'), "biasa", "baru");
  keluhan("Lampu mati", "darurat", "proses");
  keluhan("Pintu", "biasa", "baru");
  // A finished complaint is left out of both the count and the emergency count, so 3 remain with 1
  // emergency.
  keluhan("Selesai", "darurat", "selesai");
  auto booking = [&](const std::string& nama, int64_t kamar, const std::string& rencana) {
    Booking b;
    b.id = s->id();
    b.nama = nama;
    b.kamarId = kamar;
    b.rencana = rencana;
    b.status = "booking";
    d.booking.push_back(b);
  };
  booking("Ani", 2, "2024-06-09");   // 3 days ago
  booking("Bayu", 0, "2024-06-13");  // tomorrow, no room
  booking("Cici", 2, "2024-06-12");  // today
  // The bookings listed run from three days before today through tomorrow; the 8th and the 14th
  // fall outside that window.
  booking("Dodi", 2, "2024-06-08");  // 4 days ago: not listed
  booking("Eka", 2, "2024-06-14");   // in 2 days: not listed

  auto v = daftarNotif(*s, InfoDrive{});
  const Notif* k = cari(v, "keluhan");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->judul, "3 keluhan belum selesai (1 darurat)");
  // The 50-character text is cut to 40 characters plus an ellipsis. The age, 2 days, runs from the
  // 10th to the 12th.
  EXPECT_EQ(k->baris[0], "A1 \xC2\xB7 Air: " + std::string(40, 'x') + "\xE2\x80\xA6 (2 hari)");
  const Notif* b = cari(v, "booking");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->judul, "3 calon penghuni akan masuk");
  // Listed in document order, not by date (Bayu's 13th precedes Cici's 12th). A booking without a
  // room leaves out its room part.
  EXPECT_EQ(b->baris, (std::vector<std::string>{"Ani \xC2\xB7 kamar A1 \xC2\xB7 masuk seharusnya 9 Jun 2024",
                                                "Bayu \xC2\xB7 masuk besok",
                                                "Cici \xC2\xB7 kamar A1 \xC2\xB7 masuk hari ini"}));
}

// Each case gives a clock and a Drive state; an empty title means no backup notification is
// expected.
TEST_F(NotifUji, BackupState) {
  struct Kasus {
    const char* waktu;
    InfoDrive drive;
    const char* judul;  // "" when there is no notification
    const char* isi;
  } kasus[] = {
      {"2024-06-12 08:00:00", {true, false, "2024-06-10T08:00:00+07:00", "", ""}, "", ""},
      {"2024-06-12 08:00:00", {true, false, "2024-06-08T08:00:00+07:00", "", ""},
       "Data belum dicadangkan ke Google Drive",
       "Cadangan terakhir 8 Jun 2024. Pastikan HP terhubung internet, lalu buka aplikasi."},
      {"2024-06-12 08:00:00", {true, false, "", "jaringan putus", ""}, "Data belum dicadangkan ke Google Drive",
       "Belum pernah berhasil mencadangkan. Masalah: jaringan putus"},
      {"2024-06-12 08:00:00", {true, true, "", "", ""}, "Cadangan Google Drive ditahan",
       "Ada cadangan dari perangkat lain yang lebih baru. Ketuk untuk meninjau."},
      {"2024-06-12 08:00:00", {}, "", ""},  // not connected, a Wednesday
      {"2024-06-10 08:00:00", {}, "Google Drive belum terhubung",
       "Data hanya tersimpan di HP ini. Hubungkan Google Drive di Pengaturan supaya data aman kalau HP "
       "rusak atau hilang."},
  };
  for (const auto& k : kasus) {
    JamTetap jam(k.waktu);
    auto v = daftarNotif(*s, k.drive);
    const Notif* n = cari(v, "cadangan");
    // Checks the first character of judul, so an empty title skips the field checks.
    if (!*k.judul) {
      EXPECT_FALSE(n) << k.waktu << " " << k.drive.lastOK;
      continue;
    }
    ASSERT_TRUE(n) << k.judul;
    EXPECT_EQ(n->judul, k.judul);
    EXPECT_EQ(n->isi, k.isi);
    EXPECT_EQ(n->id, 16);
    EXPECT_TRUE(n->baris.empty());
    EXPECT_EQ(n->hal, "pengaturan");
  }
}

// On the first of a month, a report for the previous month sums December's receipts and cash-book
// expenses.
TEST_F(NotifUji, MonthlyReportOnTheFirst) {
  Data& d = *s->D;
  penghuni(100, "Budi");
  int64_t dep = tagihan(100, "2023-12-01", 1000000, "deposit").id;
  int64_t sewa = tagihan(100, "2023-12-01", 800000).id;
  auto bayar = [&](const std::string& tgl, std::vector<PayItem> items, bool batal = false) {
    Payment p;
    p.id = s->id();
    p.tgl = tgl;
    p.items = items;
    if (batal) p.batal = Void{"a", "b", "c"};
    d.payments.push_back(p);
  };
  // Of the 1000000 item on the deposit bill only the 10000 flagged item counts as income. December
  // income is 800000 + 10000 + 5000 = 815000, over the two receipts that were not voided.
  bayar("2023-12-02", {{dep, false, 1000000}, {dep, true, 10000}, {sewa, false, 800000}});
  bayar("2023-12-20", {{9999, false, 5000}});            // a bill that no longer exists counts
  bayar("2023-12-21", {{sewa, false, 1}}, true);         // voided
  bayar("2024-01-01", {{sewa, true, 7000}});             // January
  Kas k;
  k.jenis = "keluar";
  k.tgl = "2023-12-15";
  k.jumlah = 300000;
  // Both cash entries are 300000, but only the one marked keluar counts as an expense, so net is
  // 815000 - 300000 = 515000.
  d.kas = {k, k};
  d.kas[1].jenis = "masuk";

  JamTetap jam("2024-01-01 08:00:00");
  auto v = daftarNotif(*s, InfoDrive{true, false, "2024-01-01T07:00:00+07:00", "", ""});
  const Notif* n = cari(v, "bulanan");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->id, 18);
  EXPECT_EQ(n->judul, "Laporan Desember 2023");
  EXPECT_EQ(n->baris, (std::vector<std::string>{"Pendapatan: Rp815.000 (2 kuitansi)", "Pengeluaran: Rp300.000",
                                                "Bersih: Rp515.000"}));
  EXPECT_EQ(n->isi, "Pendapatan: Rp815.000 (2 kuitansi) \xC2\xB7 Pengeluaran: Rp300.000 \xC2\xB7 Bersih: Rp515.000");
  // On the second of the month the report is no longer produced.
  jam.atur("2024-01-02 08:00:00");
  EXPECT_FALSE(cari(daftarNotif(*s, InfoDrive{}), "bulanan"));
}

// The phone endpoint needs the X-Kunci header to match the LORVIKA_NOTIF_KUNCI environment
// variable exactly.
TEST(NotifHP, KeyAndAnswer) {
  ServerUji srv;
  unsetenv("LORVIKA_NOTIF_KUNCI");
  auto minta = [&](const std::string& path, const std::string& kunci) {
    return srv.get(path, kunci.empty() ? httplib::Headers{} : httplib::Headers{{"X-Kunci", kunci}});
  };
  const std::string tolak = "{\"error\":\"tidak diizinkan\"}\n";
  // With the variable unset, even the right key is refused.
  Jawab j = minta("/api/notif-hp", "rahasia");
  EXPECT_EQ(j.status, 403);
  EXPECT_EQ(j.body, tolak);
  setenv("LORVIKA_NOTIF_KUNCI", "rahasia", 1);
  // An empty, wrong-case, longer or shorter key is refused.
  for (std::string salah : {"", "rahasiA", "rahasia2", "rahasi"}) {
    j = minta("/api/notif-hp", salah);
    EXPECT_EQ(j.status, 403) << salah;
  }
  // No users yet: an empty list.
  j = minta("/api/notif-hp", "rahasia");
  EXPECT_EQ(j.status, 200);
  // Before set-up there are no users: the list is empty and the defaults are active, 08:00, no
  // kost name.
  EXPECT_EQ(j.body, "{\"aktif\":true,\"jam\":\"08:00\",\"kost\":\"\",\"notif\":[]}\n");

  srv.siapkan();
  {
    std::lock_guard<std::mutex> lk(srv.store->mu);
    Settings& st = srv.store->D->settings;
    st.notifMati = true;
    // A time without a leading zero is not passed on; the answer falls back to 08:00.
    st.notifJam = "7:30";
    st.notifTanpa = {"bulanan", "cadangan"};
  }
  JamTetap jam("2024-06-10 08:00:00");  // a Monday: the Drive reminder exists
  j = minta("/api/notif-hp", "rahasia");
  EXPECT_EQ(j.body, "{\"aktif\":false,\"jam\":\"08:00\",\"kost\":\"Kost Melati\",\"notif\":[]}\n");
  // With semua=1 the Drive reminder is listed, while the plain request gave an empty list under
  // these settings.
  j = minta("/api/notif-hp?semua=1", "rahasia");
  EXPECT_NE(j.body.find("Google Drive belum terhubung"), std::string::npos) << j.body;
  {
    std::lock_guard<std::mutex> lk(srv.store->mu);
    srv.store->D->settings.notifMati = false;
    srv.store->D->settings.notifJam = "07:30";
  }
  j = minta("/api/notif-hp", "rahasia");
  // With both reports excluded by notifTanpa, the list stays empty, while the switch and the
  // well-formed time come through.
  EXPECT_EQ(j.body, "{\"aktif\":true,\"jam\":\"07:30\",\"kost\":\"Kost Melati\",\"notif\":[]}\n");
  // Unset again so later tests start with no key configured.
  unsetenv("LORVIKA_NOTIF_KUNCI");
}
