// The one clock of the program. Every date and time the system records comes from `sekarangMs`,
// which tests replace with a fixed time. All texts are in the computer's local time zone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lorvika {

int64_t sekarangMs();                           // Unix time in milliseconds
void aturJam(std::function<int64_t()> jam);      // nullptr puts the system clock back

std::string today();       // YYYY-MM-DD
std::string waktuStr();    // YYYY-MM-DD HH:MM:SS
std::string rfc3339Now();  // YYYY-MM-DDTHH:MM:SS+hh:mm (or Z)
std::string stempelNama(); // YYYYMMDD-HHMMSS, for file names

// Formats a Unix time in seconds by strftime in local time.
std::string formatLokal(int64_t unixDetik, const char* pola);
std::string rfc3339(int64_t unixDetik);

}  // namespace lorvika
