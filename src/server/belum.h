// Handlers and routes whose modules are not built yet. Each answers 501 with the error
// envelope; a module that lands removes its lines here and declares its own in its header.
#pragma once

#include "server/api.h"

namespace lorvika {

}  // namespace lorvika
