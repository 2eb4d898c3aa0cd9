// The rules of the backup cycle, kept free of the network so they can be checked on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cloud/gdrive.h"

namespace lorvika {

// A named automatic interval: how long data.json must have stayed unchanged (quiet time) and
// the least time between the starts of two attempts (spacing).
struct Jeda {
  const char* nama;
  int64_t sepiDetik;
  int64_t jarakDetik;
};
// The row of a name ("" means "cepat"); null for "manual" and every other name without a row.
const Jeda* cariJeda(const std::string& nama);
bool jedaDikenal(const std::string& nama);  // a row, or "manual"

// What the worker knows at one pass.
struct KeadaanWorker {
  int64_t sekarangMs = 0;
  int64_t ubahMs = 0;      // modification time of data.json
  std::string lastTry;     // RFC 3339; empty or unreadable counts as long ago
  std::string lastError;
  bool cepat = false;      // LORVIKA_G_FAST
};
enum class Langkah { Tunggu, CekHash, Cadangkan };
// Tunggu: not quiet or not due. Cadangkan: due and retrying a failure that is not a reconnect
// error. CekHash: due; back up only when data.json differs from what was last uploaded.
Langkah langkahWorker(const Jeda& j, const KeadaanWorker& k);

// The conflict check against the newest Drive backup that carries a data set. None when that
// backup is this installation's own last upload (or the one it restored), when it is of the same
// data set with a lower revision than here, or when the manager already accepted it.
std::optional<gdKonflik> cekKonflik(const std::vector<gFile>& files, const Ringkasan& lokal,
                                    const std::string& lastUp, const std::string& diterima,
                                    bool pertama);

// Retention: within each group of files of one data set and installation, everything after
// the 30 highest names. Returns the IDs to delete (files without an ID are skipped).
std::vector<std::string> yangDibuang(const std::vector<gFile>& files);
constexpr size_t kSimpanPerGrup = 30;

}  // namespace lorvika
