#include "server/belum.h"

#include "server/app.h"
#include "server/layanan.h"

namespace lorvika {

static ApiErr belumAda() { return gagal("Fitur ini belum tersedia", 501); }

Hasil apiStatus(Ctx&) { return belumAda(); }
Hasil apiState(Ctx&) { return belumAda(); }
Hasil apiSettings(Ctx&) { return belumAda(); }
Hasil apiRestore(Ctx&) { return belumAda(); }
Hasil apiKas(Ctx&) { return belumAda(); }
Hasil apiKasVoid(Ctx&) { return belumAda(); }
Hasil apiKasAtur(Ctx&) { return belumAda(); }
Hasil apiMeter(Ctx&) { return belumAda(); }
Hasil apiMeterHapus(Ctx&) { return belumAda(); }
Hasil apiMeterAtur(Ctx&) { return belumAda(); }
Hasil apiBooking(Ctx&) { return belumAda(); }
Hasil apiBookingStatus(Ctx&) { return belumAda(); }
Hasil apiBookingJadi(Ctx&) { return belumAda(); }
Hasil apiKeluhan(Ctx&) { return belumAda(); }
Hasil apiKeluhanStatus(Ctx&) { return belumAda(); }

void layaniBackup(App&, const httplib::Request&, httplib::Response& res) {
  tulisError(res, 501, "Fitur ini belum tersedia");
}
void layaniNotifHP(App&, const httplib::Request&, httplib::Response& res) {
  tulisError(res, 501, "Fitur ini belum tersedia");
}
void layaniImg(App&, const httplib::Request&, httplib::Response& res) {
  res.status = 404;
  res.set_content("404 page not found\n", "text/plain; charset=utf-8");
}

}  // namespace lorvika
