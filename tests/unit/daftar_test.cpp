#include <gtest/gtest.h>

#include <thread>

#include "store/codec.h"
#include "store/records.h"
#include "store/store.h"

using namespace lorvika;

namespace {

Data dokumen() {
  Data d;
  for (int64_t i = 1; i <= 3; ++i) {
    Tagihan t;
    t.id = i;
    t.total = 1000 * i;
    d.tagihan.push_back(t);
  }
  d.kas.push_back(Kas{});
  return d;
}

}  // namespace

// A copy shares every list until one side changes it; each way of changing a list leaves the
// other copy exactly as it was, and reading never copies.
TEST(Daftar, CopiesShareUntilOneSideChanges) {
  struct Kasus {
    const char* nama;
    void (*ubah)(Data&);
  } kasus[] = {
      {"push_back", [](Data& d) { d.tagihan.push_back(Tagihan{}); }},
      {"write through []", [](Data& d) { d.tagihan[1].total = 7; }},
      {"write through iteration", [](Data& d) { for (auto& t : d.tagihan) t.status = "lunas"; }},
      {"erase", [](Data& d) { d.tagihan.erase(d.tagihan.begin()); }},
      {"clear", [](Data& d) { d.tagihan.clear(); }},
      {"assign a new list", [](Data& d) { d.tagihan = std::vector<Tagihan>{}; }},
  };
  for (const auto& k : kasus) {
    Data asli = dokumen();
    const std::string sebelum = encodeData(asli);
    Data salinan = asli;
    const Data& baca = salinan;
    EXPECT_EQ(&baca.tagihan.baca(), &std::as_const(asli).tagihan.baca()) << k.nama;
    k.ubah(salinan);
    EXPECT_EQ(encodeData(asli), sebelum) << k.nama;  // the other copy is untouched
    EXPECT_NE(encodeData(salinan), sebelum) << k.nama;
    // Lists that were not changed are still shared.
    EXPECT_EQ(&baca.kas.baca(), &std::as_const(asli).kas.baca()) << k.nama;
    // And the same holds the other way round: changing the original leaves the copy alone.
    const std::string salinanSebelum = encodeData(salinan);
    asli.kas[0].ket = "baru";
    EXPECT_EQ(encodeData(salinan), salinanSebelum) << k.nama;
  }
}

// A reader on another thread encodes its copy while the owner keeps changing the same lists: the
// reader always sees the document as it was when it took the copy.
TEST(Daftar, ReaderOnAnotherThreadSeesItsCopy) {
  Data asli = dokumen();
  for (int i = 0; i < 2000; ++i) asli.tagihan.push_back(Tagihan{});
  const Data salinan = asli;
  const std::string harap = encodeData(salinan);
  std::thread pembaca([&] {
    for (int i = 0; i < 50; ++i) ASSERT_EQ(encodeData(salinan), harap);
  });
  for (int i = 0; i < 2000; ++i) {
    asli.tagihan[static_cast<size_t>(i)].total = i;
    asli.tagihan.push_back(Tagihan{});
    if (i % 100 == 0) asli = salinan;  // a rollback shares the reader's lists again
  }
  pembaca.join();
  EXPECT_EQ(encodeData(salinan), harap);
}
