// The API route table: name -> handler with its admin and open flags.
#include "server/akun.h"
#include "server/app.h"
#include "server/belum.h"
#include "server/settings.h"
#include "server/status.h"
#include "cloud/backup_lokal.h"
#include "modules/booking.h"
#include "modules/kas.h"
#include "modules/keluhan.h"
#include "modules/meter.h"
#include "billing/bayar.h"
#include "billing/tagihan.h"
#include "tenants/impor.h"
#include "tenants/kamar.h"
#include "tenants/keluar.h"
#include "tenants/penghuni.h"

namespace lorvika {

namespace {

// Reads only the port kept in App, so it needs no body; the answer is the sorted list of LAN
// addresses, behind a login but open to non-admins.
Hasil apiAlamat(Ctx& c) { return json(alamatLAN(c.app.port)); }

}  // namespace

RouteTable ruteApi() {
  const bool admin = true, open = true;
  // The defaults give a route that needs a login but not admin. The named constants admin and open
  // only label the positional flags in the entries below, so a third argument of true makes a
  // route open.
  auto r = [](HandlerFn fn, bool isAdmin = false, bool isOpen = false) {
    return Handler{std::move(fn), isAdmin, isOpen};
  };
  // Keys are the path after /api/, matched exactly by the dispatcher: POST /api/kamar/delete finds
  // "kamar/delete", and a name not listed here answers 404. Only status, setup, login and logout
  // are open. After a successful POST the dispatcher saves the document, except for login, logout,
  // state and status.
  return RouteTable{
      {"status", r(apiStatus, false, open)},
      {"setup", r(apiSetup, false, open)},
      {"login", r(apiLogin, false, open)},
      {"logout", r(apiLogout, false, open)},
      {"password", r(apiPassword)},
      {"state", r(apiState)},
      {"alamat", r(apiAlamat)},
      {"settings", r(apiSettings, admin)},
      {"user", r(apiUser, admin)},
      {"restore", r(apiRestore, admin)},
      {"kamar", r(apiKamar, admin)},
      {"kamar/banyak", r(apiKamarBanyak, admin)},
      {"kamar/delete", r(apiKamarDelete, admin)},
      {"penghuni", r(apiPenghuni)},
      {"penghuni/pindah", r(apiPenghuniPindah)},
      {"penghuni/keluar", r(apiPenghuniKeluar)},
      {"penghuni/delete", r(apiPenghuniDelete, admin)},
      {"penghuni/import", r(apiPenghuniImport, admin)},
      {"tagihan", r(apiTagihan)},
      {"tagihan/void", r(apiTagihanVoid, admin)},
      {"tagihan/denda", r(apiTagihanDenda, admin)},
      {"tagihan/ingat", r(apiTagihanIngat)},
      {"payment", r(apiPayment)},
      {"payment/void", r(apiPaymentVoid, admin)},
      {"kas", r(apiKas)},
      {"kas/void", r(apiKasVoid, admin)},
      {"kas/atur", r(apiKasAtur, admin)},
      {"meter", r(apiMeter)},
      {"meter/hapus", r(apiMeterHapus, admin)},
      {"meter/atur", r(apiMeterAtur, admin)},
      {"booking", r(apiBooking)},
      {"booking/status", r(apiBookingStatus)},
      {"booking/jadi", r(apiBookingJadi)},
      {"keluhan", r(apiKeluhan)},
      {"keluhan/status", r(apiKeluhanStatus)},
  };
}

}  // namespace lorvika
