// Lorvika web client: the shell (start, set-up, login, navigation, dialogs, the action table, the
// change poll), the shared helpers and look-ups, the settings page, and the money pages (payment,
// receipt, bills and arrears, reminders, receipt history).
//
// The whole document comes from /api/state; every list, total and status on screen is computed
// here from it, and every change goes to the server as one POST followed by a reload. Plain script
// without a build step: the top-level names are shared with modul.js and gdrive.js, and the pure
// helpers are exported at the bottom when the file is loaded by the Node unit tests.
'use strict';

// ---------------------------------------------------------------------------------------------
// Client state

let S = null;              // last /api/state answer; null before login
let page = 'dashboard';    // key of the page shown
let ui = { f: {}, n: {}, tab: {}, bayar: null, gbr: {}, kotor: false, run: null, waKeys: null, waPid: 0 };
let lastV = -1;            // v of the loaded state
let IDX = { kamar: new Map(), tipe: new Map(), penghuni: new Map(), tagihan: new Map(), biaya: new Map(), diKamar: new Map() };
let RING = new Map();      // per-tenant summary of open bills
const TAMPIL = { tema: 'biru', adaLogo: false, adaFoto: false, imgV: 0, kost: '' };

// Extension points filled by modul.js and gdrive.js (cards on the settings page, fields they add
// to the saved settings, work after every render).
const HOOK = { kartuNotif: null, kartuDrive: null, isianSettings: [], setelahRender: [] };

// ---------------------------------------------------------------------------------------------
// Formats

const BLN = ['Januari', 'Februari', 'Maret', 'April', 'Mei', 'Juni', 'Juli', 'Agustus', 'September',
  'Oktober', 'November', 'Desember'];
const SIKLUS = { 1: 'Bulanan', 3: '3 bulan', 6: '6 bulan', 12: 'Tahunan' };
const METODE_INTERNAL = ['Potong deposit', 'Uang booking', 'Saldo awal'];
const METODE = ['Tunai', 'Transfer', 'QRIS'];
const HARI_MS = 86400000;

function esc(t) {
  return String(t ?? '').replace(/[&<>"']/g, c => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

function kelompok(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '.'); }

function rp(n) {
  const v = Math.round(Number(n) || 0);
  return 'Rp' + (v < 0 ? '-' : '') + kelompok(Math.abs(v));
}

function num(t) {
  const d = String(t ?? '').replace(/\D/g, '');
  return d ? parseInt(d, 10) : 0;
}

function waNum(hp) {
  const d = String(hp ?? '').replace(/\D/g, '');
  return d[0] === '0' ? '62' + d.slice(1) : d;
}

function pad2(n) { return String(n).padStart(2, '0'); }

// Dates are YYYY-MM-DD texts; arithmetic runs on UTC days so no zone or daylight shift applies.
function hariKe(s) {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(s || '');
  return m ? Date.UTC(+m[1], +m[2] - 1, +m[3]) / HARI_MS : NaN;
}
function dariHari(h) {
  const d = new Date(h * HARI_MS);
  return d.getUTCFullYear() + '-' + pad2(d.getUTCMonth() + 1) + '-' + pad2(d.getUTCDate());
}
function tambahHari(s, n) { const h = hariKe(s); return isNaN(h) ? s : dariHari(h + n); }
function selisih(a, b) { return Math.round(hariKe(b) - hariKe(a)); }

function tgl(s) {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(s || '');
  return m ? m[3] + '/' + m[2] + '/' + m[1] : (s || '');
}
function tglPanjang(s) {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(s || '');
  if (!m || !BLN[+m[2] - 1]) return s || '';
  return (+m[3]) + ' ' + BLN[+m[2] - 1] + ' ' + m[1];
}
function namaBulan(s) {
  const m = /^(\d{4})-(\d{2})/.exec(s || '');
  if (!m || !BLN[+m[2] - 1]) return s || '';
  return BLN[+m[2] - 1] + ' ' + m[1];
}

// Today is the server's day, never the browser's clock.
function kini() {
  if (S && S.hariIni) return S.hariIni;
  const d = new Date();
  return d.getFullYear() + '-' + pad2(d.getMonth() + 1) + '-' + pad2(d.getDate());
}

// "hari ini", "besok" or "N hari lagi" for a day that lies ahead.
function hariLagi(s) {
  const n = selisih(kini(), s);
  return n === 0 ? 'hari ini' : n === 1 ? 'besok' : n + ' hari lagi';
}

const SATUAN = ['', 'satu', 'dua', 'tiga', 'empat', 'lima', 'enam', 'tujuh', 'delapan', 'sembilan',
  'sepuluh', 'sebelas'];

function kataAngka(n) {
  if (n < 12) return SATUAN[n];
  if (n < 20) return kataAngka(n - 10) + ' belas';
  if (n < 100) return kataAngka(Math.floor(n / 10)) + ' puluh ' + kataAngka(n % 10);
  if (n < 200) return 'seratus ' + kataAngka(n - 100);
  if (n < 1000) return kataAngka(Math.floor(n / 100)) + ' ratus ' + kataAngka(n % 100);
  if (n < 2000) return 'seribu ' + kataAngka(n - 1000);
  if (n < 1e6) return kataAngka(Math.floor(n / 1000)) + ' ribu ' + kataAngka(n % 1000);
  if (n < 1e9) return kataAngka(Math.floor(n / 1e6)) + ' juta ' + kataAngka(n % 1e6);
  return kataAngka(Math.floor(n / 1e9)) + ' miliar ' + kataAngka(n % 1e9);
}

// The amount in Indonesian words, as written on receipts.
function terbilang(x) {
  const n = Math.round(Number(x) || 0);
  const s = ((n < 0 ? 'minus ' : '') + kataAngka(Math.abs(n))).replace(/\s+/g, ' ').trim();
  if (!s || s === 'minus') return 'Nol rupiah';
  return s[0].toUpperCase() + s.slice(1) + ' rupiah';
}

// ---------------------------------------------------------------------------------------------
// Look-ups over the loaded state

function peta(list) { const m = new Map(); for (const x of list) m.set(x.id, x); return m; }

const DAFTAR_STATE = ['tipe', 'kamar', 'biaya', 'penghuni', 'tagihan', 'payments', 'audit', 'kas', 'meter',
  'booking', 'keluhan', 'users', 'jenisNotif'];

// Takes a state answer as the current one and rebuilds the indexes and summaries.
function pasangState(st) {
  for (const k of DAFTAR_STATE) st[k] = st[k] || [];
  st.settings = st.settings || {};
  st.settings.denda = st.settings.denda || {};
  st.ingat = st.ingat || {};
  st.deposit = st.deposit || {};
  S = st;
  lastV = st.v;
  const diKamar = new Map();
  for (const p of st.penghuni) if (p.status === 'aktif') diKamar.set(p.kamarId, p);
  IDX = { kamar: peta(st.kamar), tipe: peta(st.tipe), penghuni: peta(st.penghuni), tagihan: peta(st.tagihan),
    biaya: peta(st.biaya), diKamar };
  RING = hitungRing();
}

function kamar(id) { return IDX.kamar.get(id); }
function tipe(id) { return IDX.tipe.get(id); }
function penghuni(id) { return IDX.penghuni.get(id); }
function tagihan(id) { return IDX.tagihan.get(id); }
function biaya(id) { return IDX.biaya.get(id); }
function namaKamar(id) { const k = kamar(id); return k ? k.nama : '-'; }
function aktif() { return S.penghuni.filter(p => p.status === 'aktif'); }
function penghuniDi(kamarId) { return IDX.diKamar.get(kamarId); }
function sah() { return S.payments.filter(p => !p.batal); }
function adm() { return !!(S && S.user && S.user.role === 'admin'); }

function hitungRing() {
  const m = new Map();
  const hari = kini(), batas = tambahHari(hari, 7);
  for (const p of S.penghuni) m.set(p.id, { buka: [], total: 0, telat: 0, nTelat: 0, tertua: '', dekat: 0 });
  for (const b of S.tagihan) {
    if (b.status === 'batal' || !(b.sisa > 0)) continue;
    const r = m.get(b.penghuniId);
    if (!r) continue;
    r.buka.push(b);
    r.total += b.sisa;
    if (b.jatuhTempo && b.jatuhTempo < hari) {
      r.telat += b.sisa;
      r.nTelat++;
      if (!r.tertua || b.jatuhTempo < r.tertua) r.tertua = b.jatuhTempo;
    } else if (b.jatuhTempo >= hari && b.jatuhTempo <= batas) {
      r.dekat += b.sisa;
    }
  }
  for (const r of m.values()) r.buka.sort((a, b) => (a.jatuhTempo < b.jatuhTempo ? -1 : a.jatuhTempo > b.jatuhTempo ? 1 : 0));
  return m;
}

const RING_KOSONG = Object.freeze({ buka: [], total: 0, telat: 0, nTelat: 0, tertua: '', dekat: 0 });
function ring(id) { return RING.get(id) || RING_KOSONG; }

function infoKamar(k) {
  const p = penghuniDi(k.id);
  const b = p ? null : S.booking.find(x => x.status === 'booking' && x.kamarId === k.id) || null;
  const st = p ? 'terisi' : k.status === 'perbaikan' ? 'perbaikan' : b ? 'dipesan' : 'kosong';
  return { st, p, b, nunggak: !!p && ring(p.id).telat > 0 };
}

function labelTagihan(b) {
  if (!b) return '-';
  const items = b.items || [];
  if (b.jenis === 'sewa') {
    // Fees on a multi-month bill carry their month count, which the period already says.
    const lain = items.slice(1).map(i => String(i.nama).replace(/\s*\(\d+ bulan\)$/, ''));
    return 'Sewa ' + b.periode + (lain.length ? ' (+ ' + lain.join(', ') + ')' : '');
  }
  if (b.jenis === 'deposit') return 'Deposit kamar';
  if (b.jenis === 'meter') return 'Listrik/air ' + b.periode;
  return items.map(i => i.nama).join(', ');
}

function labelItem(it) { return (it.denda ? 'Denda telat: ' : '') + labelTagihan(tagihan(it.tagihanId)); }

function tag(teks, warna) { return `<span class="tag ${warna || ''}">${esc(teks)}</span>`; }

function tagStatus(b) {
  switch (b.status) {
    case 'lunas': return tag('lunas', 'hijau');
    case 'telat': return tag('telat ' + selisih(b.jatuhTempo, kini()) + ' hr', 'merah');
    case 'sebagian': return tag('sebagian', 'kuning');
    case 'batal': return tag('batal', 'abu');
    default:
      return b.jatuhTempo === kini() ? tag('jatuh tempo hari ini', 'kuning') : tag('belum jatuh tempo', 'biru');
  }
}

const JENIS_TAGIHAN = { sewa: 'Sewa', deposit: 'Deposit', meter: 'Listrik/air', lain: 'Lain-lain' };

// The room a receipt belongs to: that of the first bill it pays, else the tenant's.
function kamarBayar(p) {
  for (const it of p.items || []) { const b = tagihan(it.tagihanId); if (b && b.kamarId) return namaKamar(b.kamarId); }
  const ph = penghuni(p.penghuniId);
  return ph ? namaKamar(ph.kamarId) : '-';
}

// ---------------------------------------------------------------------------------------------
// Icons (24 by 24, stroked with the current colour)

const IKON = {
  dashboard: '<rect x="3.5" y="3.5" width="7" height="8" rx="1.5"/><rect x="13.5" y="3.5" width="7" height="5" rx="1.5"/><rect x="13.5" y="11.5" width="7" height="9" rx="1.5"/><rect x="3.5" y="14.5" width="7" height="6" rx="1.5"/>',
  dompet: '<path d="M4 7.5A2.5 2.5 0 0 1 6.5 5H17v3"/><path d="M4 7.5v10A2.5 2.5 0 0 0 6.5 20H19a1 1 0 0 0 1-1v-9a1 1 0 0 0-1-1H6.5A2.5 2.5 0 0 1 4 7.5z"/><circle cx="16" cy="14.5" r="1.1"/>',
  lonceng: '<path d="M6 16.5v-5a6 6 0 0 1 12 0v5l1.5 2h-15z"/><path d="M10 20.5a2.2 2.2 0 0 0 4 0"/>',
  orang: '<circle cx="12" cy="8" r="3.8"/><path d="M4.5 20.5a7.5 7.5 0 0 1 15 0"/>',
  kuitansi: '<path d="M6 3h12v18l-2-1.4-2 1.4-2-1.4-2 1.4-2-1.4L6 21z"/><path d="M9 8h6M9 11.5h6M9 15h3.5"/>',
  grafik: '<path d="M4 4v16h16"/><path d="M8 16v-4M12 16V8M16 16v-6"/>',
  gir: '<path d="M18.7 10.1l2.2.4v3l-2.2.4a7 7 0 0 1-.6 1.5l1.2 1.9-2 2-1.9-1.2a7 7 0 0 1-1.5.6l-.4 2.2h-3l-.4-2.2a7 7 0 0 1-1.5-.6l-1.9 1.2-2-2 1.2-1.9a7 7 0 0 1-.6-1.5l-2.2-.4v-3l2.2-.4a7 7 0 0 1 .6-1.5L4.7 6.7l2-2 1.9 1.2a7 7 0 0 1 1.5-.6l.4-2.2h3l.4 2.2a7 7 0 0 1 1.5.6l1.9-1.2 2 2-1.2 1.9a7 7 0 0 1 .6 1.5z"/><circle cx="12" cy="12" r="2.8"/>',
  cetak: '<path d="M7 9V3.5h10V9"/><rect x="3.5" y="9" width="17" height="8" rx="2"/><path d="M7 14h10v6.5H7z"/>',
  wa: '<path d="M4 20l1.2-3.8A8 8 0 1 1 8 19z"/><path d="M9.2 8.5c-.4 2.8 2.7 6.1 5.8 6l.8-1.4-1.8-.9-.9.8a4.5 4.5 0 0 1-2.2-2.2l.8-.9-.9-1.8z"/>',
  unduh: '<path d="M12 4v11M7.5 10.5 12 15l4.5-4.5"/><path d="M4.5 19.5h15"/>',
  unggah: '<path d="M12 15.5V4.5M7.5 9 12 4.5 16.5 9"/><path d="M4.5 19.5h15"/>',
  tambah: '<path d="M12 5v14M5 12h14"/>',
  simpan: '<path d="M5 4h11.5L20 7.5V19a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z"/><path d="M8 4v5h7V4M8 20v-6h8v6"/>',
  mata: '<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="2.8"/>',
  silang: '<path d="M6.5 6.5l11 11M17.5 6.5l-11 11"/>',
  salin: '<rect x="8.5" y="8.5" width="11.5" height="11.5" rx="2"/><path d="M15.5 8.5V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v7.5a2 2 0 0 0 2 2h2.5"/>',
  pensil: '<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13.5 6.5l4 4"/>',
  rumah: '<path d="M3.5 11 12 4l8.5 7"/><path d="M5.5 9.5V20h13V9.5"/><path d="M10 20v-5h4v5"/>',
  pintu: '<path d="M6 21V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v17"/><path d="M3.5 21h17"/><circle cx="14.5" cy="12.5" r=".9"/>',
  kasur: '<path d="M3 18.5v-12M3 14h18v4.5M21 14v-1.5a3 3 0 0 0-3-3h-7V14"/><circle cx="7" cy="11.2" r="1.8"/>',
  uang: '<rect x="2.5" y="6" width="19" height="12" rx="2"/><circle cx="12" cy="12" r="2.6"/><path d="M6 9.5v5M18 9.5v5"/>',
  kalender: '<rect x="3.5" y="5" width="17" height="15.5" rx="2"/><path d="M3.5 10h17M8 3v4M16 3v4"/>',
  centang: '<path d="M5 12.5l4.5 4.5L19 7.5"/>',
  keluar: '<path d="M10 4H6a1 1 0 0 0-1 1v14a1 1 0 0 0 1 1h4"/><path d="M15 8l4 4-4 4M19 12H9.5"/>',
  masuk: '<path d="M14 4h4a1 1 0 0 1 1 1v14a1 1 0 0 1-1 1h-4"/><path d="M10 8l4 4-4 4M14 12H4.5"/>',
  pindah: '<path d="M4 8h14l-3.5-3.5M20 16H6l3.5 3.5"/>',
  petir: '<path d="M13 3 5 13.5h6L10 21l8-10.5h-6z"/>',
  daftar: '<path d="M9 6.5h11M9 12h11M9 17.5h11"/><circle cx="4.8" cy="6.5" r=".9"/><circle cx="4.8" cy="12" r=".9"/><circle cx="4.8" cy="17.5" r=".9"/>',
  alat: '<path d="M14.7 4.2a4.5 4.5 0 0 0-4.3 6L4 16.6a2 2 0 0 0 2.9 2.9l6.4-6.4a4.5 4.5 0 0 0 6-4.3l-2.6 1.3-2.4-1.1-.9-2.5z"/>',
  kunci: '<circle cx="8" cy="15.5" r="3.8"/><path d="M10.8 12.8 19 4.5M15.5 8l2.5 2.5M13.5 10l1.8 1.8"/>',
  tagihan: '<path d="M6 3h12v18H6z"/><path d="M9 7.5h6M9 11h6M9 14.5h3"/><path d="M14 17.5h1"/>',
  dokumen: '<path d="M7 3h7l5 5v13H7z"/><path d="M14 3v5h5M10 13h6M10 17h6"/>',
  menu: '<path d="M4 7h16M4 12h16M4 17h16"/>',
  cari: '<circle cx="11" cy="11" r="6.5"/><path d="M20 20l-4.3-4.3"/>',
};

function ic(nama) {
  const d = IKON[nama];
  if (!d) return '';
  return `<svg class="ic" viewBox="0 0 24 24" width="24" height="24" fill="none" stroke="currentColor" stroke-width="1.75" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${d}</svg>`;
}

// Buttons of these actions get the icon in front of their text after every render.
const AKSI_IKON = {
  cetak: 'cetak', 'tg-cetak': 'cetak', wa: 'wa', 'wa-buka': 'wa', 'ingat-kirim': 'wa', 'ingat-run': 'wa',
  salin: 'salin', kw: 'kuitansi', 'tg-lihat': 'mata', 'bayar-pilih': 'dompet', 'bayar-simpan': 'simpan',
  'set-simpan': 'simpan', 'user-simpan': 'simpan', 'sandi-simpan': 'simpan', 'tg-simpan': 'simpan',
  'x-tagihan': 'unduh', 'x-riwayat': 'unduh', pulih: 'unggah', 'pilih-gbr': 'unggah', batal: 'silang',
  'tg-batal': 'silang', 'tg-denda': 'centang', 'bayar-ganti': 'pindah', 'user-form': 'pensil',
  'ingat-lewati': 'pindah', sandi: 'kunci', keluar: 'keluar',
};

function pasangIkon(root) {
  for (const el of root.querySelectorAll('.btn[data-act]')) {
    const nama = AKSI_IKON[el.dataset.act];
    if (!nama || el.dataset.ikon || el.classList.contains('tanpa-ikon')) continue;
    const teks = el.textContent.trim();
    if (!teks || teks === 'hapus' || teks.startsWith('+')) continue;
    el.dataset.ikon = '1';
    el.insertAdjacentHTML('afterbegin', ic(nama));
  }
}

// ---------------------------------------------------------------------------------------------
// Pages, menu and themes

const MENU = [
  ['dashboard', 'Dashboard', 'dashboard'],
  ['bayar', 'Terima Pembayaran', 'dompet'],
  ['tagihan', 'Tagihan & Tunggakan', 'lonceng'],
  ['pengingat', 'Pengingat Jatuh Tempo', 'kalender'],
  ['kamar', 'Kamar', 'pintu'],
  ['penghuni', 'Penghuni', 'orang'],
  ['riwayat', 'Riwayat Kuitansi', 'kuitansi'],
  ['kas', 'Kas & Pengeluaran', 'uang'],
  ['meter', 'Meteran Listrik/Air', 'petir'],
  ['booking', 'Booking', 'daftar'],
  ['keluhan', 'Keluhan & Perbaikan', 'alat'],
  ['laporan', 'Laporan', 'grafik'],
  ['pengaturan', 'Pengaturan', 'gir'],
];

// The page's main action, shown in the top bar on narrow screens: [label, action, admin only].
const AKSI_HEADER = {
  pengaturan: ['Simpan', 'set-simpan', true],
  penghuni: ['+ Check-in', 'checkin', false],
  kamar: ['+ Kamar', 'kamar-form', true],
  tagihan: ['+ Tagihan', 'tg-form', false],
  kas: ['+ Pengeluaran', 'kas-keluar', false],
  booking: ['+ Calon', 'bk-form', false],
  keluhan: ['+ Keluhan', 'kl-form', false],
};

const TEMA = [['biru', 'Biru', '#1f3a5f', '#1f8a7d'], ['merah', 'Merah', '#7a1f1f', '#c0392b'],
  ['hijau', 'Hijau', '#14532d', '#15803d'], ['abu', 'Abu-abu', '#334155', '#0e7490']];

// Page table: key -> { view() -> HTML, setelah() after-render hook }. Later scripts add theirs.
const VIEWS = {};
// Action table: name -> function(id, element). Later scripts add theirs.
const ACT = {};

function $(id) { return document.getElementById(id); }

function diHP() {
  return typeof LorvikaAndroid !== 'undefined' && LorvikaAndroid && typeof LorvikaAndroid.cobaNotif === 'function';
}

function terapkanTampil(x) {
  TAMPIL.tema = TEMA.some(t => t[0] === x.tema) ? x.tema : 'biru';
  TAMPIL.adaLogo = !!x.adaLogo;
  TAMPIL.adaFoto = !!x.adaFoto;
  TAMPIL.imgV = x.imgV || 0;
  TAMPIL.kost = x.kost || '';
  document.body.dataset.tema = TAMPIL.tema;
  const warna = (TEMA.find(t => t[0] === TAMPIL.tema) || TEMA[0])[2];
  const meta = document.querySelector('meta[name="theme-color"]');
  if (meta) meta.setAttribute('content', warna);
}

function logoURL() { return '/img/logo?v=' + TAMPIL.imgV; }
function fotoURL() { return '/img/foto?v=' + TAMPIL.imgV; }

// ---------------------------------------------------------------------------------------------
// Shell helpers: API, toast, dialog, form fields, paging

async function api(path, body) {
  const opt = body === undefined ? {} :
    { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) };
  let res;
  try {
    res = await fetch('/api/' + path, opt);
  } catch (e) {
    throw new Error('Server aplikasi tidak bisa dihubungi.');
  }
  let data = null, terbaca = true;
  try { data = await res.json(); } catch (e) { terbaca = false; }
  if (res.status === 401 && S) {
    S = null;
    tutup();
    boot();
  }
  if (!terbaca) throw new Error('Server tidak menjawab dengan benar');
  if (!res.ok) throw new Error((data && data.error) || 'Gagal');
  return data;
}

let toastTimer = 0;
function toast(msg, err) {
  const t = $('toast');
  t.textContent = msg;
  t.className = 'tampil' + (err ? ' err' : '');
  // A popover sits in the top layer, so the message stays visible above an open dialog.
  if (t.showPopover) {
    try { t.hidePopover(); } catch (e) { /* not shown */ }
    try { t.showPopover(); } catch (e) { /* no popover support */ }
  }
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => {
    t.className = '';
    if (t.hidePopover) try { t.hidePopover(); } catch (e) { /* already hidden */ }
  }, err ? 6000 : 2600);
}

function modal(judul, isi, tombol, lebar) {
  const d = $('dlg');
  d.className = lebar ? 'lebar' : '';
  d.innerHTML = `<div class="dlg-kepala"><h2 id="dlg-judul">${esc(judul)}</h2>` +
    `<button type="button" class="ikon-btn" data-act="tutup" aria-label="Tutup">${ic('silang')}</button></div>` +
    `<div class="dlg-isi">${isi}</div>` +
    `<div class="dlg-kaki">${tombol || ''}<button type="button" class="btn" data-act="tutup">Tutup</button></div>`;
  tabelResponsif(d);
  pasangIkon(d);
  if (!d.open) d.showModal();
  d.querySelector('.dlg-isi').scrollTop = 0;
  const masukan = d.querySelector('.dlg-isi input:not([type=hidden]):not([readonly]), .dlg-isi select, .dlg-isi textarea');
  if (masukan && matchMedia('(pointer: fine)').matches) masukan.focus();
}

function tutup() {
  const d = typeof document !== 'undefined' && $('dlg');
  if (d && d.open) d.close();
}

let nFld = 0;
function idBaru() { return 'f' + (++nFld); }

// A labelled input. o: type, uang (money input), attr (extra attributes), hint, penuh (full row).
function field(label, id, nilai, o = {}) {
  id = id || idBaru();
  const uang = !!o.uang;
  const v = uang ? (num(nilai) ? kelompok(num(nilai)) : '') : (nilai ?? '');
  const cls = ['fld', o.penuh ? 'penuh' : '', o.kelas || ''].join(' ').trim();
  const tipe = uang ? 'text' : (o.type || 'text');
  const ekstra = (uang ? ' inputmode="numeric" autocomplete="off"' : '') + (o.attr ? ' ' + o.attr : '');
  const input = o.type === 'textarea'
    ? `<textarea id="${id}" rows="${o.rows || 3}"${ekstra}>${esc(v)}</textarea>`
    : `<input id="${id}" type="${tipe}"${uang ? ' class="uang"' : ''} value="${esc(v)}"${ekstra}>`;
  return `<label class="${cls}" for="${id}"><span class="fld-label">${esc(label)}</span>${input}` +
    (o.hint ? `<small class="hint">${esc(o.hint)}</small>` : '') + '</label>';
}

// A labelled select; opsi is a list of values or [value, text] pairs.
function pilih(label, id, opsi, nilai, o = {}) {
  id = id || idBaru();
  const op = opsi.map(x => {
    const [v, t] = Array.isArray(x) ? x : [x, x];
    return `<option value="${esc(v)}"${String(v) === String(nilai) ? ' selected' : ''}>${esc(t)}</option>`;
  }).join('');
  const cls = ['fld', o.penuh ? 'penuh' : '', o.kelas || ''].join(' ').trim();
  return `<label class="${cls}" for="${id}"><span class="fld-label">${esc(label)}</span>` +
    `<select id="${id}"${o.attr ? ' ' + o.attr : ''}>${op}</select></label>`;
}

function centang(label, id, nyala, o = {}) {
  id = id || idBaru();
  return `<label class="cek${o.kelas ? ' ' + o.kelas : ''}" for="${id}"><input type="checkbox" id="${id}"${nyala ? ' checked' : ''}${o.attr ? ' ' + o.attr : ''}><span>${esc(label)}</span></label>`;
}

// Money inputs show their digits with Indonesian grouping while the user types; the caret keeps
// its place among the digits.
function formatUang(el) {
  const pos = el.selectionStart ?? el.value.length;
  const digitKanan = el.value.slice(pos).replace(/\D/g, '').length;
  const n = num(el.value);
  const baru = n ? kelompok(n) : '';
  if (baru === el.value) return;
  el.value = baru;
  let i = baru.length, sisa = digitKanan;
  while (i > 0 && sisa > 0) { i--; if (/\d/.test(baru[i])) sisa--; }
  try { el.setSelectionRange(i, i); } catch (e) { /* not focusable */ }
}

const LANGKAH = 200;
function potong(key, list) { return list.slice(0, ui.n[key] || LANGKAH); }
function lebih(key, total) {
  const n = Math.min(ui.n[key] || LANGKAH, total);
  if (total <= n) return '';
  return `<div class="lebih"><span>Menampilkan ${n} dari ${total}.</span>` +
    `<button type="button" class="btn" data-act="lebih" data-k="${esc(key)}">Tampilkan ${LANGKAH} lagi</button></div>`;
}

function nilaiUI(key, def) { return ui.f[key] ?? def; }

function tabs(key, daftar, terpilih) {
  return `<div class="tabs" role="tablist">` + daftar.map(([v, t]) =>
    `<button type="button" role="tab" aria-selected="${v === terpilih}" class="tab${v === terpilih ? ' aktif' : ''}" data-act="tab" data-k="${esc(key)}" data-v="${esc(v)}">${esc(t)}</button>`).join('') + '</div>';
}

function kepala(judul, sub, aksi) {
  return `<div class="kepala-hal"><div class="kh-teks"><h1>${esc(judul)}</h1>${sub ? `<p class="sub">${sub}</p>` : ''}</div>` +
    (aksi ? `<div class="aksi-hal">${aksi}</div>` : '') + '</div>';
}

function kosong(ikon, teks, aksi) {
  return `<div class="kosong">${ic(ikon)}<p>${esc(teks)}</p>${aksi || ''}</div>`;
}

// Every table standing directly in a scroll box becomes a responsive table: on narrow screens
// each row is a card whose cells carry their column heading; cells without one hold the actions.
function tabelResponsif(root) {
  for (const t of root.querySelectorAll('.scroll > table')) {
    const kepalaKol = t.tHead && t.tHead.rows[0] ? [...t.tHead.rows[0].cells].map(c => c.textContent.trim()) : [];
    t.classList.add('responsif');
    for (const tb of t.tBodies) for (const tr of tb.rows) {
      let i = 0;
      for (const td of tr.cells) {
        if (td.colSpan > 1) td.classList.add('sel-penuh');
        else if (kepalaKol[i]) td.dataset.label = kepalaKol[i];
        else td.classList.add('sel-aksi');
        i += td.colSpan;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Start, loading and refresh

let globalTerpasang = false;

async function boot() {
  pasangGlobal();
  tutup();
  let st;
  try {
    st = await api('status');
  } catch (e) {
    $('app').innerHTML = '<div class="mati"><p>Server aplikasi tidak bisa dihubungi. Pastikan program Lorvika di komputer utama sedang berjalan.</p></div>';
    return;
  }
  terapkanTampil(st);
  if (st.perluSetup) return halSetup();
  if (!st.user) return halLogin(st);
  try {
    await muat();
  } catch (e) {
    if (!S) return halLogin(st);
    toast(e.message, true);
    return;
  }
  bacaAlamat();
  render();
}

async function muat() {
  const st = await api('state');
  pasangState(st);
  terapkanTampil({ tema: st.settings.tema, adaLogo: st.adaLogo, adaFoto: st.adaFoto, imgV: st.settings.imgV, kost: st.settings.nama });
}

async function segarkan() {
  await muat();
  render();
}

// The user is busy when a dialog is open, the focus is in a form field, or a form on the page
// holds edits that are not saved yet; then the poll leaves the screen alone.
function sibuk() {
  const d = $('dlg');
  if (d && d.open) return true;
  const a = document.activeElement;
  if (a && /^(INPUT|SELECT|TEXTAREA)$/.test(a.tagName)) return true;
  return ui.kotor;
}

let pollJalan = false;
async function poll() {
  if (!S || pollJalan || sibuk()) return;
  pollJalan = true;
  try {
    const st = await api('status');
    if (!S || st.v === lastV || sibuk()) return;
    await muat();
    // A tenant chosen on the payment page keeps the form as typed; the data underneath is fresh.
    if (!(page === 'bayar' && ui.bayar)) render();
  } catch (e) {
    // A failed check is retried at the next tick.
  } finally {
    pollJalan = false;
  }
}

// "#hal=<page>" in the address opens that page (the phone companion links to pages this way).
function bacaAlamat() {
  if (!location.hash.startsWith('#hal=')) return false;
  const m = /^#hal=([a-z]+)$/.exec(location.hash);
  history.replaceState(null, '', location.pathname + location.search);
  if (!m || !bolehBuka(m[1])) return false;
  page = m[1];
  ui.n = {};
  if (page === 'bayar') ui.bayar = null;
  bukaMenu(false);
  return true;
}

function bolehBuka(p) { return !!VIEWS[p] && (p !== 'pengaturan' || adm()); }

function ke(p) {
  if (!S || !bolehBuka(p)) return;
  tutup();
  page = p;
  ui.n = {};
  if (p === 'bayar') ui.bayar = null;
  bukaMenu(false);
  render();
  window.scrollTo(0, 0);
}

function bukaMenu(buka) {
  if (typeof document === 'undefined') return;
  document.body.classList.toggle('menu-buka', !!buka);
  const b = document.querySelector('.topbar [data-act="menu"]');
  if (b) b.setAttribute('aria-expanded', buka ? 'true' : 'false');
}

function pasangGlobal() {
  if (globalTerpasang) return;
  globalTerpasang = true;

  document.addEventListener('click', async e => {
    const go = e.target.closest('[data-go]');
    if (go) {
      e.preventDefault();
      ke(go.dataset.go);
      return;
    }
    const el = e.target.closest('[data-act]');
    if (!el) return;
    const fn = ACT[el.dataset.act];
    if (!fn) return;
    if (el.tagName === 'A' && !el.getAttribute('target')) e.preventDefault();
    const id = el.dataset.id !== undefined && el.dataset.id !== '' ? Number(el.dataset.id) : undefined;
    // A button stays disabled while its action talks to the server, so a second tap cannot
    // send the same payment twice.
    const kunci = el.tagName === 'BUTTON' && !el.disabled;
    if (kunci) el.disabled = true;
    try {
      await fn(id, el, e);
    } catch (err) {
      toast(err && err.message ? err.message : String(err), true);
    } finally {
      if (kunci) el.disabled = false;
    }
  });

  document.addEventListener('input', e => {
    const el = e.target;
    if (el.classList && el.classList.contains('uang')) formatUang(el);
    if (el.dataset && el.dataset.ui) {
      if (el.tagName === 'INPUT' && /^(text|search|number)$/.test(el.type)) setelUI(el);
      return;
    }
    if (el.closest && el.closest('.baris-bayar')) barisBayarDiubah(el);
    if (el.closest && el.closest('#main .form-hal')) ui.kotor = true;
  });

  document.addEventListener('change', e => {
    const el = e.target;
    if (el.dataset && el.dataset.ui) {
      if (!(el.tagName === 'INPUT' && /^(text|search|number)$/.test(el.type))) setelUI(el);
      return;
    }
    if (el.closest && el.closest('.baris-bayar')) barisBayarDiubah(el);
    if (el.closest && el.closest('#main .form-hal')) ui.kotor = true;
    if (el.name === 'tema' && el.checked) document.body.dataset.tema = el.value;
  });

  const d = $('dlg');
  d.addEventListener('keydown', e => {
    if (e.key !== 'Enter' || e.isComposing) return;
    const t = e.target;
    if (t.tagName !== 'INPUT' || /^(checkbox|radio|file|button|submit)$/.test(t.type)) return;
    const utama = d.querySelector('.dlg-kaki .utama:not([disabled])');
    if (utama) { e.preventDefault(); utama.click(); }
  });
  d.addEventListener('close', () => {
    // Closing the sending run after at least one message redraws the reminder list.
    const r = ui.run;
    ui.run = null;
    ui.waKeys = null;
    if (r && r.kirim > 0 && S) segarkan().catch(err => toast(err.message, true));
  });

  document.addEventListener('keydown', e => {
    if (e.key === 'Escape' && document.body.classList.contains('menu-buka')) bukaMenu(false);
  });

  // The drawer follows the thumb: a right swipe from the left edge opens it, a left swipe closes.
  let sentuh = null;
  document.addEventListener('touchstart', e => {
    const t = e.touches[0];
    sentuh = t ? { x: t.clientX, y: t.clientY } : null;
  }, { passive: true });
  document.addEventListener('touchend', e => {
    const awal = sentuh;
    sentuh = null;
    if (!awal || !S || window.innerWidth > 820) return;
    const t = e.changedTouches[0];
    const dx = t.clientX - awal.x, dy = t.clientY - awal.y;
    if (Math.abs(dy) > 60) return;
    const buka = document.body.classList.contains('menu-buka');
    if (!buka && awal.x <= 24 && dx > 60) bukaMenu(true);
    else if (buka && dx < -60) bukaMenu(false);
  }, { passive: true });

  window.addEventListener('hashchange', () => {
    if (S && bacaAlamat()) {
      render();
      window.scrollTo(0, 0);
    }
  });

  setInterval(poll, 8000);
}

// A filter field changed: keep its value in ui.f and redraw from the first rows.
function setelUI(el) {
  ui.f[el.dataset.ui] = el.type === 'checkbox' ? el.checked : el.value;
  ui.n = {};
  render();
}

// ---------------------------------------------------------------------------------------------
// Rendering

function judulHal(p) { const m = MENU.find(x => x[0] === p); return m ? m[1] : ''; }

function render() {
  if (!S) return;
  if (!bolehBuka(page)) page = 'dashboard';
  ui.kotor = false;
  const fokus = catatFokus();
  const v = VIEWS[page];
  let isi;
  try {
    isi = v.view();
  } catch (e) {
    isi = kepala(judulHal(page)) + `<div class="card peringatan">${esc(e.message)}</div>`;
  }
  const ah = AKSI_HEADER[page];
  const aksiHeader = ah && ACT[ah[1]] && (!ah[2] || adm())
    ? `<button type="button" class="btn utama kecil" data-act="${ah[1]}">${esc(ah[0])}</button>` : '';
  const menu = MENU.filter(m => m[0] !== 'pengaturan' || adm()).map(([k, label, ikon]) =>
    `<button type="button" class="nav-item${k === page ? ' aktif' : ''}" data-go="${k}"${k === page ? ' aria-current="page"' : ''}>${ic(ikon)}<span>${esc(label)}</span></button>`).join('');
  const merek = TAMPIL.adaLogo ? `<img class="merek-logo" src="${logoURL()}" alt="">` : `<span class="merek-ikon">${ic('rumah')}</span>`;
  $('app').innerHTML =
    `<header class="topbar"><button type="button" class="ikon-btn" data-act="menu" aria-label="Menu" aria-controls="side" aria-expanded="false">${ic('menu')}</button>` +
    `<div class="tb-judul"><b>${esc(judulHal(page))}</b><small>${esc(S.settings.nama)}</small></div>${aksiHeader}</header>` +
    `<aside class="side" id="side" aria-label="Menu utama"><div class="merek">${merek}<div><b>Lorvika</b><small>${esc(S.settings.nama)}</small></div></div>` +
    `<nav class="nav">${menu}</nav><div id="gd-chip" class="gd-chip"></div>` +
    `<div class="userbox"><div class="u-nama">${ic('orang')}<span>${esc(S.user.nama)} (${esc(S.user.role)})</span></div>` +
    `<div class="u-link"><button type="button" class="link" data-act="sandi">Ganti sandi</button><span aria-hidden="true">·</span><button type="button" class="link" data-act="keluar">Keluar</button></div></div></aside>` +
    `<div class="backdrop" data-act="menu-tutup"></div>` +
    `<main class="main" id="main" data-hal="${esc(page)}">${isi}</main>`;
  document.body.dataset.tema = TAMPIL.tema;
  const main = $('main');
  tabelResponsif(main);
  pasangIkon($('app'));
  if (v.setelah) v.setelah();
  for (const fn of HOOK.setelahRender) {
    try { fn(); } catch (e) { /* an extension's failure must not break the page */ }
  }
  pulihFokus(fokus);
}

function catatFokus() {
  const a = document.activeElement;
  if (!a || !a.id || !a.closest || !a.closest('#app')) return null;
  let s = null, e = null;
  try { s = a.selectionStart; e = a.selectionEnd; } catch (x) { /* no selection */ }
  return { id: a.id, s, e };
}

function pulihFokus(f0) {
  if (!f0) return;
  const el = $(f0.id);
  if (!el) return;
  el.focus();
  if (f0.s !== null && f0.s !== undefined) try { el.setSelectionRange(f0.s, f0.e); } catch (x) { /* type without selection */ }
}

// ---------------------------------------------------------------------------------------------
// Set-up and login (cover layout)

function sampul(isiForm) {
  const gbr = TAMPIL.adaFoto ? fotoURL() : 'kost.svg';
  return `<div class="sampul"><div class="sampul-gbr"><img src="${gbr}" alt="">` +
    `<div class="sampul-teks"><h2>Kelola kost jadi tenang</h2><p>Tagihan terbit otomatis, kuitansi langsung jadi, tunggakan dan kamar kosong selalu terpantau.</p></div></div>` +
    `<div class="sampul-form"><div class="sampul-kotak">${isiForm}` +
    `<p class="sampul-kaki">${diHP() ? 'Data disimpan di HP ini' : 'Data disimpan di komputer pengelola ini'}</p></div></div></div>`;
}

function halLogin(st) {
  S = null;
  const logo = TAMPIL.adaLogo ? `<img class="sampul-logo" src="${logoURL()}" alt="">` : `<span class="sampul-ikon">${ic('rumah')}</span>`;
  $('app').innerHTML = sampul(
    `<form id="f-login" class="form-sampul" novalidate>${logo}<h1>${esc(st.kost || 'Lorvika')}</h1>` +
    `<p class="sub">Lorvika · silakan masuk dengan akun Anda</p>` +
    field('Nama pengguna', 'l-user', '', { attr: 'autocomplete="username" autocapitalize="none" spellcheck="false"' }) +
    field('Kata sandi', 'l-pass', '', { type: 'password', attr: 'autocomplete="current-password"' }) +
    `<button type="submit" class="btn utama besar">Masuk</button></form>`);
  $('f-login').addEventListener('submit', async e => {
    e.preventDefault();
    const b = e.target.querySelector('button[type=submit]');
    b.disabled = true;
    try {
      await api('login', { username: $('l-user').value, password: $('l-pass').value });
      page = 'dashboard';
      await boot();
    } catch (err) {
      toast(err.message, true);
      b.disabled = false;
    }
  });
  if (matchMedia('(pointer: fine)').matches) $('l-user').focus();
}

function halSetup() {
  S = null;
  $('app').innerHTML = sampul(
    `<form id="f-setup" class="form-sampul" novalidate><span class="sampul-ikon">${ic('rumah')}</span><h1>Selamat datang</h1>` +
    `<p class="sub">Siapkan aplikasi untuk kost Anda. Data hanya disimpan di komputer ini.</p>` +
    field('Nama kost', 's-kost', '', { attr: 'autocomplete="organization"' }) +
    `<h3 class="sampul-bagian">Akun admin (pemilik / pengelola)</h3>` +
    field('Nama lengkap', 's-nama', '', { attr: 'autocomplete="name"' }) +
    field('Nama pengguna', 's-user', 'admin', { attr: 'autocomplete="username" autocapitalize="none" spellcheck="false"' }) +
    field('Kata sandi (min. 6 karakter)', 's-pass', '', { type: 'password', attr: 'autocomplete="new-password"' }) +
    `<button type="submit" class="btn utama besar">Mulai</button></form>`);
  $('f-setup').addEventListener('submit', async e => {
    e.preventDefault();
    const b = e.target.querySelector('button[type=submit]');
    b.disabled = true;
    try {
      await api('setup', { kost: $('s-kost').value, nama: $('s-nama').value, username: $('s-user').value, password: $('s-pass').value });
      page = 'pengaturan';
      await boot();
    } catch (err) {
      toast(err.message, true);
      b.disabled = false;
    }
  });
  if (matchMedia('(pointer: fine)').matches) $('s-kost').focus();
}

// ---------------------------------------------------------------------------------------------
// Shell actions

Object.assign(ACT, {
  tutup: () => tutup(),
  cetak: () => cetak(),
  menu: () => bukaMenu(!document.body.classList.contains('menu-buka')),
  'menu-tutup': () => bukaMenu(false),
  tab: (_, el) => { ui.tab[el.dataset.k] = el.dataset.v; ui.n = {}; render(); },
  lebih: (_, el) => { ui.n[el.dataset.k] = (ui.n[el.dataset.k] || LANGKAH) + LANGKAH; render(); },
  keluar: async () => {
    try { await api('logout', {}); } catch (e) { /* the session is dropped locally anyway */ }
    S = null;
    page = 'dashboard';
    ui = { f: {}, n: {}, tab: {}, bayar: null, gbr: {}, kotor: false, run: null, waKeys: null, waPid: 0 };
    await boot();
  },
  sandi: () => modal('Ganti kata sandi',
    `<div class="grid1">${field('Kata sandi lama', 'pw-lama', '', { type: 'password', attr: 'autocomplete="current-password"' })}` +
    `${field('Kata sandi baru (min. 6)', 'pw-baru', '', { type: 'password', attr: 'autocomplete="new-password"' })}</div>`,
    '<button type="button" class="btn utama" data-act="sandi-simpan">Simpan</button>'),
  'sandi-simpan': async () => {
    await api('password', { lama: $('pw-lama').value, baru: $('pw-baru').value });
    tutup();
    toast('Kata sandi diganti');
  },
});

// Printing shows only the print area: the document of the open dialog, else the page's own.
function cetak(html) {
  if (html === undefined) {
    const dok = document.querySelector('#dlg[open] .dok') || document.querySelector('#main .dok');
    html = dok ? dok.outerHTML : '';
  }
  $('print').innerHTML = html;
  window.print();
}

// ---------------------------------------------------------------------------------------------
// Placeholder pages of modules that are not built yet, and the start page

function segera(judul) {
  return () => kepala(judul) + `<div class="card">${kosong('dokumen', 'Halaman ini sedang disiapkan.')}</div>`;
}

function vDashboard() {
  const jam = new Date().getHours();
  const salam = jam < 11 ? 'Selamat pagi' : jam < 15 ? 'Selamat siang' : jam < 18 ? 'Selamat sore' : 'Selamat malam';
  return `<section class="banner"><div><p class="banner-salam">${salam}, ${esc(S.user.nama)}</p>` +
    `<h1>${esc(S.settings.nama)}</h1><p class="banner-sub">${esc(tglPanjang(kini()))}</p></div>` +
    `<button type="button" class="btn terang" data-go="bayar">${ic('dompet')}Terima pembayaran</button></section>` +
    `<div class="pintasan">` +
    [['bayar', 'dompet', 'Terima Pembayaran'], ['tagihan', 'lonceng', 'Tagihan & Tunggakan'],
      ['pengingat', 'kalender', 'Pengingat Jatuh Tempo'], ['riwayat', 'kuitansi', 'Riwayat Kuitansi']]
      .map(([k, i, t]) => `<button type="button" class="pintas" data-go="${k}">${ic(i)}<span>${esc(t)}</span></button>`).join('') +
    `</div>`;
}

Object.assign(VIEWS, {
  dashboard: { view: vDashboard },
  kamar: { view: segera('Kamar') },
  penghuni: { view: segera('Penghuni') },
  laporan: { view: segera('Laporan') },
  kas: { view: segera('Kas & Pengeluaran') },
  meter: { view: segera('Meteran Listrik/Air') },
  booking: { view: segera('Booking') },
  keluhan: { view: segera('Keluhan & Perbaikan') },
});

// ---------------------------------------------------------------------------------------------
// Settings page (administrators)

const INGAT_PILIHAN = [1, 2, 3, 5, 7, 14];
const MODE_DENDA = [['', 'Tidak ada denda'], ['flat', 'Sekali, jumlah tetap'], ['harian', 'Per hari keterlambatan']];

function barisTipe(t) {
  return `<tr data-id="${t.id || 0}"><td><input class="t-nama" aria-label="Nama tipe" value="${esc(t.nama)}" placeholder="mis. Standar"></td>` +
    `<td><input class="uang t-tarif num-kanan" aria-label="Sewa per bulan" inputmode="numeric" value="${t.tarif ? kelompok(t.tarif) : ''}"></td>` +
    `<td><input class="uang t-deposit num-kanan" aria-label="Deposit" inputmode="numeric" value="${t.deposit ? kelompok(t.deposit) : ''}"></td>` +
    `<td><input class="t-fasilitas" aria-label="Fasilitas" value="${esc(t.fasilitas)}" placeholder="mis. kasur, lemari, KM dalam"></td>` +
    `<td><button type="button" class="btn kecil hapus" data-act="del-row">hapus</button></td></tr>`;
}

function barisBiaya(b) {
  const id = idBaru();
  return `<tr data-id="${b.id || 0}"><td><input class="b-nama" aria-label="Nama biaya" value="${esc(b.nama)}" placeholder="mis. Wifi, Laundry"></td>` +
    `<td><input class="uang b-tarif num-kanan" aria-label="Jumlah" inputmode="numeric" value="${b.tarif ? kelompok(b.tarif) : ''}"></td>` +
    `<td><label class="cek" for="${id}"><input type="checkbox" class="b-bulanan" id="${id}"${b.bulanan ? ' checked' : ''}><span>Bulanan</span></label></td>` +
    `<td><button type="button" class="btn kecil hapus" data-act="del-row">hapus</button></td></tr>`;
}

function slotGambar(k, judul, ada, url) {
  const siap = ui.gbr[k];
  let prev;
  if (siap === '-') prev = '<span class="prev-teks">Akan dihapus saat disimpan</span>';
  else if (siap) prev = `<img src="${esc(siap)}" alt="">`;
  else if (ada) prev = `<img src="${url}" alt="">`;
  else prev = `<span class="prev-teks">${ic(k === 'logo' ? 'rumah' : 'dokumen')}</span>`;
  return `<div class="slot-gbr"><div class="slot-judul">${esc(judul)}</div><div class="prev ${k}" id="prev-${k}">${prev}</div>` +
    `<div class="slot-aksi"><button type="button" class="btn kecil" data-act="pilih-gbr" data-k="${k}">Pilih gambar</button>` +
    `<button type="button" class="btn kecil hapus" data-act="hapus-gbr" data-k="${k}">hapus</button></div></div>`;
}

function vPengaturan() {
  const s = S.settings, d = s.denda || {};
  const ingatH = s.ingatH || 3;
  const ingatOps = INGAT_PILIHAN.includes(ingatH) ? INGAT_PILIHAN : [...INGAT_PILIHAN, ingatH].sort((a, b) => a - b);
  const users = S.users.map(u => `<tr><td>${esc(u.nama)}</td><td>${esc(u.username)}</td><td>${esc(u.role)}</td>` +
    `<td>${u.aktif ? tag('aktif', 'hijau') : tag('nonaktif', 'abu')}</td>` +
    `<td><button type="button" class="btn kecil" data-act="user-form" data-id="${u.id}">Ubah</button></td></tr>`).join('');
  const audit = S.audit.slice(-200).reverse().map(a => `<tr><td class="nowrap">${esc(a.waktu)}</td><td>${esc(a.oleh)}</td><td>${esc(a.aksi)}</td></tr>`).join('');
  return kepala('Pengaturan', 'Hanya admin yang bisa membuka halaman ini.') +
    `<div class="form-hal">` +
    `<section class="card"><h2>Profil kost</h2><div class="grid2">` +
    field('Nama kost', 'set-nama', s.nama) + field('Nama pemilik / pengelola', 'set-pemilik', s.pemilik) +
    field('Alamat', 'set-alamat', s.alamat, { penuh: true }) + field('Kota', 'set-kota', s.kota) +
    field('Telepon / WA pengelola', 'set-telp', s.telp, { type: 'tel' }) +
    field('Info rekening / cara bayar (untuk pesan WA & tagihan)', 'set-rekening', s.rekening, { type: 'textarea', rows: 2, penuh: true }) +
    `</div></section>` +
    `<section class="card"><h2>Tipe kamar &amp; tarif</h2><div class="scroll"><table class="tabel-edit" id="tb-tipe"><thead><tr><th>Nama tipe</th><th class="kanan">Sewa / bulan</th><th class="kanan">Deposit</th><th>Fasilitas</th><th></th></tr></thead>` +
    `<tbody>${S.tipe.map(barisTipe).join('')}</tbody></table></div>` +
    `<div class="baris-aksi"><button type="button" class="btn" data-act="add-tipe">+ Tipe kamar</button></div>` +
    `<p class="hint">Sewa dan deposit di sini adalah nilai awal saat check-in; tiap penghuni bisa punya sewa sendiri.</p></section>` +
    `<section class="card"><h2>Biaya tambahan</h2><div class="scroll"><table class="tabel-edit" id="tb-biaya"><thead><tr><th>Nama biaya</th><th class="kanan">Jumlah</th><th>Bulanan</th><th></th></tr></thead>` +
    `<tbody>${S.biaya.map(barisBiaya).join('')}</tbody></table></div>` +
    `<div class="baris-aksi"><button type="button" class="btn" data-act="add-biaya">+ Biaya</button></div>` +
    `<p class="hint">Biaya bulanan ikut ditagihkan bersama sewa penghuni yang memakainya; biaya lain menjadi pilihan cepat saat membuat tagihan tambahan.</p></section>` +
    `<section class="card"><h2>Tagihan &amp; denda</h2><div class="grid2">` +
    field('Tagihan sewa terbit (hari sebelum jatuh tempo)', 'set-terbit', s.terbitH ?? 5, { type: 'number', attr: 'min="0" max="30" inputmode="numeric"' }) +
    pilih('Pengingat WA dikirim', 'set-ingat', ingatOps.map(n => [n, 'H-' + n]), ingatH) +
    pilih('Denda keterlambatan', 'set-dmode', MODE_DENDA, d.mode || '') +
    field('Besar denda (Rp)', 'set-dnilai', d.nilai, { uang: true }) +
    field('Masa tenggang (hari)', 'set-dtenggang', d.tenggang ?? 3, { type: 'number', attr: 'min="0" inputmode="numeric"' }) +
    field('Batas denda per tagihan (Rp, kosongkan bila tanpa batas)', 'set-dmaks', d.maks, { uang: true }) +
    `</div></section>` +
    `<section class="card"><h2>Tata tertib (dicetak di surat perjanjian)</h2>` +
    field('Satu aturan per baris', 'set-aturan', s.aturan, { type: 'textarea', rows: 6, penuh: true }) + `</section>` +
    `<section class="card"><h2>Tampilan</h2><div class="gbr-grid">` +
    slotGambar('logo', 'Logo', TAMPIL.adaLogo, logoURL()) + slotGambar('foto', 'Foto kost (latar halaman masuk)', TAMPIL.adaFoto, fotoURL()) +
    `</div><fieldset class="tema-pil"><legend>Warna tema</legend>` +
    TEMA.map(([k, label, u, a]) => `<label class="tema-opsi"><input type="radio" name="tema" value="${k}"${(s.tema || 'biru') === k ? ' checked' : ''}>` +
      `<span class="tema-contoh" style="--c1:${u};--c2:${a}"></span><span>${esc(label)}</span></label>`).join('') +
    `</fieldset></section>` +
    (diHP() && HOOK.kartuNotif ? HOOK.kartuNotif() : '') +
    `<div class="bar-simpan"><button type="button" class="btn utama besar" data-act="set-simpan">Simpan pengaturan</button></div>` +
    `</div>` +
    `<section class="card"><div class="card-kepala"><h2>Pengguna</h2><button type="button" class="btn" data-act="user-form" data-id="0">+ Pengguna</button></div>` +
    `<div class="scroll"><table><thead><tr><th>Nama</th><th>Nama pengguna</th><th>Peran</th><th>Status</th><th></th></tr></thead><tbody>${users}</tbody></table></div>` +
    `<p class="hint">Petugas (penjaga kost) bisa check-in, menerima pembayaran, dan mencatat. Pembatalan kuitansi/tagihan, pengaturan, dan hapus data hanya admin.</p></section>` +
    `<section class="card"><h2>Akses dari komputer / HP lain</h2><div id="alamat-lan"><p class="hint">…</p></div></section>` +
    (HOOK.kartuDrive ? HOOK.kartuDrive() : '') +
    `<section class="card"><h2>Backup data</h2><p>Aplikasi menyimpan salinan otomatis di folder <b>data/backups</b>. ` +
    `Untuk salinan di luar komputer, aktifkan Cadangan Google Drive di atas, atau unduh backup rutin ke flashdisk.</p>` +
    `<div class="baris-aksi"><a class="btn" href="/api/backup" download>${ic('unduh')}Unduh backup sekarang</a>` +
    `<button type="button" class="btn" data-act="pulih">Pulihkan dari file backup</button></div></section>` +
    `<section class="card"><h2>Catatan aktivitas (200 terakhir)</h2><div class="scroll tinggi-terbatas"><table class="rapat"><thead><tr><th>Waktu</th><th>Pengguna</th><th>Aktivitas</th></tr></thead>` +
    `<tbody>${audit || '<tr><td colspan="3" class="muted">Belum ada aktivitas.</td></tr>'}</tbody></table></div></section>`;
}

async function muatAlamat() {
  let list;
  try { list = await api('alamat'); } catch (e) { list = []; }
  const el = $('alamat-lan');
  if (!el) return;
  el.innerHTML = list && list.length
    ? '<p>Penjaga kost cukup membuka alamat ini di browser HP / komputer (harus terhubung ke Wi-Fi yang sama):</p>' +
      `<div class="alamat">${list.map(a => `<code>${esc(a)}</code>`).join('')}</div>`
    : '<p>Komputer ini belum terhubung ke jaringan.</p>';
}

VIEWS.pengaturan = { view: vPengaturan, setelah: muatAlamat };

function nilai(id) { const el = $(id); return el ? el.value : ''; }
function angka(id, def) { const n = parseInt(nilai(id), 10); return isNaN(n) ? def : n; }

// Scales a picture down so its longer side is at most maks pixels; never up.
function ukuranSkala(w, h, maks) {
  const k = Math.min(1, maks / Math.max(w, h));
  return [Math.max(1, Math.round(w * k)), Math.max(1, Math.round(h * k))];
}

function bacaGambar(file) {
  return new Promise((ok, gagal) => {
    const u = URL.createObjectURL(file);
    const img = new Image();
    img.onload = () => { URL.revokeObjectURL(u); img.width > 0 && img.height > 0 ? ok(img) : gagal(new Error('kosong')); };
    img.onerror = () => { URL.revokeObjectURL(u); gagal(new Error('rusak')); };
    img.src = u;
  });
}

// Logo as PNG up to 320 px, photo as JPEG (quality 0.82) up to 1400 px, as data URLs.
async function siapkanGambar(file, k) {
  let img;
  try { img = await bacaGambar(file); } catch (e) { throw new Error('File gambar tidak bisa dibaca'); }
  const [w, h] = ukuranSkala(img.width, img.height, k === 'logo' ? 320 : 1400);
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  const g = c.getContext('2d');
  if (k !== 'logo') { g.fillStyle = '#fff'; g.fillRect(0, 0, w, h); }
  g.drawImage(img, 0, 0, w, h);
  const url = k === 'logo' ? c.toDataURL('image/png') : c.toDataURL('image/jpeg', 0.82);
  if (url.length > 1300000) throw new Error('Gambar masih terlalu besar, pilih yang lain');
  return url;
}

function pilihFile(accept, fn) {
  const inp = document.createElement('input');
  inp.type = 'file';
  inp.accept = accept;
  inp.addEventListener('change', async () => {
    const file = inp.files && inp.files[0];
    if (!file) return;
    try { await fn(file); } catch (e) { toast(e.message, true); }
  });
  inp.click();
}

Object.assign(ACT, {
  'add-tipe': () => { document.querySelector('#tb-tipe tbody').insertAdjacentHTML('beforeend', barisTipe({})); siapBarisBaru('#tb-tipe'); },
  'add-biaya': () => { document.querySelector('#tb-biaya tbody').insertAdjacentHTML('beforeend', barisBiaya({})); siapBarisBaru('#tb-biaya'); },
  'del-row': (_, el) => { const tr = el.closest('tr, .baris-tg'); if (tr) tr.remove(); ui.kotor = true; },
  'pilih-gbr': (_, el) => {
    const k = el.dataset.k;
    pilihFile('image/png,image/jpeg,image/webp', async file => {
      const url = await siapkanGambar(file, k);
      ui.gbr[k] = url;
      ui.kotor = true;
      const p = $('prev-' + k);
      if (p) p.innerHTML = `<img src="${esc(url)}" alt="">`;
      toast('Gambar siap. Klik "Simpan pengaturan" untuk menerapkan.');
    });
  },
  'hapus-gbr': (_, el) => {
    const k = el.dataset.k;
    ui.gbr[k] = '-';
    ui.kotor = true;
    const p = $('prev-' + k);
    if (p) p.innerHTML = '<span class="prev-teks">Akan dihapus saat disimpan</span>';
  },
  'set-simpan': async () => {
    if (!$('set-nama')) return;
    const tipeBaru = [...document.querySelectorAll('#tb-tipe tbody tr')].map(tr => ({
      id: Number(tr.dataset.id) || 0,
      nama: tr.querySelector('.t-nama').value.trim(),
      tarif: num(tr.querySelector('.t-tarif').value),
      deposit: num(tr.querySelector('.t-deposit').value),
      fasilitas: tr.querySelector('.t-fasilitas').value.trim(),
    }));
    const biayaBaru = [...document.querySelectorAll('#tb-biaya tbody tr')].map(tr => ({
      id: Number(tr.dataset.id) || 0,
      nama: tr.querySelector('.b-nama').value.trim(),
      tarif: num(tr.querySelector('.b-tarif').value),
      bulanan: tr.querySelector('.b-bulanan').checked,
    }));
    const tema = document.querySelector('input[name="tema"]:checked');
    const st = {
      nama: nilai('set-nama'), pemilik: nilai('set-pemilik'), alamat: nilai('set-alamat'), kota: nilai('set-kota'),
      telp: nilai('set-telp'), rekening: nilai('set-rekening'), aturan: nilai('set-aturan'),
      terbitH: angka('set-terbit', 0), ingatH: angka('set-ingat', 3),
      denda: { mode: nilai('set-dmode'), nilai: num(nilai('set-dnilai')), tenggang: angka('set-dtenggang', 0), maks: num(nilai('set-dmaks')) },
      tema: tema ? tema.value : 'biru', logo: ui.gbr.logo || '', foto: ui.gbr.foto || '',
    };
    for (const fn of HOOK.isianSettings) fn(st);
    await api('settings', { settings: st, tipe: tipeBaru, biaya: biayaBaru });
    if (diHP()) try { LorvikaAndroid.aturNotif(); } catch (e) { /* the app reschedules on its next start */ }
    ui.gbr = {};
    await segarkan();
    toast('Pengaturan disimpan');
  },
  'user-form': id => {
    const u = id ? S.users.find(x => x.id === id) : null;
    const baru = !u;
    modal(baru ? 'Tambah pengguna' : 'Ubah pengguna',
      `<div class="grid1" data-uid="${u ? u.id : 0}">` +
      field('Nama lengkap', 'u-nama', u ? u.nama : '', { attr: 'autocomplete="off"' }) +
      field('Nama pengguna', 'u-user', u ? u.username : '', { attr: 'autocomplete="off" autocapitalize="none" spellcheck="false"' }) +
      field(baru ? 'Kata sandi (min. 6)' : 'Kata sandi baru (kosongkan jika tidak diganti)', 'u-pass', '', { type: 'password', attr: 'autocomplete="new-password"' }) +
      pilih('Peran', 'u-role', [['petugas', 'Petugas / penjaga kost'], ['admin', 'Admin (semua akses)']], u ? u.role : 'petugas') +
      centang('Akun aktif', 'u-aktif', u ? u.aktif : true) + '</div>',
      `<button type="button" class="btn utama" data-act="user-simpan" data-id="${u ? u.id : 0}">Simpan</button>`);
  },
  'user-simpan': async id => {
    await api('user', { id: id || 0, nama: nilai('u-nama'), username: nilai('u-user'), password: nilai('u-pass'), role: nilai('u-role'), aktif: $('u-aktif').checked });
    tutup();
    await segarkan();
    toast('Pengguna disimpan');
  },
  pulih: () => pilihFile('.json,application/json', async file => {
    let data;
    try { data = JSON.parse(await file.text()); } catch (e) { throw new Error('File backup tidak valid'); }
    if (!confirm('Semua data sekarang akan DIGANTI dengan isi file backup ini. Lanjutkan?')) return;
    await api('restore', data);
    toast('Data dipulihkan');
    S = null;
    await boot();
  }),
});

function siapBarisBaru(sel) {
  ui.kotor = true;
  const t = document.querySelector(sel);
  tabelResponsif(t.parentElement.parentElement);
  const rows = t.tBodies[0].rows;
  const inp = rows[rows.length - 1].querySelector('input');
  if (inp) inp.focus();
}

// ---------------------------------------------------------------------------------------------
// Amounts in words, letterhead, receipts

function kopHTML() {
  const s = S.settings;
  const baris = [s.alamat, s.kota, s.telp ? 'Telp/WA ' + s.telp : ''].filter(x => x && String(x).trim()).map(esc).join(' · ');
  return `<div class="kop">${TAMPIL.adaLogo ? `<img src="${logoURL()}" alt="">` : ''}<div><div class="kop-nama">${esc(s.nama)}</div>` +
    (baris ? `<div class="kop-alamat">${baris}</div>` : '') + '</div></div>';
}

function barisDok(label, isi) { return `<tr><th>${esc(label)}</th><td>${isi}</td></tr>`; }

function kuitansiHTML(p) {
  const ph = penghuni(p.penghuniId);
  const s = S.settings;
  const items = (p.items || []).map(it => `<tr><td>${esc(labelItem(it))}</td><td class="kanan">${rp(it.jumlah)}</td></tr>`).join('');
  const metode = ['Metode: ' + esc(p.metode), p.catatan ? esc(p.catatan) : ''].filter(Boolean).join(' · ') + ' · Petugas: ' + esc(p.userNama || '-');
  const b = p.batal;
  return kopHTML() +
    `<div class="dok-judul"><h3>KUITANSI PEMBAYARAN</h3>${b ? '<span class="stempel">DIBATALKAN</span>' : ''}</div>` +
    `<table class="dok-info">${barisDok('No. kuitansi', esc(p.no))}${barisDok('Tanggal', esc(tglPanjang(p.tgl)))}` +
    `${barisDok('Telah terima dari', esc(ph ? ph.nama : '-'))}${barisDok('Kamar', esc(kamarBayar(p)))}</table>` +
    `<table class="dok-rinci"><tbody>${items}</tbody><tfoot><tr><th>Total</th><th class="kanan">${rp(p.total)}</th></tr></tfoot></table>` +
    `<p class="terbilang"><span>Terbilang:</span> <i>${esc(terbilang(p.total))}</i></p>` +
    `<p class="dok-ket">${metode}</p>` +
    (b ? `<p class="dok-batal">Dibatalkan oleh ${esc(b.oleh)} (${esc(b.waktu)}): ${esc(b.alasan)}</p>` : '') +
    `<div class="ttd"><div></div><div><p>${esc(s.kota ? s.kota + ', ' : '')}${esc(tglPanjang(p.tgl))}</p><p>Penerima,</p><p class="ttd-nama">${esc(p.userNama || s.pemilik || '')}</p></div></div>`;
}

function waLink(hp, teks) { return 'https://wa.me/' + waNum(hp) + '?text=' + encodeURIComponent(teks); }

function pesanBuktiBayar(p) {
  return ['Terima kasih, pembayaran Anda telah kami terima.', 'No: ' + p.no, 'Tanggal: ' + tgl(p.tgl),
    'Kamar: ' + kamarBayar(p), ...(p.items || []).map(it => '- ' + labelItem(it) + ': ' + rp(it.jumlah)),
    'Total: ' + rp(p.total), S.settings.nama].join('\n');
}

function tampilKuitansi(id) {
  const p = S.payments.find(x => x.id === id);
  if (!p) throw new Error('Kuitansi tidak ditemukan');
  const ph = penghuni(p.penghuniId);
  const wa = !p.batal && ph && waNum(ph.wa)
    ? `<a class="btn wa" href="${esc(waLink(ph.wa, pesanBuktiBayar(p)))}" target="_blank" rel="noopener">${ic('wa')}Kirim bukti via WA</a>` : '';
  modal('Kuitansi ' + p.no, `<div class="dok">${kuitansiHTML(p)}</div>`,
    `<button type="button" class="btn utama" data-act="cetak">Cetak</button>${wa}`, true);
}

// ---------------------------------------------------------------------------------------------
// Terima Pembayaran

function cariBayar(q) {
  q = String(q || '').trim().toLowerCase();
  return S.penghuni
    .filter(p => (p.status === 'aktif' || ring(p.id).total > 0) &&
      (!q || [p.nama, namaKamar(p.kamarId), p.wa].some(x => String(x || '').toLowerCase().includes(q))))
    .sort((a, b) => ring(b.id).telat - ring(a.id).telat)
    .slice(0, 30);
}

function inisial(nama) { return esc(String(nama || '?').trim().charAt(0).toUpperCase() || '?'); }

function vBayarCari() {
  const q = nilaiUI('bayar.q', '');
  const hasil = cariBayar(q).map(p => {
    const r = ring(p.id);
    const t = r.telat > 0 ? tag('telat ' + rp(r.telat), 'merah') : r.total > 0 ? tag(rp(r.total), 'kuning') : tag('lunas', 'hijau');
    return `<button type="button" class="hasil-item" data-act="bayar-pilih" data-id="${p.id}"><span class="avatar">${inisial(p.nama)}</span>` +
      `<span class="hi-teks"><b>${esc(p.nama)}</b><small>Kamar ${esc(namaKamar(p.kamarId))}${p.status !== 'aktif' ? ' · sudah keluar' : ''}</small></span>${t}</button>`;
  }).join('');
  return kepala('Terima Pembayaran') +
    `<section class="card cari-card"><label class="fld cari" for="bayar-q"><span class="fld-label">Cari penghuni</span>` +
    `<span class="input-ikon">${ic('cari')}<input id="bayar-q" type="search" data-ui="bayar.q" value="${esc(q)}" autocomplete="off" placeholder="Nama, kamar, atau nomor WA"></span></label>` +
    `<p class="hint">Ketik nama penghuni atau nomor kamar.</p>` +
    `<div class="hasil">${hasil || kosong('orang', S.penghuni.length ? 'Tidak ada penghuni yang cocok.' : 'Belum ada penghuni.')}</div></section>`;
}

// The lines offered for payment: principal and fee of every open bill, in due-date order.
function barisTerbuka(pid) {
  const batas = tambahHari(kini(), Number(S.settings.terbitH) || 0);
  const out = [];
  for (const b of ring(pid).buka) {
    const pokok = b.total - (b.dibayar || 0), den = (b.denda || 0) - (b.dendaDibayar || 0);
    const cek = b.jatuhTempo <= batas;
    if (pokok > 0) out.push({ b, denda: false, sisa: pokok, cek });
    if (den > 0) out.push({ b, denda: true, sisa: den, cek });
  }
  return out;
}

function vBayarForm(p) {
  const r = ring(p.id);
  const baris = barisTerbuka(p.id);
  const info = [
    ['Kamar', esc(namaKamar(p.kamarId)) + (p.status !== 'aktif' ? ' ' + tag('sudah keluar', 'abu') : '')],
    ['Sewa', esc((SIKLUS[p.siklus] || 'Bulanan') + ' · ' + rp(p.tarif) + '/bulan')],
    ['WhatsApp', esc(p.wa || '-')],
    ['Masuk', esc(tgl(p.masuk))],
  ].map(([k, v]) => `<div><span>${k}</span><b>${v}</b></div>`).join('');
  const daftar = baris.map((x, i) => {
    const b = x.b;
    const judul = x.denda ? 'Denda keterlambatan' : labelTagihan(b);
    const ket = x.denda ? labelTagihan(b) + ' · ' + b.no
      : b.no + ' · jatuh tempo ' + tgl(b.jatuhTempo) + (b.dibayar > 0 ? ' · sudah dibayar ' + rp(b.dibayar) : '');
    return `<div class="baris-bayar${x.denda ? ' denda' : ''}" data-tg="${b.id}" data-denda="${x.denda ? 1 : 0}" data-sisa="${x.sisa}">` +
      `<input type="checkbox" id="bb-${i}" class="bb-cek"${x.cek ? ' checked' : ''}>` +
      `<label for="bb-${i}" class="bb-ket"><b>${esc(judul)}</b><small>${esc(ket)}</small>${!x.denda && b.status === 'telat' ? tag('telat', 'merah') : ''}</label>` +
      `<span class="bb-jml"><input class="uang num-kanan" id="bj-${i}" aria-label="Jumlah dibayar: ${esc(judul)}" inputmode="numeric" value="${kelompok(x.sisa)}"></span></div>`;
  }).join('');
  const form = baris.length
    ? `<section class="card"><h2>Yang dibayar</h2><div class="daftar-bayar">${daftar}</div>` +
      `<div class="total-bayar"><span>Total dibayar</span><b id="bayar-total">${rp(0)}</b></div>` +
      `<div class="grid3">${field('Tanggal bayar', 'bayar-tgl', kini(), { type: 'date', attr: `max="${kini()}"` })}` +
      pilih('Metode', 'bayar-metode', METODE, 'Tunai') + field('Catatan (opsional)', 'bayar-catatan', '') + `</div>` +
      `<div class="baris-aksi kanan"><button type="button" class="btn utama besar" data-act="bayar-simpan">Simpan &amp; Cetak Kuitansi</button></div></section>`
    : `<section class="card">${kosong('centang', 'Semua tagihan penghuni ini sudah lunas.')}</section>`;
  return kepala('Terima Pembayaran', '', `<button type="button" class="btn" data-act="bayar-ganti">Ganti penghuni</button>`) +
    `<section class="card penghuni-kepala"><div class="pk-nama"><span class="avatar besar">${inisial(p.nama)}</span><div><h2>${esc(p.nama)}</h2><div class="pk-info">${info}</div></div></div>` +
    `<div class="pk-angka"><div class="angka${r.telat > 0 ? ' buruk' : ''}"><span>Tunggakan (lewat jatuh tempo)</span><b>${rp(r.telat)}</b></div>` +
    `<div class="angka"><span>Semua tagihan terbuka</span><b>${rp(r.total)}</b></div></div></section>` +
    form +
    `<div class="baris-aksi"><button type="button" class="btn" data-act="tg-form" data-id="${p.id}">Tambah tagihan lain (mis. laundry, kunci hilang)</button></div>`;
}

function hitungTotalBayar() {
  let t = 0;
  for (const el of document.querySelectorAll('.baris-bayar')) {
    if (!el.querySelector('.bb-cek').checked) continue;
    const j = num(el.querySelector('.bb-jml input').value);
    if (j > 0) t += j;
  }
  const out = $('bayar-total');
  if (out) out.textContent = rp(t);
}

function barisBayarDiubah(el) {
  const baris = el.closest('.baris-bayar');
  if (el.classList.contains('uang') && num(el.value) > 0) baris.querySelector('.bb-cek').checked = true;
  hitungTotalBayar();
}

VIEWS.bayar = {
  view: () => { const p = ui.bayar && penghuni(ui.bayar); return p ? vBayarForm(p) : vBayarCari(); },
  setelah: hitungTotalBayar,
};

Object.assign(ACT, {
  'bayar-pilih': id => {
    tutup();
    page = 'bayar';
    ui.bayar = id;
    ui.n = {};
    bukaMenu(false);
    render();
    window.scrollTo(0, 0);
  },
  'bayar-ganti': () => { ui.bayar = null; render(); const q = $('bayar-q'); if (q) q.focus(); },
  'bayar-simpan': async () => {
    const p = penghuni(ui.bayar);
    if (!p) return;
    const items = [];
    let melebihi = false;
    for (const el of document.querySelectorAll('.baris-bayar')) {
      if (!el.querySelector('.bb-cek').checked) continue;
      const j = num(el.querySelector('.bb-jml input').value);
      if (j <= 0) continue;
      if (j > Number(el.dataset.sisa)) melebihi = true;
      items.push({ tagihanId: Number(el.dataset.tg), denda: el.dataset.denda === '1', jumlah: j });
    }
    if (!items.length) return toast('Centang dulu yang dibayar', true);
    if (melebihi) return toast('Jumlah melebihi sisa tagihan', true);
    const hasil = await api('payment', { penghuniId: p.id, tgl: nilai('bayar-tgl'), metode: nilai('bayar-metode'), catatan: nilai('bayar-catatan').trim(), items });
    await segarkan();
    toast('Tersimpan: ' + hasil.no);
    tampilKuitansi(hasil.id);
  },
  kw: id => tampilKuitansi(id),
  batal: async id => {
    const p = S.payments.find(x => x.id === id);
    if (!p) return;
    const alasan = prompt(`Batalkan ${p.no} (${rp(p.total)})?\nTulis alasannya:`);
    if (!alasan || !alasan.trim()) return;
    await api('payment/void', { id, alasan: alasan.trim() });
    tutup();
    await segarkan();
    toast('Kuitansi dibatalkan');
  },
});

// ---------------------------------------------------------------------------------------------
// Tagihan & Tunggakan

function subTagihan() {
  const s = S.settings, d = s.denda || {};
  const aturan = d.mode && d.nilai > 0
    ? 'Denda: ' + rp(d.nilai) + (d.mode === 'flat' ? ' sekali' : '/hari') + ' setelah ' + (d.tenggang || 0) + ' hari.'
    : 'Denda keterlambatan tidak dipakai.';
  return 'Tagihan sewa terbit otomatis ' + (Number(s.terbitH) || 0) + ' hari sebelum jatuh tempo. ' + aturan;
}

// Tenants with arrears, and former tenants with anything open, most owed first.
function daftarTunggakan() {
  const q = String(nilaiUI('tg.q1', '')).trim().toLowerCase();
  const hari = kini();
  const out = [];
  for (const p of S.penghuni) {
    const r = ring(p.id), keluar = p.status !== 'aktif';
    const jumlah = keluar ? r.total : r.telat;
    if (!(jumlah > 0)) continue;
    if (q && ![p.nama, namaKamar(p.kamarId)].some(x => String(x || '').toLowerCase().includes(q))) continue;
    const bills = keluar ? r.buka : r.buka.filter(b => b.jatuhTempo < hari);
    out.push({ p, r, keluar, jumlah, bills });
  }
  return out.sort((a, b) => b.jumlah - a.jumlah);
}

function telatSejak(r) { return r.tertua ? tgl(r.tertua) + ' (' + selisih(r.tertua, kini()) + ' hari)' : '-'; }

function vTunggakan() {
  const list = daftarTunggakan();
  const total = list.reduce((s, x) => s + x.jumlah, 0);
  const rows = potong('tg1', list).map(x => `<tr><td><b>${esc(x.p.nama)}</b><small class="blok">${x.keluar ? 'sudah keluar' : esc(x.p.wa || '-')}</small></td>` +
    `<td>${esc(namaKamar(x.p.kamarId))}</td><td class="isi">${x.bills.map(b => `<div>${esc(labelTagihan(b))}</div>`).join('')}</td>` +
    `<td class="nowrap">${esc(telatSejak(x.r))}</td><td class="kanan uangnya merah">${rp(x.jumlah)}</td>` +
    `<td class="aksi-sel"><button type="button" class="btn kecil" data-act="wa" data-id="${x.p.id}">Tagih WA</button>` +
    `<button type="button" class="btn kecil utama" data-act="bayar-pilih" data-id="${x.p.id}">Bayar</button></td></tr>`).join('');
  return `<div class="alat-bar"><label class="fld cari" for="tg-q1"><span class="fld-label">Cari</span><span class="input-ikon">${ic('cari')}` +
    `<input id="tg-q1" type="search" data-ui="tg.q1" value="${esc(nilaiUI('tg.q1', ''))}" placeholder="Nama atau kamar" autocomplete="off"></span></label>` +
    `<div class="ringkas"><span><b>${list.length}</b> penghuni</span><span><b class="merah">${rp(total)}</b> tunggakan</span></div>` +
    `<button type="button" class="btn" data-act="x-tagihan">Unduh Excel</button></div>` +
    (list.length
      ? `<div class="scroll"><table><thead><tr><th>Penghuni</th><th>Kamar</th><th>Tagihan</th><th>Telat sejak</th><th class="kanan">Jumlah</th><th></th></tr></thead><tbody>${rows}</tbody></table></div>${lebih('tg1', list.length)}`
      : kosong('centang', 'Tidak ada tunggakan. Semua penghuni tertib membayar.'));
}

const STATUS_FILTER = [['buka', 'Belum lunas'], ['telat', 'Telat'], ['lunas', 'Lunas'], ['batal', 'Dibatalkan'], ['semua', 'Semua status']];

function daftarTagihan() {
  const st = nilaiUI('tg.status', 'buka'), jenis = nilaiUI('tg.jenis', ''), bulan = nilaiUI('tg.bulan', '');
  const q = String(nilaiUI('tg.q2', '')).trim().toLowerCase();
  const out = [];
  for (let i = S.tagihan.length - 1; i >= 0; i--) {
    const b = S.tagihan[i];
    const batal = b.status === 'batal';
    if (st === 'buka' && (batal || !(b.sisa > 0))) continue;
    if (st === 'telat' && b.status !== 'telat') continue;
    if (st === 'lunas' && b.status !== 'lunas') continue;
    if (st === 'batal' && !batal) continue;
    if (jenis && b.jenis !== jenis) continue;
    if (bulan && String(b.jatuhTempo).slice(0, 7) !== bulan) continue;
    if (q) {
      const p = penghuni(b.penghuniId);
      if (![p && p.nama, namaKamar(b.kamarId), b.no].some(x => String(x || '').toLowerCase().includes(q))) continue;
    }
    out.push(b);
  }
  return out;
}

function vSemuaTagihan() {
  const list = daftarTagihan();
  const rows = potong('tg2', list).map(b => {
    const p = penghuni(b.penghuniId), batal = b.status === 'batal', buka = !batal && b.sisa > 0;
    return `<tr${batal ? ' class="redup"' : ''}><td class="isi">${esc(labelTagihan(b))}<small class="blok">${esc(b.no)}</small>` +
      `${b.denda > 0 ? `<small class="blok merah">+ denda ${rp(b.denda)}</small>` : ''}</td>` +
      `<td>${esc(p ? p.nama : '-')}<small class="blok">Kamar ${esc(namaKamar(b.kamarId))}</small></td>` +
      `<td class="nowrap">${esc(tgl(b.jatuhTempo))}<span class="blok">${tagStatus(b)}</span></td><td class="kanan uangnya">${batal ? `<s>${rp(b.total)}</s>` : rp(b.total)}</td>` +
      `<td class="kanan uangnya">${rp(b.sisa)}</td>` +
      `<td class="aksi-sel"><button type="button" class="btn kecil" data-act="tg-lihat" data-id="${b.id}">Lihat</button>` +
      (buka ? `<button type="button" class="btn kecil utama" data-act="bayar-pilih" data-id="${b.penghuniId}">Bayar</button>` +
        `<button type="button" class="btn kecil" data-act="wa" data-id="${b.penghuniId}">WA</button>` : '') + '</td></tr>';
  }).join('');
  return `<div class="alat-bar filter">` +
    pilih('Status', 'tg-status', STATUS_FILTER, nilaiUI('tg.status', 'buka'), { attr: 'data-ui="tg.status"' }) +
    pilih('Jenis', 'tg-jenis', [['', 'Semua jenis'], ['sewa', 'Sewa'], ['deposit', 'Deposit'], ['meter', 'Listrik/air'], ['lain', 'Lain-lain']], nilaiUI('tg.jenis', ''), { attr: 'data-ui="tg.jenis"' }) +
    field('Bulan jatuh tempo', 'tg-bulan', nilaiUI('tg.bulan', ''), { type: 'month', attr: 'data-ui="tg.bulan"' }) +
    `<label class="fld cari" for="tg-q2"><span class="fld-label">Cari</span><span class="input-ikon">${ic('cari')}` +
    `<input id="tg-q2" type="search" data-ui="tg.q2" value="${esc(nilaiUI('tg.q2', ''))}" placeholder="Penghuni, kamar, no. tagihan" autocomplete="off"></span></label>` +
    `<button type="button" class="btn" data-act="x-tagihan">Unduh Excel</button></div>` +
    (list.length
      ? `<div class="scroll"><table><thead><tr><th>Tagihan · no.</th><th>Penghuni</th><th>Jatuh tempo</th><th class="kanan">Total</th><th class="kanan">Sisa</th><th></th></tr></thead><tbody>${rows}</tbody></table></div>${lebih('tg2', list.length)}`
      : kosong('tagihan', 'Tidak ada tagihan yang cocok.'));
}

VIEWS.tagihan = {
  view: () => {
    const tab = ui.tab.tg || 'tunggakan';
    return kepala('Tagihan & Tunggakan', esc(subTagihan()),
      '<button type="button" class="btn utama dup-header" data-act="tg-form">+ Tagihan tambahan</button>') +
      tabs('tg', [['tunggakan', 'Tunggakan per penghuni'], ['semua', 'Semua tagihan']], tab) +
      `<section class="card">${tab === 'semua' ? vSemuaTagihan() : vTunggakan()}</section>`;
  },
};

function tagihanHTML(b) {
  const p = penghuni(b.penghuniId);
  const s = S.settings;
  const items = (b.items || []).map(i => `<tr><td>${esc(i.nama)}</td><td class="kanan">${rp(i.jumlah)}</td></tr>`).join('');
  const denda = b.denda > 0 ? `<tr><td>Denda keterlambatan</td><td class="kanan">${rp(b.denda)}</td></tr>` : '';
  const v = b.batal;
  return kopHTML() +
    `<div class="dok-judul"><h3>TAGIHAN</h3>${v ? '<span class="stempel">DIBATALKAN</span>' : ''}</div>` +
    `<table class="dok-info">${barisDok('No. tagihan', esc(b.no))}` +
    barisDok('Kepada', esc((p ? p.nama : '-') + ' · Kamar ' + namaKamar(b.kamarId))) +
    barisDok('Jatuh tempo', esc(tglPanjang(b.jatuhTempo)) + ' ' + tagStatus(b)) +
    (b.ket ? barisDok('Keterangan', esc(b.ket)) : '') + `</table>` +
    `<table class="dok-rinci"><tbody>${items}${denda}</tbody><tfoot>` +
    `<tr><th>Total</th><th class="kanan">${rp(b.total + (b.denda || 0))}</th></tr>` +
    `<tr><td>Sudah dibayar</td><td class="kanan">${rp((b.dibayar || 0) + (b.dendaDibayar || 0))}</td></tr>` +
    `<tr class="sisa"><th>Sisa</th><th class="kanan">${rp(b.sisa)}</th></tr></tfoot></table>` +
    (b.sisa > 0 && s.rekening ? `<p class="dok-ket">Pembayaran melalui: ${esc(s.rekening)}</p>` : '') +
    (v ? `<p class="dok-batal">Dibatalkan oleh ${esc(v.oleh)} (${esc(v.waktu)}): ${esc(v.alasan)}</p>` : '');
}

function lihatTagihan(id) {
  const b = tagihan(id);
  if (!b) throw new Error('Tagihan tidak ditemukan');
  const bayar = sah().map(p => ({ p, j: (p.items || []).filter(it => it.tagihanId === id).reduce((s, it) => s + it.jumlah, 0) }))
    .filter(x => x.j > 0);
  const daftar = bayar.length
    ? `<h3 class="sub-judul">Pembayaran</h3><div class="scroll"><table class="rapat"><thead><tr><th>No. kuitansi</th><th>Tanggal</th><th class="kanan">Jumlah</th><th></th></tr></thead><tbody>` +
      bayar.map(x => `<tr><td>${esc(x.p.no)}</td><td>${esc(tgl(x.p.tgl))}</td><td class="kanan">${rp(x.j)}</td>` +
        `<td><button type="button" class="btn kecil" data-act="kw" data-id="${x.p.id}">Kuitansi</button></td></tr>`).join('') + '</tbody></table></div>'
    : '';
  const batal = b.status === 'batal';
  let tombol = '';
  if (adm() && !batal && !(b.dibayar > 0) && !(b.dendaDibayar > 0)) tombol += `<button type="button" class="btn bahaya" data-act="tg-batal" data-id="${b.id}">Batalkan tagihan</button>`;
  if (adm() && (b.denda || 0) > (b.dendaDibayar || 0)) tombol += `<button type="button" class="btn" data-act="tg-denda" data-id="${b.id}">Hapuskan denda</button>`;
  tombol += `<button type="button" class="btn utama" data-act="tg-cetak" data-id="${b.id}">Cetak</button>`;
  modal('Tagihan ' + b.no, `<div class="dok">${tagihanHTML(b)}</div>${daftar}`, tombol, true);
}

// Extra bill form: lines of name and amount, quick picks from the one-off fees.
function barisTg(nama, jumlah) {
  return `<div class="baris-tg"><input class="tgb-nama" aria-label="Rincian" placeholder="mis. Laundry" value="${esc(nama || '')}">` +
    `<input class="uang tgb-jml num-kanan" aria-label="Jumlah (Rp)" inputmode="numeric" placeholder="0" value="${jumlah ? kelompok(jumlah) : ''}">` +
    `<button type="button" class="btn kecil hapus" data-act="del-row">hapus</button></div>`;
}

function formTagihan(pid) {
  const list = aktif().slice().sort((a, b) => a.nama.localeCompare(b.nama, 'id'));
  const sendiri = pid && penghuni(pid);
  if (sendiri && sendiri.status !== 'aktif') list.unshift(sendiri);
  if (!list.length) throw new Error('Belum ada penghuni aktif');
  const cepat = S.biaya.filter(x => !x.bulanan);
  modal('Tagihan tambahan',
    `<div class="grid1">` +
    pilih('Penghuni', 'tg-pid', list.map(p => [p.id, p.nama + ' · ' + namaKamar(p.kamarId)]), sendiri ? sendiri.id : list[0].id) +
    (cepat.length ? `<div class="cepat"><span class="fld-label">Pilihan cepat</span><div class="chip-bar">` +
      cepat.map(x => `<button type="button" class="chip" data-act="tg-cepat" data-id="${x.id}">${esc(x.nama)} · ${rp(x.tarif)}</button>`).join('') + '</div></div>' : '') +
    `<div><span class="fld-label">Rincian</span><div id="tg-baris">${barisTg()}</div>` +
    `<button type="button" class="btn kecil" data-act="tg-add">+ Baris</button></div>` +
    `<div class="grid2">${field('Jatuh tempo', 'tg-jt', kini(), { type: 'date' })}${field('Catatan (opsional)', 'tg-ket', '')}</div></div>`,
    '<button type="button" class="btn utama" data-act="tg-simpan">Simpan tagihan</button>');
}

Object.assign(ACT, {
  'tg-lihat': id => lihatTagihan(id),
  'tg-cetak': id => { const b = tagihan(id); if (b) cetak(`<div class="dok">${tagihanHTML(b)}</div>`); },
  'tg-form': id => formTagihan(id),
  'tg-add': () => $('tg-baris').insertAdjacentHTML('beforeend', barisTg()),
  'tg-cepat': id => {
    const x = biaya(id);
    if (!x) return;
    let kosongan = [...document.querySelectorAll('#tg-baris .baris-tg')].find(r => !r.querySelector('.tgb-nama').value.trim());
    if (!kosongan) {
      $('tg-baris').insertAdjacentHTML('beforeend', barisTg());
      kosongan = $('tg-baris').lastElementChild;
    }
    kosongan.querySelector('.tgb-nama').value = x.nama;
    kosongan.querySelector('.tgb-jml').value = x.tarif ? kelompok(x.tarif) : '';
  },
  'tg-simpan': async () => {
    const items = [...document.querySelectorAll('#tg-baris .baris-tg')]
      .map(r => ({ nama: r.querySelector('.tgb-nama').value.trim(), jumlah: num(r.querySelector('.tgb-jml').value) }))
      .filter(x => x.nama && x.jumlah > 0);
    const b = await api('tagihan', { penghuniId: Number(nilai('tg-pid')), jatuhTempo: nilai('tg-jt'), ket: nilai('tg-ket').trim(), items });
    tutup();
    await segarkan();
    toast('Tagihan ' + b.no + ' dibuat');
  },
  'tg-batal': async id => {
    const alasan = prompt('Alasan membatalkan tagihan ini:');
    if (!alasan || !alasan.trim()) return;
    await api('tagihan/void', { id, alasan: alasan.trim() });
    tutup();
    await segarkan();
    toast('Tagihan dibatalkan');
  },
  'tg-denda': async id => {
    if (!confirm('Hapuskan denda yang belum dibayar pada tagihan ini?')) return;
    await api('tagihan/denda', { id });
    tutup();
    await segarkan();
    toast('Denda dihapuskan');
    lihatTagihan(id);
  },
});

// ---------------------------------------------------------------------------------------------
// Reminders: the list of what falls due, the messages, the page and the sending run

// Open bills and coming rent that is not issued yet, due between today + dari and today + sampai
// days (both included), grouped per tenant in the order of each tenant's first due date.
function daftarIngat(dari, sampai) {
  const hari = kini(), awal = tambahHari(hari, dari), akhir = tambahHari(hari, sampai);
  const items = [];
  for (const b of S.tagihan) {
    if (b.status === 'batal' || !(b.sisa > 0) || !b.jatuhTempo) continue;
    if (b.jatuhTempo < awal || b.jatuhTempo > akhir) continue;
    if (!penghuni(b.penghuniId)) continue;
    items.push({ pid: b.penghuniId, tgl: b.jatuhTempo, label: labelTagihan(b), jumlah: b.sisa, belumTerbit: false, tagihanId: b.id });
  }
  for (const p of S.penghuni) {
    const m = p.tagihMulai;
    if (p.status !== 'aktif' || !m || m < hari || m < awal || m > akhir) continue;
    const siklus = p.siklus > 1 ? p.siklus : 1;
    const fees = (p.biaya || []).map(biaya).filter(x => x && x.bulanan && x.tarif > 0);
    const label = ('Sewa ' + (siklus > 1 ? siklus + ' bulan' : '') + ' mulai ' + tgl(m) +
      (fees.length ? ' (+ ' + fees.map(x => x.nama).join(', ') + ')' : '')).replace(/ {2,}/g, ' ');
    const jumlah = ((p.tarif || 0) + fees.reduce((s, x) => s + x.tarif, 0)) * siklus;
    items.push({ pid: p.id, tgl: m, label, jumlah, belumTerbit: true, tagihanId: 0 });
  }
  items.sort((a, b) => (a.tgl < b.tgl ? -1 : a.tgl > b.tgl ? 1 : 0));
  const grup = new Map();
  for (const it of items) {
    let g = grup.get(it.pid);
    if (!g) {
      g = { p: penghuni(it.pid), items: [], tgl: it.tgl, jumlah: 0, keys: [] };
      grup.set(it.pid, g);
    }
    g.items.push(it);
    g.jumlah += it.jumlah;
    const key = it.pid + '|' + it.tgl;
    if (!g.keys.includes(key)) g.keys.push(key);
  }
  const out = [...grup.values()];
  for (const g of out) {
    const marks = g.keys.map(k => S.ingat[k]);
    g.diingat = marks.every(Boolean);
    g.tglIngat = g.diingat ? marks.slice().sort()[0] : '';
  }
  return out;
}

function grupDekat(n) { return daftarIngat(0, n); }

function tandaTangan() {
  const s = S.settings;
  return (s.pemilik ? s.pemilik + ' - ' : '') + 'Pengelola ' + s.nama;
}

function pesanTagihan(p) {
  const s = S.settings;
  const r = ring(p.id);
  const batas = tambahHari(kini(), 7);
  let bills = r.buka.filter(b => b.jatuhTempo <= batas);
  if (!bills.length) bills = r.buka;
  const baris = ['Halo ' + p.nama + ', kami dari ' + s.nama + '.', '', 'Berikut tagihan kamar ' + namaKamar(p.kamarId) + ' yang belum kami terima:'];
  for (const b of bills) {
    baris.push('- ' + labelTagihan(b) + ': ' + rp(b.sisa) + ' (jatuh tempo ' + tglPanjang(b.jatuhTempo) + (b.status === 'telat' ? ', sudah lewat' : '') + ')');
  }
  baris.push('', 'Total: ' + rp(bills.reduce((x, b) => x + b.sisa, 0)));
  if (s.rekening) baris.push('Pembayaran dapat melalui ' + s.rekening + '.');
  baris.push('', 'Mohon abaikan pesan ini bila sudah membayar. Terima kasih.', tandaTangan());
  return baris.join('\n');
}

function pesanIngat(g) {
  const s = S.settings, p = g.p;
  const satu = g.items.every(it => it.tgl === g.items[0].tgl);
  const kapan = satu ? hariLagi(g.items[0].tgl) + ', ' + tglPanjang(g.items[0].tgl) : 'sebagai berikut';
  const baris = ['Halo ' + p.nama + ', kami dari ' + s.nama + '.', '', 'Mengingatkan, tagihan kamar ' + namaKamar(p.kamarId) + ' akan jatuh tempo ' + kapan + ':'];
  for (const it of g.items) baris.push('- ' + it.label + ': ' + rp(it.jumlah) + (satu ? '' : ' (jatuh tempo ' + tglPanjang(it.tgl) + ')'));
  if (g.items.length > 1) baris.push('Total: ' + rp(g.jumlah));
  if (s.rekening) baris.push('', 'Pembayaran dapat melalui ' + s.rekening + '.');
  baris.push('', 'Abaikan pesan ini bila sudah membayar. Terima kasih.', tandaTangan());
  return baris.join('\n');
}

function aturIngat() {
  const n = Math.max(0, Math.min(90, parseInt(nilaiUI('ing.n', S.settings.ingatH || 3), 10) || 0));
  return { mode: nilaiUI('ing.mode', 'tepat'), n, filter: nilaiUI('ing.filter', 'belum'), q: String(nilaiUI('ing.q', '')).trim().toLowerCase() };
}

// The groups listed on the reminder page under its current settings.
function grupIngatTampil() {
  const a = aturIngat();
  return daftarIngat(a.mode === 'tepat' ? a.n : 0, a.n).filter(g => {
    if (a.filter === 'belum' && g.diingat) return false;
    if (a.filter === 'sudah' && !g.diingat) return false;
    return !a.q || [g.p.nama, namaKamar(g.p.kamarId)].some(x => String(x || '').toLowerCase().includes(a.q));
  });
}

const CEPAT_INGAT = [['tepat', 0, 'Hari ini'], ['tepat', 1, 'Besok'], ['tepat', 3, 'H-3'], ['tepat', 7, 'H-7'],
  ['dalam', 7, '7 hari ke depan'], ['dalam', 30, '30 hari ke depan']];

function vPengingat() {
  const a = aturIngat();
  const list = grupIngatTampil();
  const antre = list.filter(g => !g.diingat && waNum(g.p.wa)).length;
  const tanpaNo = list.filter(g => !waNum(g.p.wa)).length;
  const rows = potong('ing', list).map(g => {
    const p = g.p, ada = !!waNum(p.wa);
    const items = g.items.map(it => `<div>${esc(it.label)}${it.tgl !== g.tgl ? ` <small class="muted">(${esc(tgl(it.tgl))})</small>` : ''}${it.belumTerbit ? ' ' + tag('belum terbit', 'biru') : ''}</div>`).join('');
    return `<tr><td><b>${esc(p.nama)}</b><small class="blok">Kamar ${esc(namaKamar(p.kamarId))}</small><small class="blok${ada ? '' : ' merah'}">${ada ? esc(p.wa) : 'WA belum diisi'}</small></td>` +
      `<td class="isi">${items}</td>` +
      `<td class="nowrap">${esc(tgl(g.tgl))}<small class="blok">${esc(hariLagi(g.tgl))}</small></td>` +
      `<td class="kanan uangnya">${rp(g.jumlah)}</td>` +
      `<td>${g.diingat ? tag('diingatkan ' + tgl(g.tglIngat), 'hijau') : tag('belum diingatkan', 'kuning')}</td>` +
      `<td class="aksi-sel">${ada ? `<button type="button" class="btn kecil${g.diingat ? '' : ' wa'}" data-act="wa" data-id="${p.id}">${g.diingat ? 'Kirim lagi' : 'Kirim WA'}</button>` : ''}` +
      `<button type="button" class="btn kecil" data-act="bayar-pilih" data-id="${p.id}">Bayar</button></td></tr>`;
  }).join('');
  return kepala('Pengingat Jatuh Tempo', 'Kirim pengingat WhatsApp sebelum tagihan jatuh tempo.',
    `<button type="button" class="btn utama" data-act="ingat-run">Kirim pengingat berurutan (${antre})</button>`) +
    `<section class="card"><div class="chip-bar">` +
    CEPAT_INGAT.map(([m, n, t]) => `<button type="button" class="chip${a.mode === m && a.n === n ? ' aktif' : ''}" data-act="ing-cepat" data-v="${m}:${n}">${esc(t)}</button>`).join('') +
    `</div><div class="alat-bar filter">` +
    pilih('Mode', 'ing-mode', [['tepat', 'Jatuh tempo tepat'], ['dalam', 'Jatuh tempo dalam']], a.mode, { attr: 'data-ui="ing.mode"' }) +
    field('Hari ke depan', 'ing-n', a.n, { type: 'number', attr: 'min="0" max="90" inputmode="numeric" data-ui="ing.n"' }) +
    pilih('Tampilkan', 'ing-filter', [['belum', 'Belum diingatkan'], ['sudah', 'Sudah diingatkan'], ['semua', 'Semua']], a.filter, { attr: 'data-ui="ing.filter"' }) +
    `<label class="fld cari" for="ing-q"><span class="fld-label">Cari</span><span class="input-ikon">${ic('cari')}` +
    `<input id="ing-q" type="search" data-ui="ing.q" value="${esc(nilaiUI('ing.q', ''))}" placeholder="Nama atau kamar" autocomplete="off"></span></label></div>` +
    `<div class="ringkas"><span><b>${antre}</b> belum diingatkan</span><span><b>${tanpaNo}</b> tanpa nomor WA</span></div>` +
    (list.length
      ? `<div class="scroll"><table><thead><tr><th>Penghuni</th><th>Tagihan</th><th>Jatuh tempo</th><th class="kanan">Jumlah</th><th>Status</th><th></th></tr></thead><tbody>${rows}</tbody></table></div>${lebih('ing', list.length)}`
      : kosong('kalender', 'Tidak ada tagihan yang jatuh tempo pada pilihan ini.')) +
    `</section>`;
}

VIEWS.pengingat = { view: vPengingat };

function layarIngat() {
  const r = ui.run, g = r.q[r.i];
  modal('Pengingat ' + (r.i + 1) + ' dari ' + r.q.length + ': ' + g.p.nama,
    `<p class="hint">Kamar ${esc(namaKamar(g.p.kamarId))} · WA ${esc(g.p.wa)}</p>` +
    field('Pesan', 'run-teks', pesanIngat(g), { type: 'textarea', rows: 13, penuh: true }),
    '<button type="button" class="btn" data-act="ingat-lewati">Lewati</button>' +
    '<button type="button" class="btn utama wa" data-act="ingat-kirim">Buka WhatsApp &amp; lanjut</button>');
}

function lanjutIngat() {
  const r = ui.run;
  r.i++;
  if (r.i < r.q.length) return layarIngat();
  ui.run = null;
  tutup();
  toast('Selesai: ' + r.kirim + ' pengingat dikirim');
  return segarkan();
}

function bukaWA(hp, teks) { window.open(waLink(hp, teks), '_blank', 'noopener'); }

Object.assign(ACT, {
  'ing-cepat': (_, el) => {
    const [m, n] = el.dataset.v.split(':');
    ui.f['ing.mode'] = m;
    ui.f['ing.n'] = n;
    ui.n = {};
    render();
  },
  'ke-ingat': () => {
    Object.assign(ui.f, { 'ing.mode': 'tepat', 'ing.n': String(S.settings.ingatH || 3), 'ing.filter': 'belum', 'ing.q': '' });
    ke('pengingat');
  },
  'ke-dekat': () => {
    Object.assign(ui.f, { 'ing.mode': 'dalam', 'ing.n': '7', 'ing.filter': 'semua', 'ing.q': '' });
    ke('pengingat');
  },
  'ingat-run': () => {
    const q = grupIngatTampil().filter(g => !g.diingat && waNum(g.p.wa));
    if (!q.length) return toast('Semua penghuni sudah diingatkan');
    ui.run = { q, i: 0, kirim: 0 };
    layarIngat();
  },
  'ingat-lewati': () => { if (ui.run) return lanjutIngat(); },
  'ingat-kirim': async () => {
    const r = ui.run;
    if (!r) return;
    const g = r.q[r.i];
    bukaWA(g.p.wa, nilai('run-teks'));
    r.kirim++;
    try {
      await api('tagihan/ingat', { keys: g.keys, nama: g.p.nama });
    } catch (e) {
      toast(e.message, true);
    }
    for (const k of g.keys) S.ingat[k] = kini();
    return lanjutIngat();
  },
  wa: id => {
    const p = penghuni(id);
    if (!p) return;
    const r = ring(id);
    const g = r.telat > 0 ? null : daftarIngat(0, 60).find(x => x.p.id === id);
    const teks = g ? pesanIngat(g) : pesanTagihan(p);
    const ada = !!waNum(p.wa);
    modal('Pesan WhatsApp · ' + p.nama,
      (ada ? `<p class="hint">Dikirim ke ${esc(p.wa)}</p>` : '<p class="peringatan">Nomor WhatsApp penghuni belum diisi.</p>') +
      field('Pesan', 'wa-teks', teks, { type: 'textarea', rows: 14, penuh: true }),
      '<button type="button" class="btn" data-act="salin">Salin pesan</button>' +
      (ada ? '<button type="button" class="btn utama wa" data-act="wa-buka">Buka WhatsApp</button>' : ''));
    ui.waKeys = g ? g.keys : null;
    ui.waPid = id;
  },
  'wa-buka': async () => {
    const p = penghuni(ui.waPid);
    if (!p) return;
    bukaWA(p.wa, nilai('wa-teks'));
    const keys = ui.waKeys;
    if (!keys) return;
    await api('tagihan/ingat', { keys, nama: p.nama });
    ui.waKeys = null;
    tutup();
    await segarkan();
    toast('Ditandai sudah diingatkan');
  },
  salin: async () => {
    const el = $('wa-teks') || $('run-teks');
    if (!el) return;
    try {
      await navigator.clipboard.writeText(el.value);
    } catch (e) {
      // Plain http on the LAN has no clipboard API; the selection route still works there.
      el.focus();
      el.select();
      document.execCommand('copy');
    }
    toast('Pesan disalin');
  },
});

// ---------------------------------------------------------------------------------------------
// Riwayat Kuitansi

function daftarRiwayat() {
  const awal = nilaiUI('rw.dari', kini().slice(0, 8) + '01'), akhir = nilaiUI('rw.sampai', kini());
  const q = String(nilaiUI('rw.q', '')).trim().toLowerCase();
  return S.payments.filter(p => {
    if (awal && p.tgl < awal) return false;
    if (akhir && p.tgl > akhir) return false;
    if (!q) return true;
    const ph = penghuni(p.penghuniId);
    return [p.no, ph && ph.nama, p.userNama, kamarBayar(p)].some(x => String(x || '').toLowerCase().includes(q));
  }).sort((a, b) => (a.tgl !== b.tgl ? (a.tgl < b.tgl ? 1 : -1) : b.id - a.id));
}

function vRiwayat() {
  const list = daftarRiwayat();
  const jumlahSah = list.filter(p => !p.batal).reduce((s, p) => s + p.total, 0);
  const rows = potong('rw', list).map(p => {
    const ph = penghuni(p.penghuniId);
    const bisaBatal = adm() && !p.batal && !METODE_INTERNAL.includes(p.metode);
    return `<tr${p.batal ? ' class="redup"' : ''}><td class="nowrap">${esc(p.no)}<small class="blok">${esc(tgl(p.tgl))}</small>${p.batal ? `<span class="blok">${tag('batal', 'merah')}</span>` : ''}</td>` +
      `<td><b>${esc(ph ? ph.nama : '-')}</b><small class="blok">Kamar ${esc(kamarBayar(p))}</small></td>` +
      `<td class="isi">${(p.items || []).map(it => `<div>${esc(labelItem(it))}</div>`).join('')}</td>` +
      `<td class="kanan uangnya">${p.batal ? `<s>${rp(p.total)}</s>` : rp(p.total)}</td><td>${esc(p.metode)}<small class="blok">${esc(p.userNama || '-')}</small></td>` +
      `<td class="aksi-sel"><button type="button" class="btn kecil" data-act="kw" data-id="${p.id}">Lihat</button>` +
      (bisaBatal ? `<button type="button" class="btn kecil bahaya" data-act="batal" data-id="${p.id}">Batalkan</button>` : '') + '</td></tr>';
  }).join('');
  return kepala('Riwayat Kuitansi', `${list.length} kuitansi · ${rp(jumlahSah)} sah`,
    '<button type="button" class="btn" data-act="x-riwayat">Unduh Excel</button>') +
    `<section class="card"><div class="alat-bar filter">` +
    field('Dari tanggal', 'rw-dari', nilaiUI('rw.dari', kini().slice(0, 8) + '01'), { type: 'date', attr: 'data-ui="rw.dari"' }) +
    field('Sampai tanggal', 'rw-sampai', nilaiUI('rw.sampai', kini()), { type: 'date', attr: 'data-ui="rw.sampai"' }) +
    `<label class="fld cari" for="rw-q"><span class="fld-label">Cari</span><span class="input-ikon">${ic('cari')}` +
    `<input id="rw-q" type="search" data-ui="rw.q" value="${esc(nilaiUI('rw.q', ''))}" placeholder="No., penghuni, petugas, kamar" autocomplete="off"></span></label></div>` +
    (list.length
      ? `<div class="scroll"><table><thead><tr><th>No · tanggal</th><th>Penghuni</th><th>Untuk</th><th class="kanan">Jumlah</th><th>Metode · petugas</th><th></th></tr></thead><tbody>${rows}</tbody></table></div>${lebih('rw', list.length)}`
      : kosong('kuitansi', 'Belum ada kuitansi pada rentang tanggal ini.')) +
    `</section>`;
}

VIEWS.riwayat = { view: vRiwayat };

// ---------------------------------------------------------------------------------------------
// Excel exports: one sheet named "Data"; dates as DD/MM/YYYY, amounts as numbers.

function unduhExcel(nama, kepalaKol, baris) {
  if (typeof XLSX === 'undefined') throw new Error('Pustaka Excel belum termuat');
  const ws = XLSX.utils.aoa_to_sheet([kepalaKol, ...baris]);
  const wb = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(wb, ws, 'Data');
  XLSX.writeFile(wb, nama + '.xlsx');
}

function barisExcelTunggakan() {
  return daftarTunggakan().map(x => [x.p.nama, namaKamar(x.p.kamarId), x.p.wa || '', x.keluar ? 'sudah keluar' : 'tinggal',
    x.bills.map(labelTagihan).join(', '), x.r.tertua ? tgl(x.r.tertua) : '', x.jumlah]);
}

function barisExcelTagihan() {
  return daftarTagihan().map(b => {
    const p = penghuni(b.penghuniId);
    return [b.no, p ? p.nama : '-', namaKamar(b.kamarId), JENIS_TAGIHAN[b.jenis] || b.jenis, labelTagihan(b), tgl(b.jatuhTempo),
      b.total, b.denda || 0, (b.dibayar || 0) + (b.dendaDibayar || 0), b.sisa || 0, b.status];
  });
}

function barisExcelRiwayat() {
  return daftarRiwayat().map(p => {
    const ph = penghuni(p.penghuniId);
    return [p.no, tgl(p.tgl), ph ? ph.nama : '-', kamarBayar(p), (p.items || []).map(labelItem).join(', '), p.total, p.metode,
      p.userNama || '-', p.batal ? 'BATAL: ' + p.batal.alasan : 'sah', p.catatan || ''];
  });
}

Object.assign(ACT, {
  'x-tagihan': () => {
    if ((ui.tab.tg || 'tunggakan') === 'semua') {
      unduhExcel('tagihan', ['No', 'Penghuni', 'Kamar', 'Jenis', 'Untuk', 'Jatuh tempo', 'Total', 'Denda', 'Dibayar', 'Sisa', 'Status'], barisExcelTagihan());
    } else {
      unduhExcel('tunggakan', ['Nama', 'Kamar', 'WA', 'Status', 'Tagihan telat', 'Telat sejak', 'Tunggakan'], barisExcelTunggakan());
    }
  },
  'x-riwayat': () => unduhExcel('riwayat-kuitansi', ['No', 'Tanggal', 'Penghuni', 'Kamar', 'Untuk', 'Jumlah', 'Metode', 'Petugas', 'Status', 'Catatan'], barisExcelRiwayat()),
});

// ---------------------------------------------------------------------------------------------
// Node unit tests load this file to reach the pure helpers.
if (typeof module === 'object' && module && module.exports) {
  module.exports = {
    terbilang, rp, num, waNum, esc, tgl, tglPanjang, namaBulan, tambahHari, selisih, kelompok, labelTagihan, labelItem,
    tagStatus, pasangState, ring, infoKamar, daftarIngat, grupDekat, pesanTagihan, pesanIngat, pesanBuktiBayar,
    barisTerbuka, cariBayar, daftarTunggakan, ukuranSkala, kuitansiHTML, SIKLUS, METODE_INTERNAL,
  };
}
