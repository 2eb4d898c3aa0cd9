// Complaints and repairs: damage reported against a room, followed from new through in progress
// to done. Completion books the repair cost in the cash book and, when the tenant is at fault,
// bills it to the room's tenant.
#pragma once

#include <string>

#include "server/api.h"

namespace lorvika {

// The expense category of repair costs: the first of kasKat containing "perbaikan" (any case),
// else the last category, else "Perbaikan".
std::string kategoriPerbaikan(const Settings& st);

Hasil apiKeluhan(Ctx& c);        // POST keluhan: create or edit
Hasil apiKeluhanStatus(Ctx& c);  // POST keluhan/status: progress and completion

}  // namespace lorvika
