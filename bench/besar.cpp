/*
 * Builds a fixed synthetic kost document: one owner, four room types, two fees and 300 rooms. For
 * each room it then builds a chain of tenants over 120 months, with monthly rent bills, receipts
 * and meter readings, followed by fixed numbers of cash entries, complaints and audit lines. All
 * randomness comes from one Acak whose start state is fixed and whose draws happen in a fixed
 * order, so every run yields the same document. Moving or adding a draw changes everything
 * generated after it. Every id comes from the single running nextId counter, in creation order.
 */
#include "besar.h"

#include <cstdio>
#include <string>

#include "store/store.h"

namespace lorvika::bench {

namespace {

struct Acak {  // a small LCG: deterministic on every platform
  uint64_t x = 0x9E3779B97F4A7C15ull;
  uint64_t next() {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // The shift keeps the top 31 bits, so each draw is below 2^31.
    return x >> 33;
  }
  // Inclusive range: antara(12, 48) yields one of 37 values, 12 through 48.
  int64_t antara(int64_t a, int64_t b) { return a + static_cast<int64_t>(next() % (b - a + 1)); }
};

std::string tgl(int y, int m, int d) {
  char b[32];
  // tgl(2015, 1, 5) gives "2015-01-05".
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
  return b;
}

const char* const kNama[] = {"Andi", "Budi", "Citra", "Dewi", "Eka", "Fajar", "Gita", "Hadi",
                             "Indah", "Joko", "Kartika", "Lestari", "Made", "Nur", "Putri", "Rizky"};
const char* const kBulan[] = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                              "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};

}  // namespace

Data kostBesar() {
  Acak r;
  Data d;
  d.settings = defaultSettings();
  d.settings.nama = "Kost Besar Sejahtera";
  d.settings.tarifListrik = 1500;
  d.nextId = 1;
  d.version = 1;
  d.users.push_back(User{d.nextId++, "Pemilik", "admin", "admin", true, "0123456789abcdef",
                         std::string(64, 'a')});
  for (int t = 0; t < 4; ++t)
    d.tipe.push_back(Tipe{d.nextId++, "Tipe " + std::to_string(t + 1), 700000 + t * 250000,
                          500000 + t * 100000, "Kasur, lemari, meja, kamar mandi dalam"});
  d.biaya.push_back(Biaya{d.nextId++, "Wifi", 50000, true});
  d.biaya.push_back(Biaya{d.nextId++, "Parkir motor", 30000, true});
  for (int k = 0; k < 300; ++k) {
    // Room k gets letter 'A' + k/50 and number k%50+1: k=0 is A1, k=49 is A50, k=50 is B1, k=299
    // is F50. Floors run 1 to 3, type is k%4, and only even k has a meter.
    std::string nama = std::string(1, char('A' + k / 50)) + std::to_string(k % 50 + 1);
    d.kamar.push_back(Kamar{d.nextId++, nama, d.tipe[k % 4].id, "Lantai " + std::to_string(k / 100 + 1),
                            "siap", "", k % 2 == 0});
  }
  // Shared by all rooms, so bill and receipt numbers keep counting across tenants; only the last
  // four digits of the count are printed.
  int seqTG = 0, seqKW = 0;
  // Each room has a chain of tenants over ten years (2015-2024), each staying 1 to 4 years.
  for (const auto& kamar : d.kamar) {
    int bulan = 0;  // months since 2015-01
    while (bulan < 120) {
      // A stay lasts 12 to 48 months.
      int lama = static_cast<int>(r.antara(12, 48));
      Penghuni p;
      p.id = d.nextId++;
      p.nama = std::string(kNama[r.next() % 16]) + " " + kNama[r.next() % 16];
      p.nik = std::to_string(3200000000000000ull + r.next());
      p.wa = "08" + std::to_string(1000000000 + r.next() % 999999999);
      p.asal = "Bandung";
      p.pekerjaan = "Mahasiswa";
      p.kamarId = kamar.id;
      // Days are limited to 1 to 28 so that the same day exists in every month.
      int y0 = 2015 + bulan / 12, m0 = bulan % 12 + 1, hari = static_cast<int>(r.antara(1, 28));
      p.masuk = tgl(y0, m0, hari);
      p.siklus = 1;
      // Ids 1 to 7 go to the user, the types and the fees, so room k has id k+8. Its id%4
      // therefore equals k%4, and the rent matches its type's price.
      p.tarif = 700000 + (kamar.id % 4) * 250000;
      p.biaya = {d.biaya[0].id};
      p.deposit = 500000;
      // The stay is cut off at month 120, and a tenant still there then stays active. The next
      // tenant starts at akhir.
      int akhir = std::min(120, bulan + lama);
      p.status = akhir >= 120 ? "aktif" : "keluar";
      p.riwayat.push_back(Riwayat{p.masuk, kamar.id, p.tarif, "Masuk"});
      for (int b = bulan; b < akhir; ++b) {
        int y = 2015 + b / 12, m = b % 12 + 1;
        Tagihan t;
        t.id = d.nextId++;
        char no[32];
        // The first bill, January 2015, becomes "TG-1501-0001".
        std::snprintf(no, sizeof no, "TG-%02d%02d-%04d", y % 100, m, ++seqTG % 10000);
        t.no = no;
        t.penghuniId = p.id;
        t.kamarId = kamar.id;
        t.jenis = "sewa";
        t.mulai = tgl(y, m, hari);
        // A December period ends in January of the following year.
        t.sampai = tgl(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, hari);
        t.periode = std::to_string(hari) + " " + std::string(kBulan[m - 1]).substr(0, 3) + " " +
                    std::to_string(y) + " - " + std::to_string(hari) + " " +
                    std::string(kBulan[m % 12]).substr(0, 3) + " " + std::to_string(y);
        t.jatuhTempo = t.mulai;
        t.items = {Item{"Sewa kamar " + kamar.nama + " (" + t.periode + ")", p.tarif},
                   Item{"Wifi", 50000}};
        t.total = p.tarif + 50000;
        t.dibuat = t.mulai + " 08:00:00";
        t.oleh = "otomatis";
        t.dibayar = t.total;
        t.status = "lunas";
        d.tagihan.push_back(t);
        // Every month up to 118 gets a receipt. Month 119 (December 2024) gets one on a coin flip.
        if (b < 119 || r.next() % 2) {
          Payment pay;
          pay.id = d.nextId++;
          std::snprintf(no, sizeof no, "KW-%02d%02d-%04d", y % 100, m, ++seqKW % 10000);
          pay.no = no;
          pay.tgl = t.mulai;
          pay.waktu = t.mulai + " 10:15:00";
          pay.penghuniId = p.id;
          pay.items = {PayItem{t.id, false, t.total}};
          pay.total = t.total;
          pay.metode = r.next() % 2 ? "Tunai" : "Transfer";
          pay.userId = 1;
          pay.userNama = "Pemilik";
          d.payments.push_back(pay);
        }
        if (kamar.meter) {
          Meter mt;
          mt.id = d.nextId++;
          mt.kamarId = kamar.id;
          mt.jenis = "listrik";
          mt.bulan = t.mulai.substr(0, 7);
          mt.tgl = t.mulai;
          // Readings rise by 100 per month index. Each month uses 50 to 150 units, priced at the
          // 1500 rate set above.
          mt.awal = b * 100;
          mt.akhir = b * 100 + r.antara(50, 150);
          mt.biaya = (mt.akhir - mt.awal) * 1500;
          mt.oleh = "Pemilik";
          d.meter.push_back(mt);
        }
      }
      if (p.status == "keluar") {
        // Leaves on day hari of the first month after the stay.
        int y = 2015 + akhir / 12, m = akhir % 12 + 1;
        p.keluar = tgl(y, m, hari);
        p.riwayat.push_back(Riwayat{p.keluar, kamar.id, p.tarif, "Keluar"});
        p.checkout = Checkout{p.keluar, 500000, 0, 0, 500000, "", "Pemilik"};
      } else {
        p.tagihMulai = tgl(2025, 1, hari);
      }
      d.penghuni.push_back(std::move(p));
      bulan = akhir;
    }
  }
  for (int i = 0; i < 6000; ++i) {
    Kas k;
    k.id = d.nextId++;
    int b = i % 120;
    k.tgl = tgl(2015 + b / 12, b % 12 + 1, 1 + i % 28);
    k.jenis = i % 5 ? "keluar" : "masuk";
    k.no = (k.jenis == "masuk" ? "KM-" : "KK-") + k.tgl.substr(2, 2) + k.tgl.substr(5, 2) + "-0001";
    // Needs a non-empty kasKat. Every fifth entry (i%5 == 0) is income.
    k.kategori = d.settings.kasKat[i % d.settings.kasKat.size()];
    k.ket = "Pembayaran rutin bulanan nomor " + std::to_string(i);
    k.jumlah = r.antara(10000, 2000000);
    k.userId = 1;
    k.userNama = "Pemilik";
    k.waktu = k.tgl + " 09:00:00";
    d.kas.push_back(k);
  }
  for (int i = 0; i < 3000; ++i) {
    Keluhan k;
    k.id = d.nextId++;
    int b = i % 120;
    k.tgl = tgl(2015 + b / 12, b % 12 + 1, 1 + i % 28);
    k.no = "KL-" + k.tgl.substr(2, 2) + k.tgl.substr(5, 2) + "-0001";
    k.kamarId = d.kamar[i % 300].id;
    // Needs at least eight complaint categories.
    k.kategori = d.settings.keluhanKat[i % 8];
    k.ket = "Keran air bocor & lampu kamar mandi mati <segera>";
    k.prioritas = "biasa";
    k.status = "selesai";
    k.penanganan = "Sudah diganti";
    k.biaya = 75000;
    k.selesai = k.tgl;
    k.oleh = "Pemilik";
    d.keluhan.push_back(k);
  }
  for (int i = 0; i < 500; ++i)
    d.audit.push_back(Audit{"2024-12-31 10:00:00", "Pemilik", "Menerima pembayaran KW-2412-0001"});
  d.meta = DataMeta{"0badc0de", 100000, "2024-12-31T10:00:00+07:00", "KANTOR"};
  return d;
}

}  // namespace lorvika::bench
