// Accounts: first-run set-up, login with its throttle, logout, own password, user management.
#pragma once

#include "server/api.h"

namespace lorvika {

Hasil apiSetup(Ctx& c);
Hasil apiLogin(Ctx& c);
Hasil apiLogout(Ctx& c);
Hasil apiPassword(Ctx& c);
Hasil apiUser(Ctx& c);

// Forgets every failed login (tests).
void resetGagalLogin();

}  // namespace lorvika
