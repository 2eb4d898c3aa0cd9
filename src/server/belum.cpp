#include "server/belum.h"

#include "server/app.h"
#include "server/layanan.h"

namespace lorvika {

}  // namespace lorvika
