// Lorvika Google Drive card: the status chip in the side menu, the "Cadangan Google Drive" card on
// the settings page and its dialogs. Registration points in the shell:
//   HOOK.kartuDrive = () => html       the settings card (11th card of the settings page)
//   HOOK.setelahRender.push(fn)        runs after every render; draws into #gd-chip
//   Object.assign(ACT, { ... }), IKON.awan = '...', AKSI_IKON['gd-...'] = 'awan'
// Until it is built the side menu shows no chip and the settings page no Drive card.
'use strict';
