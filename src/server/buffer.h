// A small pool of large answer buffers. Answers of tens of megabytes (the full state) would
// otherwise be written into fresh memory on every request, and touching fresh pages costs far
// more than the encoding itself; a returned buffer keeps its pages.
#pragma once

#include <memory>
#include <string>

namespace lorvika {

// An empty string, with the capacity of the largest previously returned buffer when one is free.
std::string pinjamBuffer();
// Hands a buffer back for reuse (small ones are simply freed).
void kembalikanBuffer(std::string&& buf);
// Owns body until the last reader lets go, then returns it to the pool.
std::shared_ptr<std::string> bufferBersama(std::string&& body);

}  // namespace lorvika
