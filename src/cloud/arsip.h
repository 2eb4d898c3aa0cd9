// The backup archive: a ZIP built in memory from data.json and the two images, and read back
// for a restore.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cloud/gdrive.h"
#include "store/records.h"

namespace lorvika {

// Entries in this order: "data.json" (Deflate), "logo.png" and "foto.jpg" when present (stored:
// images do not compress), "BACA.txt" (Deflate), the restore note dated `dibuat`
// (DD-MM-YYYY HH:MM).
Err tulisArsip(const std::string& dataJson, const std::optional<std::string>& logo,
               const std::optional<std::string>& foto, const std::string& dibuat, std::string& out);

struct IsiArsip {
  std::optional<std::string> dataJson, logo, foto;
};
constexpr size_t kMaksEntri = 209715200;  // 200 MiB read of any one entry
// Reads the entries named exactly "data.json", "logo.png" and "foto.jpg" (entries that cannot
// be opened are skipped). Fails only when the bytes are not a ZIP archive.
Err bacaArsip(const std::string& bytes, IsiArsip& out);

// Data summary of data.json bytes: meta and the count of active tenants. Text that does not
// parse leaves the summary empty or partial.
Ringkasan ringkasData(std::string_view dataJson);
Ringkasan ringkasDoc(const Data& d);

// "Kost-cadangan-YYYY-MM-DD-<data id>-<install id>.zip": one name per data set, installation and
// day, sorting by date.
std::string namaArsip(const std::string& tanggal, const std::string& dataId, const std::string& inst);

}  // namespace lorvika
