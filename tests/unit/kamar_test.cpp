/*
 * Tests room-name handling: splitting a trailing number off a lower-cased prefix, natural ordering
 * built on that split, sorting rooms by block and then by name, and case folding for letters
 * outside ASCII.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "tenants/huruf.h"
#include "tenants/kamar.h"

using namespace lorvika;

TEST(Kamar, PecahAngka) {
  struct {
    const char* nama;
    const char* awalan;
    int64_t angka;
  } kasus[] = {
      {"A12", "a", 12},        {"Lt2-B07", "lt2-b", 7},  {"Melati", "melati", 0},
      {"", "", 0},             {"007", "", 7},           {"X99999999999999999999", "x", std::numeric_limits<int64_t>::max()},
      {"É3", "é", 3},          {"A1B", "a1b", 0},
  };
  for (const auto& k : kasus) {
    // Only trailing digits count. "A1B" has none, so the whole folded name is the prefix with 0.
    // "007" leaves an empty prefix, and a number too long for int64 is pinned at its maximum.
    auto [awalan, angka] = pecahAngka(k.nama);
    EXPECT_EQ(awalan, k.awalan) << k.nama;
    EXPECT_EQ(angka, k.angka) << k.nama;
  }
}

TEST(Kamar, UrutanAlami) {
  struct {
    const char* a;
    const char* b;
  } sebelum[] = {{"A2", "A10"}, {"A10", "B1"}, {"20", "101"}, {"A10", "b1"}, {"A01", "A1"},
                 {"a9", "A10"}, {"Kamar", "Kamar1"}};
  // Each pair must hold in one direction only. The prefix is compared without case ("A10" before
  // "b1"), and a name with no number sorts before the same name with one.
  for (const auto& k : sebelum) {
    EXPECT_TRUE(alami(k.a, k.b)) << k.a << " < " << k.b;
    EXPECT_FALSE(alami(k.b, k.a)) << k.b << " < " << k.a;
  }
  EXPECT_FALSE(alami("A1", "A1"));
}

TEST(Kamar, UrutKamarBlokDuluLaluNama) {
  Data d;
  auto k = [](int64_t id, const char* nama, const char* blok) {
    return Kamar{id, nama, 1, blok, "siap", "", false};
  };
  d.kamar = {k(1, "C1", "Lantai 1"), k(2, "A10", ""), k(3, "B1", ""), k(4, "A2", ""),
             k(5, "A1", "Lantai 1")};
  urutkanKamar(d);
  std::vector<int64_t> ids;
  for (const auto& x : d.kamar) ids.push_back(x.id);
  // Rooms with an empty block come first (A2, A10, B1), then "Lantai 1" (A1, C1), each group in
  // natural name order.
  EXPECT_EQ(ids, (std::vector<int64_t>{4, 2, 3, 5, 1}));
}

TEST(Kamar, HurufTanpaKapital) {
  EXPECT_TRUE(samaHuruf("a1", "A1"));
  EXPECT_TRUE(samaHuruf("Émile ÇA", "émile ça"));
  EXPECT_TRUE(samaHuruf("ΣΟΦΙΑ", "σοφια"));
  EXPECT_TRUE(samaHuruf("Ковалёв", "КОВАЛЁВ"));
  EXPECT_FALSE(samaHuruf("A1", "A2"));
  EXPECT_EQ(lipatHuruf("AB\xFF" "C"), "ab\xFF" "c");  // invalid UTF-8 passes through
}
