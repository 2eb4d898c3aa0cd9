// Bookings: prospects who ask about a room or pay booking money to hold one. A room is held by
// at most one booking at a time; a booking ends cancelled (with the refunded part recorded) or
// converted into a tenant, its money then paid onto the new tenant's first bills.
#pragma once

#include "server/api.h"

namespace lorvika {

Hasil apiBooking(Ctx& c);        // POST booking: create or edit
Hasil apiBookingStatus(Ctx& c);  // POST booking/status: cancel
Hasil apiBookingJadi(Ctx& c);    // POST booking/jadi: convert into a tenant

}  // namespace lorvika
