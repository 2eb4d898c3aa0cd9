// Utility meters: monthly electricity and water readings of rooms with their own meter, priced
// with the tariffs in the settings and billed, one bill per room, to the room's active tenant.
#pragma once

#include <string>
#include <string_view>

#include "server/api.h"

namespace lorvika {

// "Juni 2024" for "2024-06"; any text whose month part is not 01..12 comes back unchanged.
std::string labelBulan(std::string_view bulan);

Hasil apiMeter(Ctx& c);       // POST meter: record readings and issue their bills
Hasil apiMeterHapus(Ctx& c);  // POST meter/hapus: delete a reading, shrinking or voiding its bill (admin)
Hasil apiMeterAtur(Ctx& c);   // POST meter/atur: tariffs and days until due (admin)

}  // namespace lorvika
