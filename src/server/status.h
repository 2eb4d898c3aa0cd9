// What the web client reads: the small status it polls, and the whole state it works on.
#pragma once

#include <array>

#include "server/api.h"

namespace lorvika {

constexpr const char* kVersi = "1.4.0";

// The phone-notification kinds: key (as in settings.notifTanpa), notification id, label.
extern const std::array<std::array<const char*, 3>, 7> kJenisNotif;

Hasil apiStatus(Ctx& c);  // open: change counter, set-up needed, name, theme, pictures, user
// Issues the rent bills that have come due (saving at once when any were), recomputes every
// balance and answers the whole document for the client.
Hasil apiState(Ctx& c);

}  // namespace lorvika
