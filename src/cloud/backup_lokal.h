// Download of the whole document as a JSON file, and restore from such a file.
#pragma once

#include "server/api.h"

namespace lorvika {

// POST restore (administrators): a backup file as the body replaces the document, after a local
// copy of the current one ("sebelum-pulihkan"). An invalid file changes nothing.
Hasil apiRestore(Ctx& c);

// The download itself is layaniBackup (server/layanan.h), /api/backup: outside the dispatcher,
// with its own lock and session check.

}  // namespace lorvika
