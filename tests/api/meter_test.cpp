/*
 * Exercises the meter-reading API against a running test server: posting readings to /api/meter,
 * deleting them through /api/meter/hapus and setting rates through /api/meter/atur. KostMeter puts
 * four rooms and their tenants straight into the document, under the module fixture's clock fixed
 * on 2024-06-15, and sets the rates once. Its helpers build request bodies and look results up in
 * the live document. Each test checks the HTTP answer together with the stored readings, bills and
 * audit line, and each refusal must leave the whole document unchanged.
 */
#include "modul_support.h"
#include "modules/meter.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Answer of POST /api/meter: n is the number of readings stored, tagihan the number of bills
// created; rows that are skipped count in neither.
struct HasilMeter {
  int64_t n = 0, tagihan = 0;
  static constexpr auto fields() {
    return std::tuple{fld("n", &HasilMeter::n), fld("tagihan", &HasilMeter::tagihan)};
  }
};

// Electricity 1500/kWh + 5000 a reading, water 8000/m3 without a fixed charge.
struct KostMeter : KostModul {
  // Room ids as created by kamar(); the tenants below are added in the order Ani, Lama, Budi,
  // Dewi, so d().penghuni[0] is Ani and d().penghuni[2] is Budi.
  int64_t a, b, c, dd;  // a, b, dd occupied; c empty
  KostMeter() {
    a = kamar("A1");
    b = kamar("B2");
    c = kamar("C3");
    dd = kamar("D4");
    penghuni("Ani", a);
    // Added before Budi so that a tenant lookup by room that took the first match would pick this
    // former tenant; the bill tests expect Budi.
    penghuni("Lama", b, "keluar");  // a former tenant of B2 is passed over
    penghuni("Budi", b);
    penghuni("Dewi", dd);
    ok("/api/meter/atur",
       R"({"tarifListrik":1500,"bebanListrik":5000,"tarifAir":8000,"bebanAir":0,"meterTempo":7})");
  }
  // One row of the readings array; the kind is passed through verbatim, so a wrong-case or unknown
  // kind reaches the server as written.
  std::string baris(int64_t kamarId, const char* jenis, int64_t awal, int64_t akhir) {
    return strf(R"({"kamarId":%lld,"jenis":"%s","awal":%lld,"akhir":%lld})", (long long)kamarId,
                jenis, (long long)awal, (long long)akhir);
  }
  // The reading date defaults to 2024-06-28, which with meterTempo 7 gives the due date
  // 2024-07-05.
  std::string req(const std::string& bulan, const std::string& rows, const std::string& tgl = "2024-06-28") {
    return R"({"bulan":")" + bulan + R"(","tgl":")" + tgl + R"(","rows":[)" + rows + "]}";
  }
  // First stored reading for the room and kind, or null; the pointer refers into the document's
  // vector and goes stale once that vector changes.
  const Meter* bacaan(int64_t kamarId, const std::string& jenis) {
    for (const auto& m : d().meter)
      if (m.kamarId == kamarId && m.jenis == jenis) return &m;
    return nullptr;
  }
  const Tagihan* tagihan(int64_t id) {
    for (const auto& t : d().tagihan)
      if (t.id == id) return &t;
    return nullptr;
  }
};

}  // namespace

// Months 01 to 12 get an Indonesian month name; anything else, including month 13, month 00 or
// non-digits, comes back unchanged.
TEST(Meter, MonthLabel) {
  EXPECT_EQ(labelBulan("2024-06"), "Juni 2024");
  EXPECT_EQ(labelBulan("2024-12"), "Desember 2024");
  EXPECT_EQ(labelBulan("2024-13"), "2024-13");
  EXPECT_EQ(labelBulan("2024-00"), "2024-00");
  EXPECT_EQ(labelBulan("2024-x1"), "2024-x1");
}

// A single electricity reading for the occupied room A1 yields one stored reading and one bill
// carrying one line.
TEST(Meter, PricesAReadingIntoABill) {
  KostMeter k;
  auto h = k.ok<HasilMeter>("/api/meter", k.req("2024-06", k.baris(k.a, "listrik", 3400, 3520)));
  EXPECT_EQ(h.n, 1);
  EXPECT_EQ(h.tagihan, 1);
  const Meter* m = k.bacaan(k.a, "listrik");
  ASSERT_TRUE(m);
  // 3520 - 3400 = 120 kWh, times the 1500 rate gives 180000, plus the 5000 fixed charge per
  // reading.
  EXPECT_EQ(m->biaya, 185000);  // 120 x 1500 + 5000
  EXPECT_EQ(m->tgl, "2024-06-28");
  EXPECT_EQ(m->oleh, "Bu Sari");
  const Tagihan* t = k.tagihan(m->tagihanId);
  ASSERT_TRUE(t);
  // The bill number takes its year and month from the reading date 2024-06-28, not from the
  // June-15 clock.
  EXPECT_EQ(t->no, "TG-2406-0001");  // drawn with the reading date
  EXPECT_EQ(t->jenis, "meter");
  EXPECT_EQ(t->periode, "Juni 2024");
  // The reading date 2024-06-28 plus the 7 days of meterTempo.
  EXPECT_EQ(t->jatuhTempo, "2024-07-05");
  EXPECT_EQ(t->penghuniId, k.d().penghuni[0].id);
  EXPECT_EQ(t->kamarId, k.a);
  ASSERT_EQ(t->items.size(), 1u);
  EXPECT_EQ(t->items[0].nama, "Listrik Juni 2024: 120 kWh (3400 \u2192 3520)");
  EXPECT_EQ(t->items[0].jumlah, 185000);
  EXPECT_EQ(t->total, 185000);
  EXPECT_TRUE(t->mulai.empty() && t->sampai.empty() && t->ket.empty());
  EXPECT_EQ(k.auditTerakhir(), "Mencatat 1 meteran 2024-06, 1 tagihan dibuat");
}

// Readings are grouped into one bill per occupied room, with the bills ordered by each room's
// first row.
TEST(Meter, OneBillPerOccupiedRoomInFirstLineOrder) {
  KostMeter k;
  int64_t id0 = k.d().nextId;
  auto h = k.ok<HasilMeter>(
      "/api/meter", k.req("2024-06", k.baris(k.b, "air", 10, 12) + "," +          // B2 first
                                         k.baris(k.a, "listrik", 3400, 3520) + "," +
                                         k.baris(k.c, "listrik", 100, 110) + "," +  // no tenant
                                         k.baris(k.b, "listrik", 50, 60) + "," +
                                         k.baris(k.dd, "air", 20, 20) + "," +       // costs 0
                                         k.baris(k.a, "gas", 1, 2) + "," +          // skipped
                                         k.baris(99999, "air", 1, 2)));             // skipped
  // Seven rows, but the unknown kind "gas" and the unknown room 99999 are skipped, leaving 5
  // readings. Only B2 and A1 get a bill: C3 has no tenant and D4's reading costs nothing.
  EXPECT_EQ(h.n, 5);
  EXPECT_EQ(h.tagihan, 2);
  // Readings draw their ids first, in row order, then the bills in group order.
  ASSERT_EQ(k.d().meter.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(k.d().meter[i].id, id0 + i);
  // Bill ids follow the five reading ids: B2's group comes first because its first row precedes
  // A1's.
  const Tagihan* tb = k.tagihan(id0 + 5);
  const Tagihan* ta = k.tagihan(id0 + 6);
  ASSERT_TRUE(tb && ta);
  EXPECT_EQ(tb->kamarId, k.b);
  EXPECT_EQ(tb->no, "TG-2406-0001");
  ASSERT_EQ(tb->items.size(), 2u);
  EXPECT_EQ(tb->items[0].nama, "Air Juni 2024: 2 m\u00b3 (10 \u2192 12)");
  EXPECT_EQ(tb->items[1].nama, "Listrik Juni 2024: 10 kWh (50 \u2192 60)");
  // Water 2 m3 x 8000 with no fixed charge is 16000; electricity 10 kWh x 1500 + 5000 is 20000.
  EXPECT_EQ(tb->total, 16000 + 20000);
  EXPECT_EQ(tb->penghuniId, k.d().penghuni[2].id);  // Budi, not the former tenant
  EXPECT_EQ(ta->kamarId, k.a);
  EXPECT_EQ(ta->total, 185000);
  EXPECT_EQ(k.bacaan(k.b, "air")->tagihanId, tb->id);
  EXPECT_EQ(k.bacaan(k.b, "listrik")->tagihanId, tb->id);
  // Stored with their cost, but without a bill.
  EXPECT_EQ(k.bacaan(k.c, "listrik")->biaya, 20000);
  // The C3 reading still gets its cost, 10 x 1500 + 5000 = 20000, but a tagihanId of 0, meaning no
  // bill.
  EXPECT_EQ(k.bacaan(k.c, "listrik")->tagihanId, 0);
  EXPECT_EQ(k.bacaan(k.dd, "air")->biaya, 0);
  EXPECT_EQ(k.bacaan(k.dd, "air")->tagihanId, 0);
}

// A month outside 01 to 12 is accepted and used verbatim as the period, and an unreadable reading
// date falls back to the clock.
TEST(Meter, OddMonthAndDate) {
  KostMeter k;
  auto h = k.ok<HasilMeter>("/api/meter", k.req("2024-13", k.baris(k.a, "listrik", 0, 1), "kemarin"));
  EXPECT_EQ(h.tagihan, 1);
  const Meter* m = k.bacaan(k.a, "listrik");
  // The fixture's clock is fixed on 2024-06-15, so the due date becomes that day plus 7.
  EXPECT_EQ(m->tgl, "2024-06-15");  // an unreadable date is today
  const Tagihan* t = k.tagihan(m->tagihanId);
  EXPECT_EQ(t->periode, "2024-13");
  EXPECT_EQ(t->items[0].nama, "Listrik 2024-13: 1 kWh (0 \u2192 1)");
  EXPECT_EQ(t->jatuhTempo, "2024-06-22");
}

// One stored May reading for A1 electricity makes the later duplicate cases collide with it. Each
// case below must be refused with its exact message and no change to the document.
TEST(Meter, RefusedRequestsStoreNothing) {
  KostMeter k;
  k.ok<HasilMeter>("/api/meter", k.req("2024-05", k.baris(k.a, "listrik", 1, 2)));
  const std::string sudah =
      "Meteran listrik kamar A1 bulan ini sudah dicatat. Hapus dulu catatan lama bila ingin mengganti.";
  struct Kasus {
    std::string body, pesan;
  } kasus[] = {
      {k.req("2024-6", k.baris(k.a, "listrik", 1, 2)), "Pilih bulan"},
      {k.req("", ""), "Pilih bulan"},
      {k.req("2024-06", ""), "Belum ada angka meteran yang diisi"},
      {k.req("2024-06", k.baris(k.a, "Listrik", 1, 2) + "," + k.baris(4242, "air", 1, 2)),
       "Belum ada angka meteran yang diisi"},
      // the same room, kind and month twice in one request, or again after an earlier one
      {k.req("2024-06", k.baris(k.b, "air", 1, 2) + "," + k.baris(k.a, "listrik", 1, 2) + "," +
                            k.baris(k.a, "listrik", 3, 4)),
       sudah},
      {k.req("2024-05", k.baris(k.b, "air", 1, 2) + "," + k.baris(k.a, "listrik", 5, 9)), sudah},
      // the duplicate check comes before the reading check
      {k.req("2024-05", k.baris(k.a, "listrik", 9, 5)), sudah},
      {k.req("2024-06", k.baris(k.a, "listrik", 1, 2) + "," + k.baris(k.b, "air", 7, 6)),
       "Angka akhir meteran air kamar B2 lebih kecil dari angka awal"},
      // amounts that do not fit in 64 bits are refused, never wrapped
      {k.req("2024-06", k.baris(k.a, "listrik", INT64_MIN, INT64_MAX)), "Jumlah terlalu besar"},
      {k.req("2024-06", k.baris(k.a, "air", 0, INT64_MAX / 4000)), "Jumlah terlalu besar"},
      {k.req("2024-06", k.baris(k.a, "air", 0, INT64_MAX / 8000 - 1) + "," +
                            k.baris(k.a, "listrik", 0, INT64_MAX / 1500 - 10)),
       "Jumlah terlalu besar"},
  };
  // Only the May reading set up first remains after all the refusals.
  for (const auto& c : kasus) k.tolak("/api/meter", c.body, c.pesan);
  EXPECT_EQ(k.d().meter.size(), 1u);
}

// Deleting a reading removes its line from the bill; deleting the bill's last reading voids the
// bill instead.
TEST(Meter, DeleteShrinksThenVoidsTheBill) {
  KostMeter k;
  k.ok<HasilMeter>("/api/meter", k.req("2024-06", k.baris(k.a, "listrik", 3400, 3520) + "," +
                                                      k.baris(k.a, "air", 5, 7) + "," +
                                                      k.baris(k.c, "air", 1, 3)));
  int64_t air = k.bacaan(k.a, "air")->id, listrik = k.bacaan(k.a, "listrik")->id;
  int64_t tid = k.bacaan(k.a, "air")->tagihanId;
  k.tolak("/api/meter/hapus", R"({"id":99999})", "Catatan tidak ditemukan");

  // The water line (2 m3 x 8000 = 16000) is removed, and the total drops back to the electricity
  // line's 185000.
  k.ok("/api/meter/hapus", strf(R"({"id":%lld})", (long long)air));
  EXPECT_FALSE(k.bacaan(k.a, "air"));
  const Tagihan* t = k.tagihan(tid);
  ASSERT_EQ(t->items.size(), 1u);
  EXPECT_EQ(t->items[0].nama.rfind("Listrik ", 0), 0u);
  EXPECT_EQ(t->total, 185000);
  EXPECT_FALSE(t->batal);
  EXPECT_EQ(k.auditTerakhir(), "Menghapus catatan meteran air kamar A1 2024-06");

  // The bill's last reading goes, so the bill is voided with a fixed reason and the signed-in
  // user's name.
  k.ok("/api/meter/hapus", strf(R"({"id":%lld})", (long long)listrik));
  t = k.tagihan(tid);
  ASSERT_TRUE(t->batal);
  EXPECT_EQ(t->batal->alasan, "Catatan meteran dihapus");
  EXPECT_EQ(t->batal->oleh, "Bu Sari");
  // A voided bill keeps its lines and its total; it is marked void instead.
  EXPECT_EQ(t->total, 185000);  // a voided bill keeps its lines

  // A reading without a bill just goes; the others keep their order.
  k.ok("/api/meter/hapus", strf(R"({"id":%lld})", (long long)k.bacaan(k.c, "air")->id));
  EXPECT_TRUE(k.d().meter.empty());
}

// Any payment on the bill that has not been voided blocks deleting a reading on it, even one whose
// amount does not cover that reading's line.
TEST(Meter, DeleteRefusedOnceTheBillHasAPayment) {
  KostMeter k;
  k.ok<HasilMeter>("/api/meter", k.req("2024-06", k.baris(k.a, "listrik", 3400, 3520) + "," +
                                                      k.baris(k.a, "air", 5, 7)));
  const Meter* m = k.bacaan(k.a, "air");
  {
    // Paid only the electricity line's amount: the water reading is still locked.
    std::lock_guard<std::mutex> lk(k.srv.store->mu);
    // Written straight into the document under the store lock, so that no payment endpoint is
    // involved.
    Payment p;
    p.id = k.srv.store->id();
    p.no = "KW-2406-0001";
    p.tgl = "2024-06-28";
    p.penghuniId = k.d().penghuni[0].id;
    p.items.push_back(PayItem{m->tagihanId, false, 185000});
    p.total = 185000;
    p.metode = "Tunai";
    k.d().payments.push_back(p);
  }
  // m is still valid here, because the refusal leaves the meter vector untouched.
  k.tolak("/api/meter/hapus", strf(R"({"id":%lld})", (long long)m->id),
          "Tagihan meteran ini sudah dibayar. Batalkan kuitansinya dulu.");
  // Once the receipt is voided the reading can go.
  k.d().payments.back().batal = Void{"Bu Sari", "2024-06-28 10:00:00", "salah"};
  // Voiding the receipt in place is enough; the payment stays in the document.
  k.ok("/api/meter/hapus", strf(R"({"id":%lld})", (long long)m->id));
}

// meterTempo accepts 0 to 31 inclusive; 32 and -1 are refused. The rates are stored as sent, a
// negative rate included.
TEST(Meter, AturDaysUntilDue) {
  KostMeter k;
  for (const char* n : {"32", "-1"})
    k.tolak("/api/meter/atur", std::string(R"({"tarifListrik":1,"meterTempo":)") + n + "}",
            "Jatuh tempo 0-31 hari");
  // Both ends of the range are accepted, and each post overwrites the rates it names.
  for (int64_t n : {0, 31}) {
    k.ok("/api/meter/atur", strf(R"({"tarifListrik":-3,"bebanAir":4,"meterTempo":%lld})", (long long)n));
    EXPECT_EQ(k.d().settings.meterTempo, n);
    EXPECT_EQ(k.d().settings.tarifListrik, -3);
    EXPECT_EQ(k.d().settings.bebanAir, 4);
  }
  EXPECT_EQ(k.auditTerakhir(), "Mengubah tarif meteran");
}
