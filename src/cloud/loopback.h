// Whether a request comes from this computer. The Google login and the phone companion's
// notification route are served only to the local peer.
#pragma once

#include <httplib.h>

#include <string>

namespace lorvika {

// True only for an address in 127.0.0.0/8 or ::1. A trailing port is split off ("1.2.3.4:80",
// "[::1]:80"); an address that does not parse is not loopback. The Host header plays no part.
bool isLoopbackAlamat(const std::string& alamat);
bool isLoopback(const httplib::Request& r);

}  // namespace lorvika
