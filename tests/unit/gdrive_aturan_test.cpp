// The rules of the Drive module that need no network: query escaping, error texts, backup
// keys, the loopback test, the worker's decision, the conflict check, retention, the archive
// and the settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "cloud/arsip.h"
#include "cloud/cadangan.h"
#include "cloud/gdrive.h"
#include "cloud/halaman.h"
#include "cloud/hash.h"
#include "cloud/http.h"
#include "cloud/loopback.h"
#include "store/clock.h"
#include "support.h"

using namespace lorvika;
using namespace lorvika::uji;

namespace {

// Builds a gFile with the given id, name, modified time and app properties, leaving its fourth
// field empty.
gFile file(std::string id, std::string name, std::map<std::string, std::string> props,
           std::string modified = "") {
  return gFile{std::move(id), std::move(name), std::move(modified), "", std::move(props)};
}

// App properties in the shape these tests use for a backup: the data set id, installation,
// revision and data time vary, while pc is always PC-X and n is always 4.
std::map<std::string, std::string> props(std::string id, std::string inst, std::string rev,
                                         std::string diubah) {
  return {{"id", id}, {"inst", inst}, {"rev", rev}, {"diubah", diubah}, {"pc", "PC-X"}, {"n", "4"}};
}

}  // namespace

TEST(DriveAturan, QueryEscapingAndErrorTexts) {
  EXPECT_EQ(qEsc("Cadangan Lorvika"), "Cadangan Lorvika");
  EXPECT_EQ(qEsc("a'b"), "a\\'b");
  // Traced: the input is a, backslash, quote, b. The backslash is doubled and the quote then gets
  // its own backslash, giving a, three backslashes, quote, b. Escaping quotes first would double
  // the added backslash too.
  EXPECT_EQ(qEsc("a\\'b"), "a\\\\\\'b");  // backslashes first, then quotes
  EXPECT_EQ(qFolder(),
            "name='Cadangan Lorvika' and mimeType='application/vnd.google-apps.folder' and trashed=false");
  EXPECT_EQ(qCadangan("F1"), "'F1' in parents and name contains 'Kost-cadangan-' and trashed=false");

  // ringkasErr takes error.message from a JSON error body and otherwise trims the text. An empty
  // message falls back to the whole body, and a long text is cut to 200 characters.
  EXPECT_EQ(ringkasErr(R"({"error":{"code":404,"message":"File not found: x."}})"), "File not found: x.");
  EXPECT_EQ(ringkasErr("  gateway timeout \n"), "gateway timeout");
  EXPECT_EQ(ringkasErr(R"({"error":{"message":""}})"), R"({"error":{"message":""}})");
  std::string panjang(300, 'x');
  EXPECT_EQ(ringkasErr(panjang), std::string(200, 'x'));
}

TEST(DriveAturan, FilePropertiesAndKeys) {
  struct Kasus {
    std::map<std::string, std::string> p;
    int64_t rev, n;
    std::string kunci;
  };
  // rev and n read leading digits after spaces (" 12abc" gives 12), keep negatives, and give 0 for
  // non-numbers and overflow. kunci joins id, inst, the raw rev text and diubah with colons, so
  // missing keys leave empty slots.
  const Kasus kasus[] = {
      {props("a1b2c3d4", "9f3e01", "57", "2025-03-14T09:30:00+07:00"), 57, 4,
       "a1b2c3d4:9f3e01:57:2025-03-14T09:30:00+07:00"},
      {{{"id", "a1"}, {"rev", " 12abc"}, {"n", "x"}}, 12, 0, "a1::" + std::string(" 12abc") + ":"},
      {{{"rev", "-3"}}, -3, 0, "::-3:"},
      {{{"rev", "99999999999999999999"}}, 0, 0, "::99999999999999999999:"},
      {{}, 0, 0, ":::"},
  };
  for (const auto& k : kasus) {
    gFile f = file("F", "n", k.p, "2025-01-01T00:00:00.000Z");
    EXPECT_EQ(f.rev(), k.rev) << k.kunci;
    EXPECT_EQ(f.n(), k.n) << k.kunci;
    EXPECT_EQ(f.kunci(), k.kunci);
  }
  // waktu prefers the diubah property and falls back to the file's modified time.
  EXPECT_EQ(file("F", "n", {{"diubah", "2025-03-14T09:30:00+07:00"}}, "2025-01-01T00:00:00Z").waktu(),
            "2025-03-14T09:30:00+07:00");
  EXPECT_EQ(file("F", "n", {}, "2025-01-01T00:00:00Z").waktu(), "2025-01-01T00:00:00Z");
}

TEST(DriveAturan, LoopbackPeers) {
  // Loopback means any 127.x.x.x address, ::1 or an IPv4-mapped 127 address, with or without a
  // port. Names such as localhost, the empty string, link-local addresses and all other addresses
  // are refused.
  const std::pair<const char*, bool> kasus[] = {
      {"127.0.0.1", true},        {"127.5.6.7", true},      {"127.0.0.1:51234", true},
      {"::1", true},              {"[::1]:8080", true},     {"::ffff:127.0.0.1", true},
      {"192.168.1.7", false},     {"10.0.0.1:80", false},   {"::2", false},
      {"128.0.0.1", false},       {"localhost", false},     {"", false},
      {"fe80::1", false},         {"::ffff:10.0.0.1", false},
  };
  for (const auto& [alamat, hasil] : kasus) EXPECT_EQ(isLoopbackAlamat(alamat), hasil) << alamat;
}

TEST(DriveAturan, EncodingsAndPages) {
  EXPECT_EQ(escHTML("a&b<c>\"d\"'"), "a&amp;b&lt;c&gt;&quot;d&quot;'");
  // formEnc writes the keys sorted (a before scope), turns a space into +, and percent-encodes
  // '/', '&', '=' and each UTF-8 byte. escPath encodes '/' as %2F and a space as %20.
  EXPECT_EQ(formEnc({{"scope", "x/y z"}, {"a", "é&="}}), "a=%C3%A9%26%3D&scope=x%2Fy+z");
  EXPECT_EQ(escPath("ab/../c d"), "ab%2F..%2Fc%20d");
  // RFC 7636 appendix B
  EXPECT_EQ(base64url(sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  int64_t t = 0;
  ASSERT_TRUE(bacaRFC3339("2025-03-14T09:30:00+07:00", t));
  // 09:30 at +07:00 is 02:30 UTC, so both forms give the same epoch seconds.
  EXPECT_EQ(t, 1741919400);
  ASSERT_TRUE(bacaRFC3339("2025-03-14T02:30:00Z", t));
  EXPECT_EQ(t, 1741919400);
  EXPECT_FALSE(bacaRFC3339("", t));
  EXPECT_FALSE(bacaRFC3339("kemarin", t));
}

TEST(DriveAturan, WorkerWaitsForQuietTimeSpacingAndRetries) {
  // An empty interval name resolves to the default "cepat" entry. manual and harian are known
  // names, but manual has no schedule entry, and mingguan is neither known nor found.
  const Jeda& cepat = *cariJeda("");
  EXPECT_STREQ(cepat.nama, "cepat");
  EXPECT_EQ(cariJeda("manual"), nullptr);
  EXPECT_EQ(cariJeda("mingguan"), nullptr);
  EXPECT_TRUE(jedaDikenal("manual"));
  EXPECT_TRUE(jedaDikenal("harian"));
  EXPECT_FALSE(jedaDikenal(""));

  const int64_t now = 1741919400000;  // 2025-03-14 09:30:00 +07:00
  auto lalu = [&](int64_t detik) { return rfc3339(now / 1000 - detik); };
  struct Kasus {
    const char* apa;
    int64_t diamDetik;  // since data.json last changed
    std::string lastTry, lastError;
    bool fast;
    Langkah hasil;
  };
  const std::string cabut = errAksesDicabut.msg;
  // Traced on the cepat interval: 21 s of quiet is enough and 10 s is not; a try 50 s ago blocks
  // and one 61 s ago does not; an unreadable last try counts as long ago. After an ordinary
  // failure, a retry comes after 10 minutes and goes straight to uploading, while the
  // revoked-access error only rechecks the hash. In fast mode, 3 s of quiet suffices and 2 s does
  // not.
  const Kasus kasus[] = {
      {"saved 10 s ago: not quiet", 10, "", "", false, Langkah::Tunggu},
      {"quiet, never tried", 21, "", "", false, Langkah::CekHash},
      {"quiet, tried 50 s ago", 21, lalu(50), "", false, Langkah::Tunggu},
      {"quiet, tried 61 s ago", 21, lalu(61), "", false, Langkah::CekHash},
      {"unreadable last try counts as long ago", 21, "rusak", "", false, Langkah::CekHash},
      {"failure retried after 10 minutes", 21, lalu(601), "tidak bisa terhubung", false, Langkah::Cadangkan},
      {"failure not before 10 minutes", 21, lalu(599), "tidak bisa terhubung", false, Langkah::Tunggu},
      {"reconnect error waits for a change", 21, lalu(601), cabut, false, Langkah::CekHash},
      {"fast: 3 s quiet, 4 s spacing", 3, lalu(4), "", true, Langkah::CekHash},
      {"fast: 2 s is not quiet", 2, lalu(4), "", true, Langkah::Tunggu},
  };
  for (const auto& k : kasus) {
    KeadaanWorker w{now, now - k.diamDetik * 1000, k.lastTry, k.lastError, k.fast};
    EXPECT_EQ(langkahWorker(cepat, w), k.hasil) << k.apa;
  }
  KeadaanWorker harian{now, now - 400 * 1000, lalu(3600), "", false};
  // On the harian interval, a try one hour ago still blocks, even after 400 s of quiet.
  EXPECT_EQ(langkahWorker(*cariJeda("harian"), harian), Langkah::Tunggu);
}

TEST(DriveAturan, ConflictCheckAgainstNewestBackup) {
  // Local summary: data set aaaa at rev 10, changed at 09:00.
  const Ringkasan lokal{"aaaa", 10, "2025-03-14T09:00:00+07:00", "PC-A", 3};
  const gFile milikSendiri = file("F1", "x", props("aaaa", "111111", "10", "2025-03-14T09:00:00+07:00"));
  const gFile lamaSama = file("F2", "x", props("aaaa", "222222", "9", "2025-03-14T10:00:00+07:00"));
  const gFile samaRev = file("F3", "x", props("aaaa", "222222", "10", "2025-03-14T10:00:00+07:00"));
  const gFile asing = file("F4", "x", props("bbbb", "333333", "99", "2025-03-14T11:00:00+07:00"));
  const gFile tanpaId = file("F5", "x", {}, "2030-01-01T00:00:00Z");

  struct Kasus {
    const char* apa;
    std::vector<gFile> files;
    std::string lastUp, diterima;
    const char* alasan;  // null: no conflict
  };
  // Only the newest file by data time among files that carry a data set id counts. Our own last
  // upload or an older rev of our set gives no conflict. The same rev uploaded elsewhere is
  // "lebih-baru", a different id is "data-lain", and a key the manager already accepted gives no
  // conflict.
  const Kasus kasus[] = {
      {"nothing on Drive", {}, "", "", nullptr},
      {"only files without a data set", {tanpaId}, "", "", nullptr},
      {"newest is our own last upload", {milikSendiri}, milikSendiri.kunci(), "", nullptr},
      {"same data set, lower rev", {milikSendiri, lamaSama}, milikSendiri.kunci(), "", nullptr},
      {"same data set, same rev elsewhere", {milikSendiri, samaRev}, milikSendiri.kunci(), "", "lebih-baru"},
      {"another data set", {milikSendiri, asing, tanpaId}, milikSendiri.kunci(), "", "data-lain"},
      {"accepted by the manager", {asing}, "", asing.kunci(), nullptr},
      {"a newer one after the accepted", {asing, samaRev}, "", asing.kunci(), nullptr},
  };
  for (const auto& k : kasus) {
    auto c = cekKonflik(k.files, lokal, k.lastUp, k.diterima, false);
    if (!k.alasan) {
      EXPECT_FALSE(c) << k.apa;
      continue;
    }
    ASSERT_TRUE(c) << k.apa;
    EXPECT_EQ(c->Alasan, k.alasan) << k.apa;
  }
  // With the last argument true, the conflict is flagged Awal. It describes the newest file, F4 at
  // 11:00, rather than F3 at 10:00, copying its key, id, rev, time, pc and n.
  auto c = cekKonflik({samaRev, asing}, lokal, "", "", true);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->FileID, "F4");
  EXPECT_EQ(c->Kunci, asing.kunci());
  EXPECT_EQ(c->ID, "bbbb");
  EXPECT_EQ(c->Rev, 99);
  EXPECT_EQ(c->Diubah, "2025-03-14T11:00:00+07:00");
  EXPECT_EQ(c->PC, "PC-X");
  EXPECT_EQ(c->N, 4);
  EXPECT_TRUE(c->Awal);
  // Equal data times: the first listed wins.
  gFile kembar = asing;
  // kembar has the same data time as asing but another data set, so the tie goes to the file
  // listed first.
  kembar.ID = "F6";
  kembar.AppProperties["id"] = "cccc";
  EXPECT_EQ(cekKonflik({asing, kembar}, lokal, "", "", false)->FileID, "F4");
}

TEST(DriveAturan, RetentionKeeps30NewestPerDataSetAndInstallation) {
  std::vector<gFile> files;
  // Each name carries a date built from a day count: day 0 is 2025-01-01, day 29 is 2025-02-02 and
  // day 40 is 2025-02-13.
  auto nama = [](int hari, const char* id, const char* inst) {
    return strf("Kost-cadangan-2025-%02d-%02d-%s-%s.zip", 1 + hari / 28, 1 + hari % 28, id, inst);
  };
  for (int h = 0; h < 30; ++h)
    files.push_back(file("A" + std::to_string(h), nama(h, "aaaa", "111111"), props("aaaa", "111111", "1", "")));
  // another installation of the same data, and files without properties: groups of their own
  for (int h = 0; h < 5; ++h)
    files.push_back(file("B" + std::to_string(h), nama(h, "aaaa", "222222"), props("aaaa", "222222", "1", "")));
  for (int h = 0; h < 31; ++h) files.push_back(file("L" + std::to_string(h), nama(h, "x", "y"), {}));
  // Only the 31-file group without properties exceeds 30, so its oldest file, L0, is the only one
  // dropped; the A group has exactly 30 files and B has 5.
  EXPECT_EQ(yangDibuang(files), std::vector<std::string>{"L0"});

  // The new upload, not yet with an ID, is the 31st of its group: the oldest goes.
  files.push_back(file("", nama(40, "aaaa", "111111"), props("aaaa", "111111", "2", "")));
  // The new file with an empty id joins group aaaa/111111 and makes it 31, so A0, dated
  // 2025-01-01, goes as well.
  EXPECT_EQ(yangDibuang(files), (std::vector<std::string>{"L0", "A0"}));
}

TEST(DriveAturan, ArchiveRoundTrip) {
  const std::string data = R"({"settings":{"nama":"Kost"},"penghuni":[{"status":"aktif"},{"status":"keluar"},{"status":"aktif"}],"meta":{"id":"a1b2c3d4","rev":7,"diubah":"2025-03-14T09:30:00+07:00","pc":"KANTOR"}})";
  std::string zip;
  // tulisArsip returns an error only on failure; here it gets the data, a logo, no photo and a
  // time text.
  ASSERT_FALSE(tulisArsip(data, std::string("PNG"), std::nullopt, "14-03-2025 09:30", zip));

  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* src = zip_source_buffer_create(zip.data(), zip.size(), 0, &ze);
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &ze);
  ASSERT_NE(za, nullptr);
  ASSERT_EQ(zip_get_num_entries(za, 0), 3);
  // Entries come in this order: data.json and BACA.txt deflated, logo.png stored uncompressed.
  const std::pair<const char*, uint16_t> harap[] = {
      {"data.json", ZIP_CM_DEFLATE}, {"logo.png", ZIP_CM_STORE}, {"BACA.txt", ZIP_CM_DEFLATE}};
  for (int i = 0; i < 3; ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(za, i, 0, &st), 0);
    EXPECT_STREQ(st.name, harap[i].first);
    EXPECT_EQ(st.comp_method, harap[i].second) << st.name;
  }
  zip_discard(za);

  IsiArsip isi;
  ASSERT_FALSE(bacaArsip(zip, isi));
  ASSERT_TRUE(isi.dataJson && isi.logo);
  EXPECT_EQ(*isi.dataJson, data);
  EXPECT_EQ(*isi.logo, "PNG");
  EXPECT_FALSE(isi.foto);
  // Bytes that start with the zip signature but are not a real archive must give an error.
  EXPECT_TRUE(bacaArsip("PK\x03\x04 bukan zip", isi));

  Ringkasan r = ringkasData(data);
  // n counts the tenants with status aktif, 2 of the 3; text that is not JSON gives a summary with
  // empty texts and zero numbers.
  EXPECT_EQ(encode(r), R"({"id":"a1b2c3d4","rev":7,"diubah":"2025-03-14T09:30:00+07:00","pc":"KANTOR","n":2})");
  EXPECT_EQ(encode(ringkasData("bukan json")), R"({"id":"","rev":0,"diubah":"","pc":"","n":0})");
  EXPECT_EQ(namaArsip("2025-03-14", "a1b2c3d4", "9f3e01"), "Kost-cadangan-2025-03-14-a1b2c3d4-9f3e01.zip");
}

TEST(DriveAturan, SettingsFileIsOwnerOnlyInTableOrderWithoutEmpties) {
  FolderUji f;
  std::unique_ptr<Store> s;
  ASSERT_FALSE(OpenStore(f.path, s));
  {
    // The installation id is made at the first start and is 6 lowercase hex characters.
    auto g = mulaiGDrive(*s, 8080, false);
    const std::string inst = g->cfg.InstallID;
    EXPECT_EQ(inst.size(), 6u);
    EXPECT_EQ(inst.find_first_not_of("0123456789abcdef"), std::string::npos);
    // cfg is changed while holding g->mu and then written to disk by simpan.
    std::lock_guard<std::mutex> lk(g->mu);
    g->cfg.Jeda = "hemat";
    g->cfg.RefreshToken = "segar";
    g->cfg.LastSize = 2048;
    g->cfg.Konflik = gdKonflik{"F", "n", "k", "i", 3, "d", "pc", 0, "data-lain", false};
    g->simpan();
  }
  // Stops the Drive module before the file is read and before the next mulaiGDrive.
  hentikanGDrive();
  const std::string isi = bacaIsi(f / "gdrive.json");
  struct stat st{};
  ASSERT_EQ(stat((f / "gdrive.json").c_str(), &st), 0);
  // The settings file holds the refresh token and must be readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Keys in table order, one space per level, empties left out; the conflict's own keys stay.
  const char* urut[] = {"\"refreshToken\"", "\"lastSize\"", "\"konflik\"", "\"installId\"", "\"jeda\""};
  size_t pos = 0;
  for (const char* k : urut) {
    size_t p = isi.find(k);
    ASSERT_NE(p, std::string::npos) << k;
    EXPECT_GT(p, pos) << k;
    pos = p;
  }
  EXPECT_EQ(isi.rfind("{\n \"refreshToken\": \"segar\",", 0), 0u) << isi;
  // The nested conflict keeps its n of 0, even though empty top-level fields are left out.
  EXPECT_NE(isi.find("\"n\": 0"), std::string::npos);
  for (const char* kosong : {"email", "folderId", "lastOK", "lastError", "diterima", "lastUp"})
    EXPECT_EQ(isi.find(std::string("\"") + kosong + "\""), std::string::npos) << kosong;

  // Deleting the installation id gives a new one at the next start; the rest is kept.
  std::string tanpa = isi;
  size_t a = tanpa.find(" \"installId\"");
  // Removes the installId line, from its leading space through its newline.
  tanpa.erase(a, tanpa.find('\n', a) + 1 - a);
  tulisIsi(f / "gdrive.json", tanpa);
  auto g = mulaiGDrive(*s, 8080, false);
  EXPECT_EQ(g->cfg.InstallID.size(), 6u);
  EXPECT_EQ(g->cfg.Jeda, "hemat");
  ASSERT_TRUE(g->cfg.Konflik);
  EXPECT_EQ(g->cfg.Konflik->Alasan, "data-lain");
  hentikanGDrive();

  // A file that is not JSON leaves every field empty (and a new installation id).
  tulisIsi(f / "gdrive.json", "bukan json");
  g = mulaiGDrive(*s, 8080, false);
  EXPECT_TRUE(g->cfg.RefreshToken.empty());
  EXPECT_EQ(g->cfg.InstallID.size(), 6u);
  hentikanGDrive();
}
