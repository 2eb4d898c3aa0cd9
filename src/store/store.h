// The Store owns the data document, the data folder and the one lock that serialises every
// change. Every operation but OpenStore requires `mu` to be held by the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "store/err.h"
#include "store/records.h"

namespace lorvika {

Settings defaultSettings();
std::string namaPC();  // LORVIKA_PC, else the host name, else "komputer"

struct Store {
  std::mutex mu;
  std::string dir;
  std::unique_ptr<Data> D;
  int64_t v = 0;        // change counter published to browsers
  std::string lastDay;  // day of the last daily copy
  // The buffer a save encodes the document through, a piece at a time on its way to the file.
  // Kept between saves so its pages stay mapped.
  std::string buf;

  void fix();
  int64_t id();
  std::string nomor(std::string_view prefix, std::string_view tgl);
  void audit(const std::string& oleh, const std::string& aksi);
  Err save();
  void backup(const std::string& label);
  void backupBytes(std::string_view bytes, const std::string& label);
  std::string namaKamar(int64_t kamarId) const;

  std::string path(const std::string& nama) const { return dir + "/" + nama; }
};

// Opens (or prepares a new) document in dir. A damaged data.json is refused and left untouched.
Err OpenStore(const std::string& dir, std::unique_ptr<Store>& out);

// Encodes the document as written to data.json (into out, replacing its content).
void encodeData(const Data& d, std::string& out);
std::string encodeData(const Data& d);

}  // namespace lorvika
