// The daily notification list of the phone companion, built fresh on every call.
#pragma once

#include <string>
#include <vector>

#include "cloud/drive_info.h"
#include "store/store.h"

namespace lorvika {

struct Notif {
  int64_t id = 0;
  std::string jenis, judul, isi;
  std::vector<std::string> baris;
  std::string hal;
  static constexpr auto fields() {
    return std::tuple{fld("id", &Notif::id),     fld("jenis", &Notif::jenis),
                      fld("judul", &Notif::judul), fld("isi", &Notif::isi),
                      fld("baris", &Notif::baris, true), fld("hal", &Notif::hal)};
  }
};

// Issues due rent bills (saving when any were), recomputes balances and builds every kind of
// notification in order. The caller holds the store lock; `drive` is a copy taken before it.
std::vector<Notif> daftarNotif(Store& s, const InfoDrive& drive);

}  // namespace lorvika
