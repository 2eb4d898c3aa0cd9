// Handlers and routes whose modules are not built yet. Each answers 501 with the error
// envelope; a module that lands removes its lines here and declares its own in its header.
#pragma once

#include "server/api.h"

namespace lorvika {

Hasil apiStatus(Ctx& c);
Hasil apiState(Ctx& c);
Hasil apiSettings(Ctx& c);
Hasil apiRestore(Ctx& c);
Hasil apiKamar(Ctx& c);
Hasil apiKamarBanyak(Ctx& c);
Hasil apiKamarDelete(Ctx& c);
Hasil apiPenghuni(Ctx& c);
Hasil apiPenghuniPindah(Ctx& c);
Hasil apiPenghuniKeluar(Ctx& c);
Hasil apiPenghuniDelete(Ctx& c);
Hasil apiPenghuniImport(Ctx& c);
Hasil apiTagihan(Ctx& c);
Hasil apiTagihanVoid(Ctx& c);
Hasil apiTagihanDenda(Ctx& c);
Hasil apiTagihanIngat(Ctx& c);
Hasil apiPayment(Ctx& c);
Hasil apiPaymentVoid(Ctx& c);
Hasil apiKas(Ctx& c);
Hasil apiKasVoid(Ctx& c);
Hasil apiKasAtur(Ctx& c);
Hasil apiMeter(Ctx& c);
Hasil apiMeterHapus(Ctx& c);
Hasil apiMeterAtur(Ctx& c);
Hasil apiBooking(Ctx& c);
Hasil apiBookingStatus(Ctx& c);
Hasil apiBookingJadi(Ctx& c);
Hasil apiKeluhan(Ctx& c);
Hasil apiKeluhanStatus(Ctx& c);

}  // namespace lorvika
