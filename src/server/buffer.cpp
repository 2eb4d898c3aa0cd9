#include "server/buffer.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace lorvika {

namespace {

constexpr size_t kBufferMin = 1 << 20;  // smaller buffers are cheap to allocate anew
constexpr size_t kBufferMaks = 4;       // enough for a few browsers loading the state at once

std::mutex gMu;
std::vector<std::string> gBebas;

}  // namespace

std::string pinjamBuffer() {
  std::lock_guard<std::mutex> lk(gMu);
  if (gBebas.empty()) return {};
  // The largest: buffers of different uses then each settle at a size that fits them all.
  auto it = std::max_element(gBebas.begin(), gBebas.end(),
                             [](const std::string& a, const std::string& b) { return a.capacity() < b.capacity(); });
  std::string b = std::move(*it);
  gBebas.erase(it);
  b.clear();
  return b;
}

void kembalikanBuffer(std::string&& buf) {
  if (buf.capacity() < kBufferMin) return;
  std::lock_guard<std::mutex> lk(gMu);
  if (gBebas.size() >= kBufferMaks) return;
  gBebas.push_back(std::move(buf));
}

std::shared_ptr<std::string> bufferBersama(std::string&& body) {
  return std::shared_ptr<std::string>(new std::string(std::move(body)), [](std::string* p) {
    kembalikanBuffer(std::move(*p));
    delete p;
  });
}

}  // namespace lorvika
