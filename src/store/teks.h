// Small text helpers shared by the handlers.
#pragma once

#include <string>
#include <string_view>

namespace lorvika {

std::string trim(std::string_view s);   // surrounding white space removed
std::string lower(std::string_view s);  // ASCII letters in lower case

}  // namespace lorvika
