// Lorvika add-on module pages: cash book, meters, bookings, complaints, and the phone-notification
// card of the settings page. Each page registers itself in the shell's tables:
//   VIEWS.kas = { view, setelah }      pages by menu key ("kas", "meter", "booking", "keluhan")
//   Object.assign(ACT, { ... })        actions fired by data-act buttons
//   HOOK.kartuNotif = () => html       the card, shown by the settings page inside the Android app
//   HOOK.isianSettings.push(fn)        fn(settings) adds the notification fields before saving
// Until a page is registered here the shell shows its placeholder.
'use strict';
