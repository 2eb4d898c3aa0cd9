// The bills API: bills raised by hand, voiding a bill, waiving a late fee, and the marks of
// due-date reminders sent over WhatsApp.
#pragma once

#include "server/api.h"

namespace lorvika {

Hasil apiTagihan(Ctx& c);
Hasil apiTagihanVoid(Ctx& c);
Hasil apiTagihanDenda(Ctx& c);
Hasil apiTagihanIngat(Ctx& c);

}  // namespace lorvika
