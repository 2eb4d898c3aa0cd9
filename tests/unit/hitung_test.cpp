#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "billing/hitung.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

Tagihan sewa(int64_t id, const char* jatuhTempo, int64_t total = 1000000) {
  Tagihan t;
  t.id = id;
  t.jenis = "sewa";
  t.jatuhTempo = jatuhTempo;
  t.total = total;
  return t;
}

Payment bayar(std::vector<PayItem> items, bool batal = false) {
  Payment p;
  p.items = std::move(items);
  if (batal) p.batal = Void{"Bu Sari", "2024-03-01 10:00:00", "salah"};
  return p;
}

struct Kost {
  Store s;
  Kost() {
    s.D = std::make_unique<Data>();
    s.D->settings = defaultSettings();
  }
};

}  // namespace

TEST(Hitung, LateFeeRule) {
  struct Kasus {
    const char* mode;
    int64_t nilai, maks;
    const char* tgl;
    int64_t harap;
  } kasus[] = {
      // Due 2024-03-10, three days of grace.
      {"harian", 5000, 20000, "2024-03-10", 0},
      {"harian", 5000, 20000, "2024-03-13", 0},
      {"harian", 5000, 20000, "2024-03-14", 5000},
      {"harian", 5000, 20000, "2024-03-16", 15000},
      {"harian", 5000, 20000, "2024-03-17", 20000},
      {"harian", 5000, 20000, "2024-05-01", 20000},
      {"harian", 5000, 0, "2025-03-10", 362 * 5000},  // no cap: grows without limit
      {"harian", 5000, -1, "2024-03-20", 35000},
      {"flat", 25000, 0, "2024-03-13", 0},
      {"flat", 25000, 0, "2024-03-14", 25000},
      {"flat", 25000, 20000, "2024-09-14", 25000},  // the cap is for the daily mode
      {"harian", 0, 0, "2024-05-01", 0},
      {"flat", -5, 0, "2024-05-01", 0},
      {"", 5000, 0, "2024-05-01", 0},
      {"harian", 5000, 0, "bukan", 0},  // an unreadable date is the earliest: not late
      {"harian", std::numeric_limits<int64_t>::max() / 2, 0, "2024-03-20",
       std::numeric_limits<int64_t>::max()},  // pinned, not wrapped
  };
  for (const auto& k : kasus) {
    Settings st = defaultSettings();
    st.denda = Denda{k.mode, k.nilai, 3, k.maks};
    EXPECT_EQ(hitungDenda(st, sewa(1, "2024-03-10"), k.tgl), k.harap)
        << k.mode << " " << k.nilai << " " << k.maks << " " << k.tgl;
  }
}

TEST(Hitung, LateFeeOnlyForRentOrWhenFrozen) {
  Settings st = defaultSettings();
  st.denda = Denda{"flat", 25000, 3, 0};
  for (const char* jenis : {"deposit", "lain", "meter", "Sewa"}) {
    Tagihan t = sewa(1, "2024-03-10");
    t.jenis = jenis;
    EXPECT_EQ(hitungDenda(st, t, "2024-04-10"), 0) << jenis;
    t.dendaTetap = 7000;  // a frozen fee counts on any kind and any date
    EXPECT_EQ(hitungDenda(st, t, "2000-01-01"), 7000) << jenis;
  }
  Tagihan nol = sewa(1, "2024-03-10");
  nol.dendaTetap = 0;  // waived: frozen at 0 even though late
  EXPECT_EQ(hitungDenda(st, nol, "2024-04-10"), 0);
  for (const char* jt : {"", "10-03-2024", "2024-02-30"})
    EXPECT_EQ(hitungDenda(st, sewa(1, jt), "2024-04-10"), 0) << jt;
}

TEST(Hitung, BalancesAndStatuses) {
  JamTetap jam("2024-03-20 12:00:00");
  Kost k;
  k.s.D->settings.denda = Denda{"harian", 5000, 3, 20000};
  auto& tg = k.s.D->tagihan;
  tg = {
      sewa(1, "2024-03-20"),  // due today, nothing paid
      sewa(2, "2024-03-19"),  // due yesterday, still in grace
      sewa(3, "2024-03-25"),  // not yet due, part paid
      sewa(4, "2024-03-01"),  // paid in full late: no rule fee once the principal is settled
      sewa(5, "2024-03-01"),  // paid in full late, fee frozen and half paid
      sewa(6, "2024-03-25"),  // overpaid
      sewa(7, "2024-03-01"),  // voided, though payments still point at it
      sewa(8, "2024-03-01"),  // its only payment was voided: open again with its fee
      sewa(9, ""),            // no due date, part paid
      sewa(10, "2024-03-01"),  // deposit kind: never a rule fee
  };
  tg[4].dendaTetap = 20000;
  tg[6].batal = Void{"Bu Sari", "2024-03-02 08:00:00", "dobel"};
  tg[9].jenis = "deposit";
  auto& pay = k.s.D->payments;
  pay = {
      bayar({{3, false, 400000}, {4, false, 1000000}, {99, false, 500000}}),
      bayar({{5, false, 1000000}, {5, true, 10000}}),
      bayar({{6, false, 900000}, {6, false, 300000}, {7, false, 1000000}}),
      bayar({{8, false, 1000000}}, true),
      bayar({{9, false, 1}}),
  };
  hitung(k.s);
  struct Harap {
    int64_t dibayar, denda, dendaDibayar, sisa;
    const char* status;
  } harap[] = {
      {0, 0, 0, 1000000, "belum"},
      {0, 0, 0, 1000000, "telat"},  // late the day after the due date whatever the grace
      {400000, 0, 0, 600000, "sebagian"},
      {1000000, 0, 0, 0, "lunas"},
      {1000000, 20000, 10000, 10000, "telat"},
      {1200000, 0, 0, 0, "lunas"},
      {1000000, 0, 0, 0, "batal"},
      {0, 20000, 0, 1020000, "telat"},
      {1, 0, 0, 999999, "sebagian"},
      {0, 0, 0, 1000000, "telat"},
  };
  for (size_t i = 0; i < tg.size(); ++i) {
    SCOPED_TRACE("tagihan " + std::to_string(tg[i].id));
    EXPECT_EQ(tg[i].dibayar, harap[i].dibayar);
    EXPECT_EQ(tg[i].denda, harap[i].denda);
    EXPECT_EQ(tg[i].dendaDibayar, harap[i].dendaDibayar);
    EXPECT_EQ(tg[i].sisa, harap[i].sisa);
    EXPECT_EQ(tg[i].status, harap[i].status);
  }

  // The same bill a day later: its grace ends on the 22nd for bill 2, so the fee is still 0;
  // cached values of the last run do not leak into the next.
  jam.atur("2024-03-21 08:00:00");
  tg[0].sisa = 5;
  hitung(k.s);
  EXPECT_EQ(tg[0].status, "telat");
  EXPECT_EQ(tg[0].sisa, 1000000);
  jam.atur("2024-03-24 08:00:00");
  hitung(k.s);
  EXPECT_EQ(tg[1].denda, 10000);
  EXPECT_EQ(tg[1].sisa, 1010000);
}

TEST(Hitung, DepositHeld) {
  Kost k;
  auto& d = *k.s.D;
  auto tenant = [&](int64_t id, std::optional<Checkout> co) {
    Penghuni p;
    p.id = id;
    p.checkout = co;
    d.penghuni.push_back(p);
  };
  auto deposit = [&](int64_t id, int64_t pid, int64_t dibayar, bool batal = false) {
    Tagihan t;
    t.id = id;
    t.penghuniId = pid;
    t.jenis = "deposit";
    t.dibayar = dibayar;
    if (batal) t.batal = Void{};
    d.tagihan.push_back(t);
  };
  tenant(1, std::nullopt);                                          // still staying
  tenant(2, Checkout{"2024-05-01", 1000000, 300000, 0, 700000, "", ""});  // all settled
  tenant(3, Checkout{"2024-05-01", 500000, 0, 0, 900000, "", ""});  // refund above the deposit
  tenant(4, Checkout{"2024-05-01", 1000000, 100000, 200000, 300000, "", ""});
  deposit(10, 1, 600000);
  deposit(11, 1, 400000);
  deposit(12, 1, 999999, true);  // voided: not held
  deposit(13, 2, 1000000);
  deposit(14, 3, 500000);
  deposit(15, 4, 1000000);
  Tagihan sewaBill = sewa(16, "2024-03-01");
  sewaBill.penghuniId = 1;
  sewaBill.dibayar = 777;
  d.tagihan.push_back(sewaBill);  // rent paid is not deposit
  deposit(17, 42, 5000);          // no such tenant: held all the same

  const std::pair<int64_t, int64_t> harap[] = {{1, 1000000}, {2, 0}, {3, 0}, {4, 400000}, {42, 5000}};
  auto semua = depositSemua(k.s);
  for (auto [pid, n] : harap) EXPECT_EQ(depositDipegang(k.s, pid), n) << pid;
  EXPECT_EQ(semua.size(), 4u) << "one entry per tenant";
  for (const auto& p : d.penghuni) EXPECT_EQ(semua.at(p.id), depositDipegang(k.s, p.id)) << p.id;
}
