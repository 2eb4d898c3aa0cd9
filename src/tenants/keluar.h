// Changes in an active tenant's stay: moving to another room, and check-out with the settlement
// of the deposit against open bills and damage.
#pragma once

#include "server/api.h"

namespace lorvika {

Hasil apiPenghuniPindah(Ctx& c);
Hasil apiPenghuniKeluar(Ctx& c);

}  // namespace lorvika
