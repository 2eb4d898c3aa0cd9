/*
 * Drives the room endpoints through KostUji: creating and editing single rooms, adding a numbered
 * range in one call, and deleting. After each change the tests read the room list back with
 * namaKamar and check its order. In that order digits compare as numbers (A2 before A10) and case
 * is ignored. Refusals are matched by message text through tolak, so changing a message or the
 * order of checks in a handler changes these tests.
 */
#include <gtest/gtest.h>

#include "kost_uji.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Collects room names in stored order, so a comparison checks both the content and the sorting.
std::vector<std::string> namaKamar(const Data& d) {
  std::vector<std::string> v;
  for (const auto& k : d.kamar) v.push_back(k.nama);
  return v;
}

}  // namespace

TEST(KamarApi, BuatUbahDanStatus) {
  KostUji k;
  int64_t a10 = k.kamar("A10");
  k.kamar("B1");
  k.kamar("C1", "Lantai 1");
  // A new room lands in order, trimmed; any status other than "perbaikan" is stored as "siap".
  const char* status[][2] = {{"terisi", "siap"}, {"", "siap"}, {"perbaikan", "perbaikan"}};
  ASSERT_EQ(k.post("/api/kamar", strf(R"({"nama":"  A2 ","tipeId":%lld,"status":"terisi"})", (long long)k.tipeId)).status, 200);
  EXPECT_EQ(namaKamar(k.data()), (std::vector<std::string>{"A2", "A10", "B1", "C1"}));
  for (auto& s : status) {
    Jawab j = k.post("/api/kamar", strf(R"({"id":%lld,"nama":"A10","tipeId":%lld,"status":"%s","catatan":"x","meter":true})",
                                        (long long)a10, (long long)k.tipeId, s[0]));
    ASSERT_EQ(j.status, 200) << j.body;
    EXPECT_EQ(j.body, "{\"ok\":true}\n");
    // After A2 is inserted, A10 sits at index 1, so this index reads the edited room on every
    // pass.
    Kamar x = k.data().kamar[1];
    EXPECT_EQ(x.status, s[1]);
    // meter is sent as true on each edit and comes back true, so edits store the flag.
    EXPECT_TRUE(x.meter);
  }
  // Renaming to a different case of the same name is the same room, and the order follows.
  ASSERT_EQ(k.post("/api/kamar", strf(R"({"id":%lld,"nama":"a1","tipeId":%lld})", (long long)a10, (long long)k.tipeId)).status, 200);
  EXPECT_EQ(namaKamar(k.data()), (std::vector<std::string>{"a1", "A2", "B1", "C1"}));
  EXPECT_EQ(k.data().audit.back().aksi, "Mengubah kamar a1");
}

TEST(KamarApi, Penolakan) {
  KostUji k;
  k.kamar("A1");
  // The name check runs before the type check, so the first case fails on its blank name whatever
  // type id it sends.
  long long t = k.tipeId;
  struct {
    std::string body, pesan;
  } kasus[] = {
      {R"({"nama":"   ","tipeId":1})", "Nomor / nama kamar wajib diisi"},
      {R"({"nama":"B1","tipeId":999})", "Pilih tipe kamar (buat dulu di Pengaturan)"},
      {strf(R"({"nama":"a1","tipeId":%lld})", t), "Kamar a1 sudah ada"},
      // the duplicate check runs before the look-up of the edited id
      {strf(R"({"id":777,"nama":"A1","tipeId":%lld})", t), "Kamar A1 sudah ada"},
      {strf(R"({"id":777,"nama":"B1","tipeId":%lld})", t), "Kamar tidak ditemukan"},
      {R"({"nama":5})", "Data yang dikirim tidak valid"},
  };
  // The last case sends a number where a name is expected and gets the generic invalid-data
  // message instead of a field message.
  for (const auto& c : kasus) k.tolak("/api/kamar", c.body, c.pesan);
}

TEST(KamarApi, Banyak) {
  KostUji k;
  long long t = k.tipeId;
  const std::string salah = "Rentang nomor tidak valid (maks. 300 kamar sekali tambah)";
  // The bulk endpoint checks the room type before the range and uses a shorter message than the
  // single-room endpoint.
  k.tolak("/api/kamar/banyak", R"({"awalan":"A","dari":1,"sampai":3,"tipeId":999})", "Pilih tipe kamar");
  // The ranges refused are: more than 300 rooms (1..301 is 301), an end before the start, a
  // negative start, and a span whose count end - start + 1 would pass the largest signed 64-bit
  // value.
  for (auto r : {std::pair{1LL, 301LL}, {5LL, 4LL}, {-1LL, 3LL}, {0LL, 9223372036854775807LL}})
    k.tolak("/api/kamar/banyak", strf(R"({"awalan":"A","dari":%lld,"sampai":%lld,"tipeId":%lld})", r.first, r.second, t), salah);

  // Capitalised keys and a padded prefix are both accepted: keys match without regard to case and
  // the prefix is trimmed, giving A1 through A300.
  Jawab j = k.post("/api/kamar/banyak", strf(R"({"Awalan":" A ","Dari":1,"Sampai":300,"TipeId":%lld,"blok":"Utara","meter":true})", t));
  ASSERT_EQ(j.status, 200) << j.body;
  EXPECT_EQ(j.body, "{\"n\":300}\n");
  Data d = k.data();
  ASSERT_EQ(d.kamar.size(), 300u);
  EXPECT_EQ(d.kamar[0].nama, "A1");
  // Index 9 holds A10, not A100, so the numeric part sorts as a number.
  EXPECT_EQ(d.kamar[9].nama, "A10");
  EXPECT_EQ(d.kamar[299].nama, "A300");
  EXPECT_EQ(d.kamar[0].blok, "Utara");
  EXPECT_TRUE(d.kamar[0].meter);
  EXPECT_EQ(d.kamar[0].status, "siap");

  // Existing names (in any case) are skipped silently; all present still audits with 0.
  j = k.post("/api/kamar/banyak", strf(R"({"awalan":"a","dari":299,"sampai":301,"tipeId":%lld,"blok":"Utara"})", t));
  EXPECT_EQ(j.body, "{\"n\":1}\n");
  j = k.post("/api/kamar/banyak", strf(R"({"awalan":"A","dari":1,"sampai":5,"tipeId":%lld})", t));
  EXPECT_EQ(j.body, "{\"n\":0}\n");
  EXPECT_EQ(k.data().audit.back().aksi, "Menambah 0 kamar sekaligus");
  // An empty prefix with the range 0..0 makes a room named just "0", which sorts before every A
  // room.
  j = k.post("/api/kamar/banyak", strf(R"({"awalan":"","dari":0,"sampai":0,"tipeId":%lld})", t));
  EXPECT_EQ(j.body, "{\"n\":1}\n");
  EXPECT_EQ(k.data().kamar[0].nama, "0");
}

TEST(KamarApi, HapusHanyaTanpaPenghuni) {
  KostUji k;
  int64_t a1 = k.kamar("A1"), a2 = k.kamar("A2"), a3 = k.kamar("A3");
  // A former tenant still names A1; A2 appears only in someone's history.
  k.ubah([&](Data& d, Store& s) {
    Penghuni p;
    p.id = s.id();
    p.nama = "Budi";
    p.kamarId = a1;
    p.status = "keluar";
    p.riwayat.push_back(Riwayat{"2024-01-01", a2, 0, "Masuk"});
    d.penghuni.push_back(p);
  });
  // A1 is refused even though its tenant has left, because a tenant record still points at the
  // room.
  k.tolak("/api/kamar/delete", strf(R"({"id":%lld})", (long long)a1),
          "Kamar ini punya riwayat penghuni, tidak bisa dihapus. Ubah statusnya saja.");
  k.tolak("/api/kamar/delete", R"({"id":999})", "Kamar tidak ditemukan");
  ASSERT_EQ(k.post("/api/kamar/delete", strf(R"({"id":%lld})", (long long)a2)).status, 200);
  EXPECT_EQ(namaKamar(k.data()), (std::vector<std::string>{"A1", "A3"}));
  EXPECT_EQ(k.data().audit.back().aksi, "Menghapus kamar A2");
  (void)a3;
}
