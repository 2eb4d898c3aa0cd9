// Every operating-system call of the program, behind one small interface with a POSIX and a
// Windows branch, so a Windows build needs no edits elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/err.h"

namespace lorvika::platform {

struct Antarmuka {
  std::string nama;
  bool up = false;
  bool loopback = false;
  std::vector<std::string> ipv4;  // IPv4 addresses, also those written in IPv6 form
};

std::vector<Antarmuka> daftarAntarmuka();
std::string namaHost();  // empty when it cannot be read
std::string folderProgram();  // the folder that holds the running program file

// A file that replaces path once it is complete: written in pieces to path+".tmp", then renamed
// over path. With `awet` (durable) each piece is handed to the disk as it arrives, so producing
// the rest overlaps the writing, and `selesai` flushes it to stable storage, renames and syncs the
// folder: once it returns the new content survives a power cut. Until then, and on any failure,
// the old file is unchanged; an unfinished temporary file is removed. `mode` is the POSIX
// permission of a new file.
class FileBaru {
 public:
  FileBaru(const std::string& path, bool awet, int mode = 0644);
  ~FileBaru();
  FileBaru(const FileBaru&) = delete;
  FileBaru& operator=(const FileBaru&) = delete;
  Err tambah(std::string_view bytes);
  Err selesai();

 private:
  void tutup();
  std::string path_, tmp_;
  bool awet_;
  bool selesai_ = false;
  unsigned long long ditulis_ = 0;
  Err err_;  // the first failure; everything after it fails the same way
#ifdef _WIN32
  void* h_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// One-piece forms of FileBaru: durable (the document), and plain (backup copies).
Err tulisAwet(const std::string& path, std::string_view bytes, int mode = 0644);
Err tulisFile(const std::string& path, std::string_view bytes, int mode = 0644);
Err bacaFile(const std::string& path, std::string& out, bool* tidakAda = nullptr);
Err buatFolder(const std::string& path);  // with parents, 0755
std::vector<std::string> isiFolder(const std::string& path);  // file names only
void hapusFile(const std::string& path);

// Opens url in the default browser; failures are ignored.
void bukaBrowser(const std::string& url);
// Waits for one line on the console (or its end).
void tungguEnter();

}  // namespace lorvika::platform
