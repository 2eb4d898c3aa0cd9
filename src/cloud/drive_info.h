// A read-only view of the Drive backup state for other modules (the phone notification
// "cadangan"). Safe from any thread; takes the Drive settings lock briefly and never the store's.
#pragma once

#include <string>

namespace lorvika {

struct InfoDrive {
  bool terhubung = false;  // a Google account is connected (a refresh token is stored)
  bool konflik = false;    // a held-back backup waits for the manager
  std::string lastOK;      // RFC 3339 time of the last successful upload; "" when never
  std::string lastError;   // message of the last failed attempt; "" when none
  std::string jeda;        // the automatic interval as stored ("" means "cepat")
};

// The current state; all empty before the Drive module has started.
InfoDrive infoDrive();

}  // namespace lorvika
