// The small HTML pages that the browser shows during the Google login.
#pragma once

#include <httplib.h>

#include <string>

namespace lorvika {

// &, <, > and the double quote as entities, in one pass.
std::string escHTML(const std::string& s);
// Where the pages send the user back: the Android intent address under the phone companion
// (LORVIKA_ANDROID set), else this server's loopback address.
std::string kembaliURL(int port);
// Status 200: the title (escaped) and the message (HTML as given: callers escape what needs it).
void halamanInfo(httplib::Response& w, int port, const std::string& judul, const std::string& pesan);
// The page shown once the account is connected; moves back to the application after 1.5 s.
void halamanSukses(httplib::Response& w, int port, const std::string& email);

}  // namespace lorvika
