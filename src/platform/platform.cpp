#include "platform/platform.h"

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
  return gagal(what + ": " + std::strerror(errno));
}

#ifndef _WIN32

std::vector<Antarmuka> daftarAntarmuka() {
  std::vector<Antarmuka> out;
  ifaddrs* head = nullptr;
  if (getifaddrs(&head) != 0) return out;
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
  if (gethostname(buf, sizeof buf - 1) != 0) return "";
  return buf;
}

std::string folderProgram() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec).string();
  return p.parent_path().string();
}

static Err tulisFd(const std::string& tmp, std::string_view bytes, int mode, bool sync) {
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return sysErr("open " + tmp);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ApiErr e = sysErr("write " + tmp);
      ::close(fd);
      return e;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (sync && ::fsync(fd) != 0) {
    ApiErr e = sysErr("fsync " + tmp);
    ::close(fd);
    return e;
  }
  if (::close(fd) != 0) return sysErr("close " + tmp);
  return std::nullopt;
}

static Err ganti(const std::string& path, std::string_view bytes, int mode, bool sync) {
  std::string tmp = path + ".tmp";
  if (auto e = tulisFd(tmp, bytes, mode, sync)) return e;
  if (::rename(tmp.c_str(), path.c_str()) != 0) return sysErr("rename " + tmp);
  if (sync) {
    // The rename itself is durable only once the folder entry is on disk.
    std::string dir = fs::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  return std::nullopt;
}

Err tulisAwet(const std::string& path, std::string_view bytes, int mode) {
  return ganti(path, bytes, mode, true);
}
Err tulisFile(const std::string& path, std::string_view bytes, int mode) {
  return ganti(path, bytes, mode, false);
}

void bukaBrowser(const std::string& url) {
  const char* cands[] = {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"};
  for (const char* prog : cands) {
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
static Err ganti(const std::string& path, std::string_view bytes, bool sync) {
  std::string tmp = path + ".tmp";
  HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return gagal("tidak bisa menulis " + tmp);
  DWORD w = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &w, nullptr) && w == bytes.size();
  if (ok && sync) ok = FlushFileBuffers(h);
  CloseHandle(h);
  if (!ok) return gagal("tidak bisa menulis " + tmp);
  if (!MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return gagal("tidak bisa mengganti " + path);
  return std::nullopt;
}
Err tulisAwet(const std::string& path, std::string_view bytes, int) { return ganti(path, bytes, true); }
Err tulisFile(const std::string& path, std::string_view bytes, int) { return ganti(path, bytes, false); }
void bukaBrowser(const std::string& url) {
  std::string cmd = "url.dll,FileProtocolHandler " + url;
  ShellExecuteA(nullptr, "open", "rundll32", cmd.c_str(), nullptr, SW_SHOWNORMAL);
}

#endif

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

std::vector<std::string> isiFolder(const std::string& path) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    out.push_back(it->path().filename().string());
  return out;
}

void hapusFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

void tungguEnter() {
  std::string line;
  std::getline(std::cin, line);
}

}  // namespace lorvika::platform
