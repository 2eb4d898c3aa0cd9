/*
 * Tests the booking routes through a fixture that looks up rooms A1 and B2, posts JSON bodies and
 * reads the stored records back. The tests cover checks on create, the rule that only one holding
 * booking may claim a room, edits that leave server-set fields alone, cancellation with a refund,
 * and conversion into a check-in whose booking money becomes a payment. Each test builds a new
 * fixture, so booking numbers start again at 0001. The expected dates assume the fixture's current
 * time is 2024-06-15 10:00:00.
 */
#include "modul_support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Reads only the id from the conversion response, so a test can compare the new resident's id
// without decoding the whole record.
struct HasilId {
  int64_t id = 0;
  static constexpr auto fields() { return std::tuple{fld("id", &HasilId::id)}; }
};

// a and b hold the ids of rooms A1 and B2. They are looked up once in the constructor and reused
// by every test.
struct KostBooking : KostModul {
  int64_t a, b;
  KostBooking() {
    a = kamar("A1");
    b = kamar("B2");
  }
  // Create and edit share one route; an edit is the same body with an "id" key. The call expects
  // success.
  Booking buat(const std::string& keys) { return ok<Booking>("/api/booking", "{" + keys + "}"); }
  // Returns the key without braces so it can be appended after other keys. Callers end their raw
  // strings with a comma for this reason.
  std::string kamarKey(int64_t id) { return strf(R"("kamarId":%lld)", (long long)id); }
  // Throws when the id is absent, so a missing record fails the test instead of returning a stray
  // reference.
  Booking& rec(int64_t id) {
    for (auto& x : d().booking)
      if (x.id == id) return x;
    throw std::runtime_error("booking");
  }
  // The check-in record the conversion page sends.
  std::string jadi(int64_t bookingId, int64_t kamarId, const std::string& masuk) {
    // The body sends "id":777 on purpose: ConversionPaysTheDepositFirst expects the returned id to
    // differ from it. A rent of 1000000 plus a deposit of 1000000 gives the 2000000 of open bills
    // that ConversionMoneyBeyondTheOpenBills relies on.
    return strf(R"({"bookingId":%lld,"id":777,"nama":"Rina","kamarId":%lld,"masuk":"%s",)"
                R"("siklus":1,"tarif":1000000,"deposit":1000000})",
                (long long)bookingId, (long long)kamarId, masuk.c_str());
  }
  // Returns pointers into the payments vector, so the result must be read before another request
  // changes the document.
  std::vector<const Payment*> bayaran(int64_t penghuniId) {
    std::vector<const Payment*> out;
    for (const auto& p : d().payments)
      if (p.penghuniId == penghuniId) out.push_back(&p);
    return out;
  }
  // Finds a bill by id so a test can check the jenis of the bill that a payment line points to.
  const Tagihan& tagihan(int64_t id) {
    for (const auto& t : d().tagihan)
      if (t.id == id) return t;
    throw std::runtime_error("tagihan");
  }
};

}  // namespace

TEST(Booking, CreateStatusRules) {
  KostBooking k;
  // A name made only of spaces counts as empty.
  k.tolak("/api/booking", R"({"nama":"  ","kamarId":0})", "Nama calon penghuni wajib diisi");
  k.tolak("/api/booking", R"({"nama":"Rina","bayar":-1})", "Uang booking tidak valid");
  // Money forces "booking", which needs a room.
  k.tolak("/api/booking", R"({"nama":"Rina","status":"tanya","bayar":500000})", "Pilih kamar yang dipesan");
  // An explicit "booking" status without a kamarId is refused just as money without a room is.
  k.tolak("/api/booking", R"({"nama":"Rina","status":"booking"})", "Pilih kamar yang dipesan");
  k.tolak("/api/booking", R"({"nama":"Rina","kamarId":99999})", "Kamar tidak ditemukan");

  // Worked case: "tanya" with bayar 500000 comes back as "booking". The name is trimmed and the
  // method defaults to Tunai. The number BK-2405-0001 takes its month from tgl 2024-05-20, not
  // from today.
  Booking x = k.buat(R"("nama":" Rina ","status":"tanya","bayar":500000,"tgl":"2024-05-20",)" + k.kamarKey(k.a));
  EXPECT_EQ(x.nama, "Rina");
  EXPECT_EQ(x.status, "booking");
  EXPECT_EQ(x.metode, "Tunai");
  EXPECT_EQ(x.no, "BK-2405-0001");
  EXPECT_EQ(x.oleh, "Bu Sari");
  EXPECT_EQ(x.waktu, "2024-06-15 10:00:00");
  EXPECT_EQ(k.auditTerakhir(), "Mencatat calon penghuni Rina (BK-2405-0001)");

  // "jadi" cannot be set on create and falls back to "tanya". The invalid tgl "x" becomes today,
  // so the number takes June and starts a new 0001 sequence.
  Booking y = k.buat(R"("nama":"Sari","status":"jadi","metode":"QRIS","tgl":"x")");
  EXPECT_EQ(y.status, "tanya");
  EXPECT_EQ(y.metode, "QRIS");  // a method without money is kept as sent
  EXPECT_EQ(y.tgl, "2024-06-15");
  EXPECT_EQ(y.no, "BK-2406-0001");
}

TEST(Booking, OneHoldingBookingPerRoom) {
  KostBooking k;
  Booking x = k.buat(R"("nama":"Rina","bayar":500000,"metode":"Transfer",)" + k.kamarKey(k.a));
  EXPECT_EQ(x.metode, "Transfer");
  // A second hold on A1 is refused by explicit status and, on the next line, by any positive
  // money. The refusal names the current holder.
  k.tolak("/api/booking", R"({"nama":"Dodi","status":"booking",)" + k.kamarKey(k.a) + "}",
          "Kamar A1 sudah dipesan oleh Rina");
  k.tolak("/api/booking", R"({"nama":"Dodi","bayar":1,)" + k.kamarKey(k.a) + "}",
          "Kamar A1 sudah dipesan oleh Rina");
  // An inquiry about the same room is fine, and so is editing the holding booking itself.
  Booking y = k.buat(R"("nama":"Dodi","status":"tanya",)" + k.kamarKey(k.a));
  EXPECT_EQ(y.status, "tanya");
  // Editing the holding booking itself is allowed. The name and money change, but no and waktu
  // stay as first created.
  Booking e = k.buat(strf(R"("id":%lld,"nama":"Rina W","bayar":600000,"catatan":"survei",)", (long long)x.id) +
                     k.kamarKey(k.a));
  EXPECT_EQ(e.nama, "Rina W");
  EXPECT_EQ(e.bayar, 600000);
  EXPECT_EQ(e.no, x.no);
  EXPECT_EQ(e.waktu, x.waktu);
  EXPECT_EQ(k.auditTerakhir(), "Mengubah data booking " + x.no);
  // The inquiry cannot be turned into a second hold either.
  k.tolak("/api/booking", strf(R"({"id":%lld,"nama":"Dodi","status":"booking",)", (long long)y.id) +
                              k.kamarKey(k.a) + "}",
          "Kamar A1 sudah dipesan oleh Rina W");
}

TEST(Booking, EditKeepsTheBookkeepingFields) {
  KostBooking k;
  Booking x = k.buat(R"("nama":"Rina","bayar":500000,)" + k.kamarKey(k.a));
  // The body tries to overwrite the bookkeeping fields. The expectations show that no, kembali,
  // penghuniId, oleh and batalTgl keep the server's values, while status, tipeId, rencana and tgl
  // are taken as sent. kamarId is absent, so the room becomes 0.
  Booking e = k.ok<Booking>(
      "/api/booking",
      strf(R"({"id":%lld,"nama":"Rina","no":"BK-9999-0001","kembali":5,"penghuniId":9,"oleh":"orang",)"
           R"("batalTgl":"2024-01-01","bayar":0,"status":"tanya","tipeId":3,"rencana":"2024-07-01","tgl":"2024-06-01"})",
           (long long)x.id));
  EXPECT_EQ(e.no, x.no);
  EXPECT_EQ(e.kembali, 0);
  EXPECT_EQ(e.penghuniId, 0);
  EXPECT_EQ(e.oleh, "Bu Sari");
  EXPECT_EQ(e.batalTgl, "");
  EXPECT_EQ(e.status, "tanya");
  EXPECT_EQ(e.kamarId, 0);
  EXPECT_EQ(e.tipeId, 3);
  EXPECT_EQ(e.rencana, "2024-07-01");
  EXPECT_EQ(e.tgl, "2024-06-01");
  // An unknown id gets the same message as an edit of a final booking.
  k.tolak("/api/booking", R"({"id":99999,"nama":"Rina"})", "Data booking tidak bisa diubah");
}

TEST(Booking, CancelWithRefundAndReason) {
  KostBooking k;
  Booking x = k.buat(R"("nama":"Rina","bayar":500000,"catatan":"survei",)" + k.kamarKey(k.a));
  std::string id = std::to_string(x.id);
  k.tolak("/api/booking/status", R"({"id":99999,"status":"batal"})", "Data booking tidak bisa diubah");
  // "jadi" is refused here because conversion has its own route. "Batal" shows that the status
  // match is case-sensitive.
  k.tolak("/api/booking/status", R"({"id":)" + id + R"(,"status":"jadi"})", "Status tidak valid");
  k.tolak("/api/booking/status", R"({"id":)" + id + R"(,"status":"Batal"})", "Status tidak valid");
  const char* lebih = "Uang yang dikembalikan melebihi uang booking";
  // The refund must lie between 0 and the 500000 booking money; values on both sides give the same
  // message.
  k.tolak("/api/booking/status", R"({"id":)" + id + R"(,"status":"batal","kembali":500001})", lebih);
  k.tolak("/api/booking/status", R"({"id":)" + id + R"(,"status":"batal","kembali":-1})", lebih);

  // Cancelling stamps batalTgl with today, appends the reason to the notes after a " · Batal: "
  // separator, and puts the refund in the audit line.
  k.ok("/api/booking/status", R"({"id":)" + id + R"(,"status":"batal","kembali":200000,"ket":"dapat kost lain"})");
  const Booking& b = k.rec(x.id);
  EXPECT_EQ(b.status, "batal");
  EXPECT_EQ(b.kembali, 200000);
  EXPECT_EQ(b.batalTgl, "2024-06-15");
  EXPECT_EQ(b.catatan, "survei \u00b7 Batal: dapat kost lain");
  EXPECT_EQ(k.auditTerakhir(), "Membatalkan booking " + x.no + " (Rina), dikembalikan Rp200000");

  // Final: no edit, no second cancel, no conversion.
  k.tolak("/api/booking", R"({"id":)" + id + R"(,"nama":"Rina"})", "Data booking tidak bisa diubah");
  k.tolak("/api/booking/status", R"({"id":)" + id + R"(,"status":"batal"})", "Data booking tidak bisa diubah");
  // A cancelled booking cannot be found for conversion.
  k.tolak("/api/booking/jadi", k.jadi(x.id, k.a, "2024-06-15"), "Data booking tidak ditemukan");

  // An inquiry with empty notes: the separator starts the notes, without a leading space.
  Booking y = k.buat(R"("nama":"Dodi")");
  k.ok("/api/booking/status", strf(R"({"id":%lld,"status":"batal","kembali":0,"ket":"mahal"})", (long long)y.id));
  EXPECT_EQ(k.rec(y.id).catatan, "\u00b7 Batal: mahal");
  // Without a ket the notes are left exactly as they were.
  Booking z = k.buat(R"("nama":"Eka","catatan":"tetap")");
  k.ok("/api/booking/status", strf(R"({"id":%lld,"status":"batal"})", (long long)z.id));
  EXPECT_EQ(k.rec(z.id).catatan, "tetap");
}

TEST(Booking, ConversionPaysTheDepositFirst) {
  KostBooking k;
  Booking x = k.buat(R"("nama":"Rina","bayar":500000,"tgl":"2024-06-10",)" + k.kamarKey(k.a));
  // The response carries the id of the new resident.
  HasilId h = k.ok<HasilId>("/api/booking/jadi", k.jadi(x.id, k.a, "2024-06-15"));
  ASSERT_NE(h.id, 0);
  ASSERT_NE(h.id, 777);
  const Booking& b = k.rec(x.id);
  EXPECT_EQ(b.status, "jadi");
  EXPECT_EQ(b.penghuniId, h.id);
  // The link goes both ways: the booking points to the resident and the resident points back to
  // the booking.
  EXPECT_EQ(k.d().penghuni.back().bookingId, x.id);
  EXPECT_EQ(k.auditTerakhir(), "Booking " + x.no + " menjadi penghuni Rina");

  // The booking money is 500000 and the deposit bill is 1000000, so all the money goes on a single
  // deposit line dated with the move-in day.
  auto ps = k.bayaran(h.id);
  ASSERT_EQ(ps.size(), 1u);
  const Payment& p = *ps[0];
  EXPECT_EQ(p.metode, "Uang booking");
  EXPECT_EQ(p.catatan, "Dari uang booking " + x.no);
  EXPECT_EQ(p.tgl, "2024-06-15");
  EXPECT_EQ(p.total, 500000);
  ASSERT_EQ(p.items.size(), 1u);
  EXPECT_EQ(k.tagihan(p.items[0].tagihanId).jenis, "deposit");
  EXPECT_EQ(p.items[0].jumlah, 500000);
  EXPECT_FALSE(p.items[0].denda);

  // A converted booking cannot be converted again, even into another room.
  k.tolak("/api/booking/jadi", k.jadi(x.id, k.b, "2024-06-15"), "Data booking tidak ditemukan");
}

TEST(Booking, ConversionMoneyBeyondTheOpenBills) {
  KostBooking k;
  // With 3000000 held, only the open bills are paid: deposit 1000000 first, then rent 1000000, for
  // 2000000. The remaining 1000000 stays only in the booking's bayar.
  Booking x = k.buat(R"("nama":"Rina","bayar":3000000,)" + k.kamarKey(k.a));
  // A move-in date in the future dates the payment today.
  HasilId h = k.ok<HasilId>("/api/booking/jadi", k.jadi(x.id, k.a, "2024-06-18"));
  auto ps = k.bayaran(h.id);
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0]->tgl, "2024-06-15");
  // The deposit and the first month's rent, exactly; the rest is not paid anywhere.
  int64_t terbuka = 0;
  for (const auto& t : k.d().tagihan)
    if (t.penghuniId == h.id && !t.batal) terbuka += t.total;
  EXPECT_EQ(terbuka, 2000000);
  EXPECT_EQ(ps[0]->total, 2000000);
  ASSERT_EQ(ps[0]->items.size(), 2u);
  EXPECT_EQ(k.tagihan(ps[0]->items[0].tagihanId).jenis, "deposit");
  EXPECT_EQ(k.tagihan(ps[0]->items[1].tagihanId).jenis, "sewa");
  EXPECT_EQ(k.rec(x.id).bayar, 3000000);
}

TEST(Booking, ConversionRefusedByCheckInLeavesTheBookingOpen) {
  KostBooking k;
  // Ani occupies A1, so the check-in step refuses A1.
  k.penghuni("Ani", k.a);
  Booking x = k.buat(R"("nama":"Rina","status":"tanya",)" + k.kamarKey(k.a));
  // The refusal comes from check-in, and the booking stays open: the retry into B2 below succeeds.
  k.tolak("/api/booking/jadi", k.jadi(x.id, k.a, "2024-06-15"), "Kamar A1 masih ditempati Ani");
  k.tolak("/api/booking/jadi", k.jadi(99999, k.b, "2024-06-15"), "Data booking tidak ditemukan");
  // An inquiry without money converts without a payment.
  HasilId h = k.ok<HasilId>("/api/booking/jadi", k.jadi(x.id, k.b, "2024-06-15"));
  // With no booking money, conversion writes no payment.
  EXPECT_TRUE(k.bayaran(h.id).empty());
  EXPECT_EQ(k.rec(x.id).status, "jadi");
}
