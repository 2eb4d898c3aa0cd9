/*
 * Checks the JSON codec used for the record types. encode must escape text, write keys in a fixed
 * order with no whitespace, and leave out only the fields declared as omissible. decode must be
 * lenient about key case, unknown keys and null, but refuse mistyped or malformed input. A full
 * Data document must survive a round trip byte for byte, and indent and the appending writer tulis
 * are checked on their own.
 */
#include <gtest/gtest.h>

#include "store/codec.h"
#include "store/records.h"
#include "store/store.h"

using namespace lorvika;

TEST(Codec, EscapesTexts) {
  struct Kasus {
    std::string in, out;
  } kasus[] = {
      {"a<b>&c", R"("a\u003cb\u003e\u0026c")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"l\nr\rt\t", R"("l\nr\rt\t")"},
      {std::string("x\x01y\x1f", 4), R"("x\u0001y\u001f")"},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"("\u2028|\u2029")"},
      {"Rp \xE2\x86\x92 m\xC2\xB3", "\"Rp \xE2\x86\x92 m\xC2\xB3\""},  // valid UTF-8 kept
      {"a\xFF" "b\xC3", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\""},          // invalid bytes -> U+FFFD
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},     // surrogate is invalid
  };
  for (const auto& k : kasus) EXPECT_EQ(encode(k.in), k.out) << k.in;
}

TEST(Codec, OmitsEmptiesOnlyWhereDeclared) {
  Tagihan t;
  t.id = 7;
  // With nothing set, every plain field is written even when empty or zero, while the optionals
  // dendaTetap and batal are absent.
  EXPECT_EQ(encode(t),
            R"({"id":7,"no":"","penghuniId":0,"kamarId":0,"jenis":"","periode":"","mulai":"","sampai":"",)"
            R"("jatuhTempo":"","items":[],"total":0,"dibuat":"","oleh":"","ket":"","dibayar":0,)"
            R"("denda":0,"dendaDibayar":0,"sisa":0,"status":""})");
  t.dendaTetap = 0;  // frozen at 0 is not the same as absent
  t.batal = Void{"Bu Sari", "2024-01-02 10:00:00", "salah"};
  std::string s = encode(t);
  // Once set, the optionals appear in their declared place, between ket and dibayar.
  EXPECT_NE(s.find(R"("ket":"","dendaTetap":0,"batal":{"oleh":"Bu Sari")"), std::string::npos) << s;

  Penghuni p;
  EXPECT_EQ(encode(p).find("checkout"), std::string::npos);
  EXPECT_EQ(encode(p).find("bookingId"), std::string::npos);
  Settings st;
  EXPECT_EQ(encode(st).find("notif"), std::string::npos);
  st.notifMati = true;
  st.notifJam = "07:30";
  st.notifTanpa = {"jt"};
  EXPECT_NE(encode(st).find(R"("notifMati":true,"notifJam":"07:30","notifTanpa":["jt"])"),
            std::string::npos);
}

TEST(Codec, MapsInByteOrder) {
  std::map<std::string, int64_t> m{{"TG2402", 3}, {"KW2401", 1}, {"BK2312", 2}};
  // Keys come out sorted by byte value, not in insertion order, for both std::map and Obj.
  EXPECT_EQ(encode(m), R"({"BK2312":2,"KW2401":1,"TG2402":3})");
  EXPECT_EQ(encode(Obj{{"b", json(1)}, {"a", json("x")}}), R"({"a":"x","b":1})");
}

TEST(Codec, ReadsLeniently) {
  Kamar k;
  // decode returns an error only on failure, hence ASSERT_FALSE. Keys match regardless of case, an
  // unknown key with a nested value is skipped, and null leaves blok at its default.
  ASSERT_FALSE(decode(R"({"ID":5,"NAMA":"A1","tipeid":2,"unknown":{"x":[1,2]},"blok":null,"meter":true})", k));
  EXPECT_EQ(k.id, 5);
  EXPECT_EQ(k.nama, "A1");
  EXPECT_EQ(k.tipeId, 2);
  EXPECT_EQ(k.blok, "");
  EXPECT_TRUE(k.meter);

  Data d;
  ASSERT_FALSE(decode(R"({"tipe":null,"seq":null,"settings":{"denda":null}})", d));
  EXPECT_TRUE(d.tipe.empty());
  EXPECT_TRUE(d.seq.empty());

  Tagihan t;
  ASSERT_FALSE(decode(R"({"dendaTetap":0})", t));
  ASSERT_TRUE(t.dendaTetap.has_value());
  EXPECT_EQ(*t.dendaTetap, 0);
  // Decoding null into an optional that already holds 0 resets it to absent.
  ASSERT_FALSE(decode(R"({"dendaTetap":null})", t));
  EXPECT_FALSE(t.dendaTetap.has_value());
}

TEST(Codec, RefusesBadInput) {
  const char* buruk[] = {
      "",                                // empty
      "{",                               // cut short
      R"({"id":"5"})",                   // text for an integer
      R"({"id":1.5})",                   // fraction
      R"({"id":1e3})",                   // exponent form
      R"({"id":9223372036854775808})",   // beyond 64 bits
      R"({"id":99999999999999999999999})",
      R"({"meter":1})",                  // integer for a boolean
      R"({"nama":["a"]})",               // list for a text
      "[1,2]",                           // not an object
      "{\"nama\":\"\xFF\"}",             // invalid UTF-8
  };
  for (const char* b : buruk) {
    Kamar k;
    // Each bad input gets a fresh Kamar, so fields filled by an earlier case cannot affect the
    // result.
    EXPECT_TRUE(decode(b, k).has_value()) << b;
  }
  std::string dalam(200, '[');
  dalam += std::string(200, ']');
  Data d;
  // Deeply nested brackets under tipe must also be refused rather than decoded.
  EXPECT_TRUE(decode(R"({"tipe":)" + dalam + "}", d).has_value());
}

TEST(Codec, FullDocumentRoundTrip) {
  Data d;
  d.settings = defaultSettings();
  d.settings.nama = "Kost <Melati> & Co";
  d.tipe = {Tipe{1, "Standar", 800000, 500000, "Kasur\nLemari"}};
  d.kamar = {Kamar{2, "A1", 1, "Lt 1", "siap", "", true}};
  d.biaya = {Biaya{3, "Parkir", 50000, true}};
  Penghuni p;
  p.id = 4;
  p.nama = "Dewi";
  p.biaya = {3};
  p.riwayat = {Riwayat{"2024-01-31", 2, 800000, "Masuk"}};
  p.checkout = Checkout{"2024-05-01", 500000, 100000, 50000, 350000, "ok", "Bu Sari"};
  p.bookingId = 9;
  d.penghuni = {p};
  Tagihan t;
  t.id = 5;
  t.items = {Item{"Sewa", 800000}};
  t.dendaTetap = 0;
  t.batal = Void{"a", "b", "c"};
  d.tagihan = {t};
  d.payments = {Payment{6, "KW-2401-0001", "2024-01-31", "2024-01-31 10:00:00", 4,
                        {PayItem{5, true, 1000}}, 1000, "Tunai", "", 1, "Bu Sari", std::nullopt}};
  d.users = {User{1, "Bu Sari", "admin", "admin", true, "00", "11"}};
  d.seq = {{"TG2401", 1}, {"KW2401", 1}};
  d.nextId = 10;
  d.audit = {Audit{"w", "o", "a"}};
  d.kas = {Kas{}};
  d.kas[0].sumber = "keluhan:3";
  d.meter = {Meter{}};
  d.booking = {Booking{}};
  d.booking[0].batalTgl = "2024-02-01";
  d.keluhan = {Keluhan{}};
  d.ingat = {{"4|2024-02-29", "2024-02-26"}};
  d.version = 1;
  d.meta = DataMeta{"abcd0123", 3, "2024-01-31T10:00:00+07:00", "PC"};

  std::string a = encode(d);
  Data back;
  // Re-encoding what decode produced must give the same bytes, so any field that decode drops or
  // misreads shows up as a difference.
  ASSERT_FALSE(decode(a, back));
  EXPECT_EQ(encode(back), a);
  EXPECT_NE(a.find(R"(Kost \u003cMelati\u003e \u0026 Co)"), std::string::npos);
  EXPECT_EQ(a.find('\n'), std::string::npos);
  // The top-level keys stand in file order.
  EXPECT_EQ(a.rfind(R"({"settings":)", 0), 0u);
  EXPECT_NE(a.find(R"(],"ingat":{"4|2024-02-29":"2024-02-26"},"version":1,"meta":{)"), std::string::npos);
}

TEST(Codec, Indents) {
  // Expected layout: one space per nesting level and ": " after each key. The comma, colon and
  // brace inside the string are left alone, and empty {} and [] stay on one line.
  EXPECT_EQ(indent(R"({"a":[1,{"b":"x,:{"}],"c":{},"d":[]})"),
            "{\n \"a\": [\n  1,\n  {\n   \"b\": \"x,:{\"\n  }\n ],\n \"c\": {},\n \"d\": []\n}");
}

namespace {
struct AwalKosong {  // a record whose first key may be left out
  std::string a;
  int64_t b = 0;
  static constexpr auto fields() {
    // Both fields pass true as the third argument to fld, which lets them be left out when empty.
    // The writer must therefore not put a comma before the first key it actually writes.
    return std::tuple{fld("a", &AwalKosong::a, true), fld("b", &AwalKosong::b, true)};
  }
};
}  // namespace

TEST(Codec, CommasWhenLeadingKeysAreLeftOut) {
  EXPECT_EQ(encode(AwalKosong{}), "{}");
  EXPECT_EQ(encode(AwalKosong{"", 2}), R"({"b":2})");
  EXPECT_EQ(encode(AwalKosong{"x", 2}), R"({"a":"x","b":2})");
  EXPECT_EQ(encode(std::vector<AwalKosong>{{}, {"", 1}}), R"([{},{"b":1}])");
}

// The writer appends to what the buffer holds and grows it many times over for a long text full
// of escapes; the result is exactly the piecewise expectation.
TEST(Codec, LongTextsAppendToTheBuffer) {
  std::string teks, harap = "awal:\"";
  for (int i = 0; i < 50000; ++i) {
    teks += "a<\x01\xE2\x80\xA8\xFF";
    harap += "a\\u003c\\u0001\\u2028\xEF\xBF\xBD";
  }
  harap += "\"";
  std::string out = "awal:";
  // tulis appends after the existing "awal:" prefix, and the 50000 repetitions force the buffer to
  // grow many times.
  tulis(out, teks);
  EXPECT_EQ(out, harap);
  out.append(",");
  // The minimum int64 is written as an expression because the literal 9223372036854775808 does not
  // fit in int64_t.
  tulis(out, int64_t{-9223372036854775807 - 1});
  EXPECT_EQ(out.substr(harap.size()), ",-9223372036854775808");
}
