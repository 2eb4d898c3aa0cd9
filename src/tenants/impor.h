// Removing a tenant entered by mistake, and checking many tenants in at once from the rows of a
// spreadsheet.
#pragma once

#include "server/api.h"

namespace lorvika {

Hasil apiPenghuniDelete(Ctx& c);
Hasil apiPenghuniImport(Ctx& c);

}  // namespace lorvika
