// Adopting a restored document (from a file or from Google Drive): both restores treat the
// document's identity the same way.
#pragma once

#include "store/store.h"

namespace lorvika {

// Makes `baru` the store's document. An empty meta.id takes the current one; meta.rev never goes
// down. The caller holds the store's mutex; the dispatcher's save then stamps meta anew.
void pasangData(Store& s, Data baru);

}  // namespace lorvika
