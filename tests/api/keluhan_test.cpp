/*
 * Tests the complaint endpoints through KostKeluhan, which adds an occupied room A1 and an empty
 * room B2. A complaint is created or edited at /api/keluhan and moved through proses to selesai at
 * /api/keluhan/status. Completing it can book its cost as a cash expense and, if asked, as a bill
 * to the room's active tenant. Creation may close the room for repairs, and only completion
 * reopens it. kategoriPerbaikan is tested separately for how it picks the expense category from
 * the settings.
 */
#include "modul_support.h"
#include "modules/keluhan.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Ids of the two rooms and of the tenant in A1.
struct KostKeluhan : KostModul {
  int64_t a, kosong, ani;
  KostKeluhan() {
    a = kamar("A1");
    kosong = kamar("B2");
    ani = penghuni("Ani", a);
  }
  // lain must begin with a comma, because it is appended inside the JSON object just before the
  // closing brace.
  Keluhan lapor(int64_t kamarId, const std::string& lain = "") {
    return ok<Keluhan>("/api/keluhan", strf(R"({"kamarId":%lld,"kategori":"Listrik","ket":"Lampu mati")",
                                            (long long)kamarId) + lain + "}");
  }
  // Builds a status request body. lain holds the remaining keys without a leading comma.
  std::string status(int64_t id, const std::string& lain) {
    return strf(R"({"id":%lld,)", (long long)id) + lain + "}";
  }
  // Returns a reference into the stored rooms and throws when the id is absent, so a test fails
  // instead of reading a wrong room.
  Kamar& kamarRec(int64_t id) {
    for (auto& x : d().kamar)
      if (x.id == id) return x;
    throw std::runtime_error("kamar");
  }
};

}  // namespace

TEST(Keluhan, KategoriPerbaikan) {
  // Each case gives a category list and the expected pick: the first category matching perbaikan
  // in any case, otherwise the last entry, otherwise Perbaikan for an empty list.
  struct Kasus {
    std::vector<std::string> kat;
    const char* hasil;
  } kasus[] = {
      {defaultSettings().kasKat, "Perbaikan & perawatan"},
      {{"Listrik PLN", "Lain-lain"}, "Lain-lain"},
      {{"Servis", "PERBAIKAN AC", "Perbaikan"}, "PERBAIKAN AC"},
      {{}, "Perbaikan"},
  };
  for (const auto& c : kasus) {
    Settings st;
    st.kasKat = c.kat;
    EXPECT_EQ(kategoriPerbaikan(st), c.hasil);
  }
}

TEST(Keluhan, CreateFillsTenantAndClosesRoom) {
  KostKeluhan k;
  // A missing room id is refused in the same way as an unknown one.
  k.tolak("/api/keluhan", R"({"kamarId":99999,"ket":"x"})", "Pilih kamar / lokasi");
  k.tolak("/api/keluhan", R"({"ket":"x"})", "Pilih kamar / lokasi");
  k.tolak("/api/keluhan", strf(R"({"kamarId":%lld,"ket":"   "})", (long long)k.a), "Tulis keluhannya");

  // On creation, a priority that is not lower case falls back to biasa and the status is set to
  // baru whatever is sent. tutupKamar marks the room perbaikan.
  Keluhan x = k.lapor(k.a, R"(,"prioritas":"Darurat","status":"selesai","tgl":"2024-05-30","tutupKamar":true)");
  EXPECT_EQ(x.no, "KL-2405-0001");
  EXPECT_EQ(x.prioritas, "biasa");
  EXPECT_EQ(x.status, "baru");
  EXPECT_EQ(x.penghuniId, k.ani);
  EXPECT_EQ(x.oleh, "Bu Sari");
  EXPECT_EQ(k.kamarRec(k.a).status, "perbaikan");
  EXPECT_EQ(k.auditTerakhir(), "Mencatat keluhan KL-2405-0001 kamar A1");

  // An unparseable date falls back to the clock's date, which also sets the month in the number.
  // The empty room gives no tenant, and without tutupKamar the room stays siap.
  Keluhan y = k.lapor(k.kosong, R"(,"prioritas":"penting","tgl":"bukan")");
  EXPECT_EQ(y.penghuniId, 0);
  EXPECT_EQ(y.prioritas, "penting");
  EXPECT_EQ(y.tgl, "2024-06-15");
  EXPECT_EQ(y.no, "KL-2406-0001");
  EXPECT_EQ(k.kamarRec(k.kosong).status, "siap");
}

TEST(Keluhan, EditCopiesOnlyTheReportedData) {
  KostKeluhan k;
  Keluhan x = k.lapor(k.a);
  // Moves the complaint to proses with handling notes and a cost, which the edit below must not
  // overwrite.
  k.ok("/api/keluhan/status", k.status(x.id, R"("status":"proses","penanganan":" ganti lampu ","biaya":5000)"));
  k.tolak("/api/keluhan", R"({"id":99999,"kamarId":)" + std::to_string(k.a) + R"(,"ket":"x"})",
          "Keluhan tidak ditemukan");
  // The edit also sends a status, tenant, cost and tutupKamar. Only the room, category, text,
  // priority and date are copied, and the tenant stays the one found at creation, though
  // tutupKamar still closes the new room.
  Keluhan e = k.ok<Keluhan>(
      "/api/keluhan",
      strf(R"({"id":%lld,"kamarId":%lld,"kategori":"Air","ket":"Keran bocor","prioritas":"darurat",)"
           R"("tgl":"2024-06-10","status":"baru","penghuniId":0,"biaya":1,"tutupKamar":true})",
           (long long)x.id, (long long)k.kosong));
  EXPECT_EQ(e.kamarId, k.kosong);
  EXPECT_EQ(e.kategori, "Air");
  EXPECT_EQ(e.ket, "Keran bocor");
  EXPECT_EQ(e.prioritas, "darurat");
  EXPECT_EQ(e.tgl, "2024-06-10");
  EXPECT_EQ(e.no, x.no);
  EXPECT_EQ(e.status, "proses");
  EXPECT_EQ(e.penanganan, "ganti lampu");
  EXPECT_EQ(e.biaya, 5000);
  EXPECT_EQ(e.penghuniId, k.ani);
  EXPECT_EQ(k.kamarRec(k.kosong).status, "perbaikan");
  EXPECT_EQ(k.auditTerakhir(), "Mengubah keluhan " + x.no);
}

TEST(Keluhan, StatusRefusals) {
  KostKeluhan k;
  Keluhan x = k.lapor(k.a);
  k.tolak("/api/keluhan/status", k.status(99999, R"("status":"proses")"), "Keluhan tidak ditemukan");
  // baru cannot be set through a status change, and status values are case-sensitive.
  k.tolak("/api/keluhan/status", k.status(x.id, R"("status":"baru")"), "Status tidak valid");
  k.tolak("/api/keluhan/status", k.status(x.id, R"("status":"Selesai")"), "Status tidak valid");
  k.tolak("/api/keluhan/status", k.status(x.id, R"("status":"selesai","biaya":-1)"), "Biaya tidak valid");
  k.ok("/api/keluhan/status", k.status(x.id, R"("status":"selesai")"));
  // A completed complaint can no longer change status.
  k.tolak("/api/keluhan/status", k.status(x.id, R"("status":"proses")"), "Keluhan ini sudah selesai");
}

TEST(Keluhan, CompletionBooksTheCost) {
  struct Kasus {
    const char* nama;
    const char* lain;   // extra keys of the completion
    bool kas, tagihan;  // what it books
  } kasus[] = {
      {"expense only", R"("biaya":150000,"tagihkan":false)", true, false},
      {"billed too", R"("biaya":150000,"tagihkan":true)", true, true},
      {"no cost", R"("biaya":0,"tagihkan":true)", false, false},
  };
  // Each case starts from a fresh fixture, so the numbers and record counts begin from empty.
  for (const auto& c : kasus) {
    SCOPED_TRACE(c.nama);
    KostKeluhan k;
    Keluhan x = k.lapor(k.a);
    Keluhan s = k.ok<Keluhan>("/api/keluhan/status",
                              k.status(x.id, std::string(R"("status":"selesai","penanganan":"  ganti MCB ",)") + c.lain));
    EXPECT_EQ(s.status, "selesai");
    EXPECT_EQ(s.selesai, "2024-06-15");
    EXPECT_EQ(s.penanganan, "ganti MCB");
    EXPECT_EQ(k.auditTerakhir(), "Keluhan KL-2406-0001: selesai");
    ASSERT_EQ(k.d().kas.size(), c.kas ? 1u : 0u);
    ASSERT_EQ(k.d().tagihan.size(), c.tagihan ? 1u : 0u);
    if (c.kas) {
      const Kas& e = k.d().kas[0];
      EXPECT_EQ(s.kasId, e.id);
      EXPECT_EQ(e.jenis, "keluar");
      // The expense gets its own KK number, separate from the complaint's KL counter.
      EXPECT_EQ(e.no, "KK-2406-0001");
      EXPECT_EQ(e.tgl, "2024-06-15");
      EXPECT_EQ(e.kategori, "Perbaikan & perawatan");
      EXPECT_EQ(e.ket, "Perbaikan KL-2406-0001 kamar A1: Listrik");
      EXPECT_EQ(e.jumlah, 150000);
      // sumber links the expense back to the complaint by its id.
      EXPECT_EQ(e.sumber, "keluhan:" + std::to_string(x.id));
    } else {
      EXPECT_EQ(s.kasId, 0);
    }
    if (c.tagihan) {
      const Tagihan& t = k.d().tagihan[0];
      EXPECT_EQ(s.tagihanId, t.id);
      EXPECT_LT(t.id, s.kasId);  // the bill is drawn before the expense
      EXPECT_EQ(t.no, "TG-2406-0001");
      EXPECT_EQ(t.penghuniId, k.ani);
      EXPECT_EQ(t.kamarId, k.a);
      EXPECT_EQ(t.jenis, "lain");
      EXPECT_EQ(t.periode, "Perbaikan");
      // The bill falls due on the completion day.
      EXPECT_EQ(t.jatuhTempo, "2024-06-15");
      ASSERT_EQ(t.items.size(), 1u);
      EXPECT_EQ(t.items[0].nama, "Biaya perbaikan KL-2406-0001: Listrik");
      EXPECT_EQ(t.total, 150000);
      EXPECT_EQ(t.oleh, "Bu Sari");
    } else {
      EXPECT_EQ(s.tagihanId, 0);
    }
  }
}

TEST(Keluhan, BillingNeedsAnActiveTenant) {
  KostKeluhan k;
  Keluhan x = k.lapor(k.a);
  Keluhan y = k.lapor(k.kosong);
  // Marks the stored tenant as departed directly, without a check-out.
  k.d().penghuni[0].status = "keluar";  // Ani has left
  const char* pesan = "Tidak ada penghuni aktif yang bisa ditagih untuk kamar ini";
  k.tolak("/api/keluhan/status", k.status(x.id, R"("status":"selesai","biaya":150000,"tagihkan":true)"), pesan);
  // A room with no tenant at all is refused with the same message.
  k.tolak("/api/keluhan/status", k.status(y.id, R"("status":"selesai","biaya":1,"tagihkan":true)"), pesan);
  // The refusals left the first complaint's status unchanged.
  EXPECT_EQ(k.d().keluhan[0].status, "baru");
}

TEST(Keluhan, RoomReopensOnlyOnCompletion) {
  KostKeluhan k;
  Keluhan x = k.lapor(k.a, R"(,"tutupKamar":true)");
  // bukaKamar has no effect while the complaint is only in proses.
  k.ok("/api/keluhan/status", k.status(x.id, R"("status":"proses","bukaKamar":true)"));
  EXPECT_EQ(k.kamarRec(k.a).status, "perbaikan");
  k.ok("/api/keluhan/status", k.status(x.id, R"("status":"selesai","bukaKamar":true)"));
  EXPECT_EQ(k.kamarRec(k.a).status, "siap");
}

TEST(Keluhan, ExpenseFallsBackToLastCategoryAndCanBeVoided) {
  KostKeluhan k;
  // A category list with no repair entry makes the expense use the last category.
  k.ok("/api/kas/atur", R"({"awal":0,"kat":["Listrik PLN","Lain-lain"]})");
  Keluhan x = k.lapor(k.a);
  Keluhan s = k.ok<Keluhan>("/api/keluhan/status", k.status(x.id, R"("status":"selesai","biaya":75000)"));
  ASSERT_EQ(k.d().kas.size(), 1u);
  EXPECT_EQ(k.d().kas[0].kategori, "Lain-lain");
  // Voiding the expense keeps the complaint's link to it.
  k.ok("/api/kas/void", strf(R"({"id":%lld,"alasan":"dobel"})", (long long)s.kasId));
  EXPECT_TRUE(k.d().kas[0].batal);
  EXPECT_EQ(k.d().keluhan[0].kasId, s.kasId);
}
