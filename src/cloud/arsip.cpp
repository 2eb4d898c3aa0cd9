/*
 * Builds the backup ZIP in memory with libzip and reads one back. Writing creates an empty
 * growable buffer source, opens an archive on it, and adds entries that borrow the caller's
 * strings. It then closes the archive to flush it and reopens the source to copy the finished
 * bytes out. Reading opens the caller's bytes as an archive and copies up to three known entries
 * into optionals, with a cap on each. Helpers count active tenants in a document or in its JSON,
 * and compose archive file names.
 */
#include "cloud/arsip.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace lorvika {

namespace {

// The three lines of BACA.txt, joined with CRLF in tulisArsip.
constexpr const char* kBaca1 = "Cadangan Lorvika, dibuat %s.";
constexpr const char* kBaca2 =
    "Untuk memulihkan: buka aplikasi Lorvika, lalu Pengaturan > Cadangan Google Drive > Riwayat & "
    "pulihkan.";
constexpr const char* kBaca3 =
    "Bisa juga: ekstrak file zip ini, lalu pulihkan data.json lewat Pengaturan > Backup data > "
    "Pulihkan dari file backup.";

std::string pesanZip(zip_error_t* e) { return zip_error_strerror(e); }

// Adds bytes (which must stay alive until the archive is closed) under name.
bool tambah(zip_t* za, const char* nama, const std::string& isi, zip_int32_t metode) {
  // With freep 0 the source borrows isi without copying it or taking ownership.
  zip_source_t* src = zip_source_buffer(za, isi.data(), isi.size(), 0);
  if (!src) return false;
  zip_int64_t idx = zip_file_add(za, nama, src, ZIP_FL_ENC_UTF_8);
  if (idx < 0) {
    // A failed add leaves the source with the caller, so it is freed here; after a successful add
    // the archive owns it.
    zip_source_free(src);
    return false;
  }
  return zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), metode, 0) == 0;
}

// Deleter that closes a read-only archive without writing anything.
struct TutupZip {
  void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

Err tulisArsip(const std::string& dataJson, const std::optional<std::string>& logo,
               const std::optional<std::string>& foto, const std::string& dibuat, std::string& out) {
  const std::string baca = strf(kBaca1, dibuat.c_str()) + "\r\n" + kBaca2 + "\r\n" + kBaca3 + "\r\n";
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &ze);
  if (!buf) return gagal("gagal membuat zip: " + pesanZip(&ze));
  zip_t* za = zip_open_from_source(buf, ZIP_TRUNCATE, &ze);
  if (!za) {
    zip_source_free(buf);
    return gagal("gagal membuat zip: " + pesanZip(&ze));
  }
  // Closing the archive releases its source. The extra reference keeps buf alive, so the written
  // bytes can still be read from it after zip_close.
  zip_source_keep(buf);  // the bytes are read from it after the archive is closed
  bool ok = tambah(za, "data.json", dataJson, ZIP_CM_DEFLATE);
  if (ok && logo) ok = tambah(za, "logo.png", *logo, ZIP_CM_STORE);
  if (ok && foto) ok = tambah(za, "foto.jpg", *foto, ZIP_CM_STORE);
  if (ok) ok = tambah(za, "BACA.txt", baca, ZIP_CM_DEFLATE);
  if (!ok || zip_close(za) != 0) {
    std::string m = zip_strerror(za);
    // Discarding the archive drops its reference, and zip_source_free drops the one taken by
    // zip_source_keep.
    zip_discard(za);
    zip_source_free(buf);
    return gagal("gagal membuat zip: " + m);
  }
  Err e;
  if (zip_source_open(buf) == 0) {
    // The size of the result is learned by seeking to the end, then the read starts again from the
    // beginning.
    zip_source_seek(buf, 0, SEEK_END);
    zip_int64_t n = zip_source_tell(buf);
    zip_source_seek(buf, 0, SEEK_SET);
    out.assign(static_cast<size_t>(n < 0 ? 0 : n), '\0');
    // A short or failed read reports an error even though out was already resized.
    if (n < 0 || zip_source_read(buf, out.data(), static_cast<zip_uint64_t>(n)) != n)
      e = gagal("gagal membuat zip: tidak bisa membaca hasil");
    zip_source_close(buf);
  } else {
    e = gagal("gagal membuat zip: tidak bisa membaca hasil");
  }
  zip_source_free(buf);
  return e;
}

Err bacaArsip(const std::string& bytes, IsiArsip& out) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
  if (!src) return gagal("bukan zip");
  // Once the archive is open it owns src, so src is freed by hand only when opening fails; the
  // archive is discarded on every return.
  std::unique_ptr<zip_t, TutupZip> za(zip_open_from_source(src, ZIP_RDONLY, &ze));
  if (!za) {
    zip_source_free(src);
    return gagal("bukan zip");
  }
  zip_int64_t n = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    // Raw names are compared exactly, so differences in case or a folder prefix cause an entry to
    // be ignored. When a name appears twice, the later entry overwrites the earlier one.
    const char* nama = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!nama) continue;
    std::string_view nm(nama);
    std::optional<std::string>* tujuan = nm == "data.json" ? &out.dataJson
                                         : nm == "logo.png" ? &out.logo
                                         : nm == "foto.jpg" ? &out.foto
                                                            : nullptr;
    if (!tujuan) continue;
    zip_file_t* f = zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0);
    if (!f) continue;
    // The declared size is not trusted: read in pieces up to the limit.
    std::string isi;
    char potong[1 << 16];
    bool rusak = false;
    // An entry longer than kMaksEntri keeps only its first kMaksEntri bytes.
    while (isi.size() < kMaksEntri) {
      zip_int64_t r = zip_fread(f, potong, std::min<zip_uint64_t>(sizeof potong, kMaksEntri - isi.size()));
      if (r < 0) {
        rusak = true;
        break;
      }
      if (r == 0) break;
      isi.append(potong, static_cast<size_t>(r));
    }
    zip_fclose(f);
    // A read error leaves the target as it was, including a value from an earlier entry with the
    // same name.
    if (!rusak) *tujuan = std::move(isi);
  }
  // Succeeds even when none of the three entries is present.
  return std::nullopt;
}

namespace {

// Minimal shapes, so that decode fills only tenant statuses and meta and skips everything else in
// the JSON.
struct StatusSaja {
  std::string status;
  static constexpr auto fields() { return std::tuple{fld("status", &StatusSaja::status)}; }
};
struct DataRingkas {
  std::vector<StatusSaja> penghuni;
  DataMeta meta;
  static constexpr auto fields() {
    return std::tuple{fld("penghuni", &DataRingkas::penghuni), fld("meta", &DataRingkas::meta)};
  }
};

}  // namespace

Ringkasan ringkasData(std::string_view dataJson) {
  DataRingkas d;
  (void)decode(dataJson, d);
  Ringkasan r{d.meta.id, d.meta.rev, d.meta.diubah, d.meta.pc, 0};
  for (const auto& p : d.penghuni)
    if (p.status == "aktif") ++r.n;
  return r;
}

Ringkasan ringkasDoc(const Data& d) {
  Ringkasan r{d.meta.id, d.meta.rev, d.meta.diubah, d.meta.pc, 0};
  for (const auto& p : d.penghuni)
    if (p.status == "aktif") ++r.n;
  return r;
}

// For example, ("2025-03-14", "abc", "pc1") gives kAwalanArsip followed by
// "2025-03-14-abc-pc1.zip".
std::string namaArsip(const std::string& tanggal, const std::string& dataId, const std::string& inst) {
  return std::string(kAwalanArsip) + tanggal + "-" + dataId + "-" + inst + ".zip";
}

}  // namespace lorvika
