// Saving the house settings together with the room types and the fees.
#pragma once

#include "server/api.h"

namespace lorvika {

Hasil apiSettings(Ctx& c);

}  // namespace lorvika
