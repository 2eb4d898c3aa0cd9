#include "cloud/backup_lokal.h"

#include "cloud/pasang.h"
#include "server/app.h"
#include "server/layanan.h"
#include "server/sesi.h"
#include "store/clock.h"

namespace lorvika {

void layaniBackup(App& app, const httplib::Request& req, httplib::Response& res) {
  Store& s = *app.s;
  std::lock_guard<std::mutex> lk(s.mu);
  // A plain browser link: no 401 and login form here, every caller but an administrator gets 403.
  auto u = userDari(*s.D, req);
  if (!u || u->role != "admin") return tulisError(res, 403, "Hanya admin");
  // The file name carries the local time to the minute, e.g. backup-kost-20250314-0930.json.
  const std::string nama = "backup-kost-" + formatLokal(sekarangMs() / 1000, "%Y%m%d-%H%M") + ".json";
  res.status = 200;
  res.set_header("Content-Disposition", "attachment; filename=\"" + nama + "\"");
  res.set_content(indent(encodeData(*s.D)), "application/json");
}

Hasil apiRestore(Ctx& c) {
  Data baru;
  // Checked before anything is written: an invalid file leaves the document and backups alone.
  if (decode(c.b, baru) || baru.settings.nama.empty() || baru.users.empty())
    return gagal("File backup tidak valid");
  c.s.backup("sebelum-pulihkan");
  pasangData(c.s, std::move(baru));
  c.s.audit(c.oleh(), "Memulihkan data dari file backup");
  return {};
}

}  // namespace lorvika
