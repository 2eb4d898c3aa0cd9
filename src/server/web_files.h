// The embedded files of the web client, generated at build time from web/ (tools/embed.cpp).
#pragma once

#include <cstddef>
#include <string_view>

namespace lorvika {

struct FileWeb {
  std::string_view nama;  // as served: "index.html", "app.js", ...
  std::string_view isi;
};

extern const FileWeb kFileWeb[];
extern const size_t kJumlahFileWeb;

}  // namespace lorvika
