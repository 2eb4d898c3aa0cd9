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

// Writes bytes to path+".tmp", flushes them to stable storage, renames over path and syncs the
// folder, so once this returns the new content survives a power cut. On failure the old file is
// unchanged. `mode` is the POSIX permission of the new file.
Err tulisAwet(const std::string& path, std::string_view bytes, int mode = 0644);
// Plain write to a temporary name and rename, without the flushes (backup copies).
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
