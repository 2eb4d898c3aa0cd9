/*
 * Implements the operating-system calls once for POSIX and once for Windows, chosen at compile
 * time: network interfaces, host name, program folder, replacing a file through a temporary copy,
 * reading and listing files, and opening a browser. FileBaru takes one write from its constructor
 * through tambah calls to selesai; the first error is kept in err_ and returned by every later
 * call, and the destructor removes the temporary file unless selesai got as far as the rename.
 * tulisAwet and tulisFile are single-piece uses of it.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace lorvika::platform {

static ApiErr sysErr(const std::string& what) {
  // Adds the text of the current errno, so it must be called right after the failing call.
  return gagal(what + ": " + std::strerror(errno));
}

#ifndef _WIN32

std::vector<Antarmuka> daftarAntarmuka() {
  std::vector<Antarmuka> out;
  ifaddrs* head = nullptr;
  if (getifaddrs(&head) != 0) return out;
  // getifaddrs gives one record per address, so names repeat; they are merged into one entry per
  // name, with the flags of its first record. An interface with no address record still gets an
  // entry.
  for (ifaddrs* a = head; a; a = a->ifa_next) {
    Antarmuka* it = nullptr;
    for (auto& x : out)
      if (x.nama == a->ifa_name) it = &x;
    if (!it) {
      out.push_back({a->ifa_name, (a->ifa_flags & IFF_UP) != 0, (a->ifa_flags & IFF_LOOPBACK) != 0, {}});
      it = &out.back();
    }
    if (!a->ifa_addr) continue;
    char buf[INET_ADDRSTRLEN] = {};
    if (a->ifa_addr->sa_family == AF_INET) {
      auto* sin = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
      inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf);
      it->ipv4.push_back(buf);
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      auto* sin6 = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
      // A v4-mapped IPv6 address holds the IPv4 address in its last four bytes, from index 12;
      // other IPv6 addresses are left out.
      if (IN6_IS_ADDR_V4MAPPED(&sin6->sin6_addr)) {
        inet_ntop(AF_INET, &sin6->sin6_addr.s6_addr[12], buf, sizeof buf);
        it->ipv4.push_back(buf);
      }
    }
  }
  freeifaddrs(head);
  return out;
}

std::string namaHost() {
  char buf[256] = {};
  // One byte is held back so the buffer stays terminated even when the name fills it.
  if (gethostname(buf, sizeof buf - 1) != 0) return "";
  return buf;
}

std::string folderProgram() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  // Without /proc/self/exe the current folder is used instead, which is empty if that fails too.
  if (ec) return fs::current_path(ec).string();
  return p.parent_path().string();
}

FileBaru::FileBaru(const std::string& path, bool awet, int mode)
    : path_(path), tmp_(path + ".tmp"), awet_(awet) {
  // O_TRUNC reuses a temporary file left by an earlier failed write; a failed open is stored in
  // err_, so tambah and selesai report it.
  fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd_ < 0) err_ = sysErr("open " + tmp_);
}

FileBaru::~FileBaru() {
  tutup();
  if (!selesai_) ::unlink(tmp_.c_str());
}

void FileBaru::tutup() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Err FileBaru::tambah(std::string_view bytes) {
  if (err_) return err_;
  const char* p = bytes.data();
  size_t left = bytes.size();
  // write may take fewer bytes than asked or be interrupted; the loop carries on from where it
  // stopped and retries on EINTR.
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return err_ = sysErr("write " + tmp_);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
#ifdef __linux__
  // Start putting this piece on the disk now; the final fsync then has little left to wait for.
  if (awet_) ::sync_file_range(fd_, static_cast<off_t>(ditulis_), static_cast<off_t>(bytes.size()),
                               SYNC_FILE_RANGE_WRITE);
#endif
  // ditulis_ is the offset where the next piece starts, which sync_file_range needs.
  ditulis_ += bytes.size();
  return std::nullopt;
}

Err FileBaru::selesai() {
  if (err_) return err_;
  // The data is synced before the rename, so after a power cut the name never points at partly
  // written content.
  if (awet_ && ::fsync(fd_) != 0) return err_ = sysErr("fsync " + tmp_);
  const int fd = fd_;
  // fd_ is cleared before close so the destructor does not close it again, even when close fails.
  fd_ = -1;
  if (::close(fd) != 0) return err_ = sysErr("close " + tmp_);
  if (::rename(tmp_.c_str(), path_.c_str()) != 0) return err_ = sysErr("rename " + tmp_);
  selesai_ = true;
  if (awet_) {
    // The rename itself is durable only once the folder entry is on disk.
    std::string dir = fs::path(path_).parent_path().string();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not reported; the file is already in place by
    // then.
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  return std::nullopt;
}

void bukaBrowser(const std::string& url) {
  const char* cands[] = {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"};
  for (const char* prog : cands) {
    // The first executable candidate is started and waited for; when none is executable, nothing
    // happens.
    if (::access(prog, X_OK) != 0) continue;
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(prog), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawn(&pid, prog, nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
    return;
  }
}

#else  // _WIN32

std::vector<Antarmuka> daftarAntarmuka() { return {}; }  // Windows: GetAdaptersAddresses
std::string namaHost() {
  char buf[256] = {};
  DWORD n = sizeof buf;
  if (!GetComputerNameA(buf, &n)) return "";
  return buf;
}
std::string folderProgram() {
  char buf[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, buf, MAX_PATH);
  return fs::path(buf).parent_path().string();
}
FileBaru::FileBaru(const std::string& path, bool awet, int)
    : path_(path), tmp_(path + ".tmp"), awet_(awet) {
  HANDLE h = CreateFileA(tmp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) err_ = gagal("tidak bisa menulis " + tmp_);
  else h_ = h;
}
FileBaru::~FileBaru() {
  tutup();
  if (!selesai_) DeleteFileA(tmp_.c_str());
}
void FileBaru::tutup() {
  if (h_) CloseHandle(static_cast<HANDLE>(h_));
  h_ = nullptr;
}
Err FileBaru::tambah(std::string_view bytes) {
  if (err_) return err_;
  while (!bytes.empty()) {
    // WriteFile takes a DWORD length, so pieces are at most 2^30 bytes; a write of zero bytes
    // counts as a failure so the loop cannot spin.
    DWORD n = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30)), w = 0;
    if (!WriteFile(static_cast<HANDLE>(h_), bytes.data(), n, &w, nullptr) || w == 0)
      return err_ = gagal("tidak bisa menulis " + tmp_);
    bytes.remove_prefix(w);
  }
  return std::nullopt;
}
Err FileBaru::selesai() {
  if (err_) return err_;
  // The handle was opened with no sharing, so after the flush tutup closes it before the move.
  if (awet_ && !FlushFileBuffers(static_cast<HANDLE>(h_))) return err_ = gagal("tidak bisa menulis " + tmp_);
  tutup();
  // Replaces an existing path; with write-through the call returns only after the move has been
  // flushed.
  if (!MoveFileExA(tmp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return err_ = gagal("tidak bisa mengganti " + path_);
  selesai_ = true;
  return std::nullopt;
}
void bukaBrowser(const std::string& url) {
  // The URL goes to rundll32 as part of one command text, and the call does not wait for it.
  std::string cmd = "url.dll,FileProtocolHandler " + url;
  ShellExecuteA(nullptr, "open", "rundll32", cmd.c_str(), nullptr, SW_SHOWNORMAL);
}

#endif

static Err tulisSekali(const std::string& path, std::string_view bytes, bool awet, int mode) {
  FileBaru f(path, awet, mode);
  if (auto e = f.tambah(bytes)) return e;
  return f.selesai();
}
Err tulisAwet(const std::string& path, std::string_view bytes, int mode) {
  return tulisSekali(path, bytes, true, mode);
}
Err tulisFile(const std::string& path, std::string_view bytes, int mode) {
  return tulisSekali(path, bytes, false, mode);
}

// tidakAda is set only when the file does not exist; other open failures report errno. The size
// comes from seeking to the end and the file is read in one call; an empty file gives an empty out
// and no error.
Err bacaFile(const std::string& path, std::string& out, bool* tidakAda) {
  if (tidakAda) *tidakAda = false;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
      if (tidakAda) *tidakAda = true;
      return gagal("open " + path + ": file tidak ada");
    }
    return sysErr("open " + path);
  }
  f.seekg(0, std::ios::end);
  auto n = f.tellg();
  f.seekg(0, std::ios::beg);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) f.read(out.data(), n);
  if (!f) return sysErr("read " + path);
  return std::nullopt;
}

Err buatFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return gagal("mkdir " + path + ": " + ec.message());
  return std::nullopt;
}

// An unreadable folder, or an error partway, gives the names found so far and no error.
std::vector<std::string> isiFolder(const std::string& path) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    out.push_back(it->path().filename().string());
  return out;
}

// Errors, a missing file included, are ignored.
void hapusFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

void tungguEnter() {
  std::string line;
  std::getline(std::cin, line);
}

}  // namespace lorvika::platform
