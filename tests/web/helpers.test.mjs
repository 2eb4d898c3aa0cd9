// Unit tests of the web client's pure helpers (web/app.js loaded in Node).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const app = require('../../web/app.js');

test('terbilang reads amounts in Indonesian words', () => {
  const kasus = [
    [0, 'Nol rupiah'],
    [11, 'Sebelas rupiah'],
    [12, 'Dua belas rupiah'],
    [21, 'Dua puluh satu rupiah'],
    [100, 'Seratus rupiah'],
    [110, 'Seratus sepuluh rupiah'],
    [1000, 'Seribu rupiah'],
    [1999, 'Seribu sembilan ratus sembilan puluh sembilan rupiah'],
    [115000, 'Seratus lima belas ribu rupiah'],
    [1000000, 'Satu juta rupiah'],
    [1500000, 'Satu juta lima ratus ribu rupiah'],
    [2500000000, 'Dua miliar lima ratus juta rupiah'],
    [999.6, 'Seribu rupiah'],
  ];
  for (const [n, kata] of kasus) assert.equal(app.terbilang(n), kata, String(n));
});

test('rp, num and waNum format and read money and phone numbers', () => {
  assert.equal(app.rp(0), 'Rp0');
  assert.equal(app.rp(999), 'Rp999');
  assert.equal(app.rp(1000), 'Rp1.000');
  assert.equal(app.rp(1500000), 'Rp1.500.000');
  assert.equal(app.rp(1234.5), 'Rp1.235');
  assert.equal(app.rp(-25000), 'Rp-25.000');
  assert.equal(app.num('Rp1.500.000'), 1500000);
  assert.equal(app.num(''), 0);
  assert.equal(app.num('abc'), 0);
  assert.equal(app.waNum('0812-3456 789'), '628123456789');
  assert.equal(app.waNum('+62 812 111'), '62812111');
  assert.equal(app.waNum(''), '');
});

test('esc leaves no markup in user text', () => {
  assert.equal(app.esc('<img src=x onerror=alert(1)>'), '&lt;img src=x onerror=alert(1)&gt;');
  assert.equal(app.esc(`a&b "c" 'd'`), 'a&amp;b &quot;c&quot; &#39;d&#39;');
  assert.equal(app.esc(null), '');
});

test('dates: formats and calendar arithmetic', () => {
  assert.equal(app.tgl('2024-08-05'), '05/08/2024');
  assert.equal(app.tglPanjang('2024-08-05'), '5 Agustus 2024');
  assert.equal(app.namaBulan('2024-06'), 'Juni 2024');
  assert.equal(app.tambahHari('2024-02-28', 1), '2024-02-29');
  assert.equal(app.tambahHari('2024-12-31', 1), '2025-01-01');
  assert.equal(app.tambahHari('2024-03-01', -1), '2024-02-29');
  assert.equal(app.selisih('2024-02-20', '2024-03-01'), 10);
});

test('labelTagihan names each kind of bill', () => {
  const sewa = { jenis: 'sewa', periode: '1 Mei 2024 - 31 Okt 2024',
    items: [{ nama: 'Sewa kamar A1 (1 Mei 2024 - 31 Okt 2024)' }, { nama: 'Wifi (6 bulan)' }, { nama: 'Parkir (6 bulan)' }] };
  assert.equal(app.labelTagihan(sewa), 'Sewa 1 Mei 2024 - 31 Okt 2024 (+ Wifi, Parkir)');
  assert.equal(app.labelTagihan({ ...sewa, items: sewa.items.slice(0, 1) }), 'Sewa 1 Mei 2024 - 31 Okt 2024');
  assert.equal(app.labelTagihan({ jenis: 'deposit', periode: 'Deposit', items: [{ nama: 'x' }] }), 'Deposit kamar');
  assert.equal(app.labelTagihan({ jenis: 'meter', periode: 'Juni 2024', items: [] }), 'Listrik/air Juni 2024');
  assert.equal(app.labelTagihan({ jenis: 'lain', periode: 'Tambahan', items: [{ nama: 'Laundry' }, { nama: 'Kunci' }] }), 'Laundry, Kunci');
});

// A small kost on 2024-05-10: terbitH 5, a monthly Wifi fee, three tenants.
function keadaan(ubah = {}) {
  const st = {
    v: 1, hariIni: '2024-05-10',
    settings: { nama: 'Kost Melati', pemilik: 'Bu Sri', rekening: 'BCA 123', terbitH: 5, ingatH: 3, denda: {} },
    tipe: [], biaya: [{ id: 90, nama: 'Wifi', tarif: 50000, bulanan: true }, { id: 91, nama: 'Laundry', tarif: 30000, bulanan: false }],
    kamar: [{ id: 1, nama: 'A1' }, { id: 2, nama: 'A2' }, { id: 3, nama: 'B1' }],
    penghuni: [
      { id: 10, nama: 'Andi', wa: '0811', kamarId: 1, status: 'aktif', siklus: 1, tarif: 1000000, biaya: [90, 91], tagihMulai: '2024-05-30' },
      { id: 11, nama: 'Budi', wa: '', kamarId: 2, status: 'aktif', siklus: 3, tarif: 800000, biaya: [], tagihMulai: '2024-08-12' },
      { id: 12, nama: 'Citra', wa: '0822', kamarId: 3, status: 'aktif', siklus: 1, tarif: 900000, biaya: [], tagihMulai: '2024-06-12' },
    ],
    tagihan: [
      { id: 100, no: 'TG-2405-0001', penghuniId: 12, kamarId: 3, jenis: 'sewa', periode: '12 Mei 2024 - 11 Jun 2024', jatuhTempo: '2024-05-12', items: [{ nama: 'Sewa', jumlah: 900000 }], total: 900000, dibayar: 0, denda: 0, dendaDibayar: 0, sisa: 900000, status: 'belum' },
      { id: 101, no: 'TG-2405-0002', penghuniId: 10, kamarId: 1, jenis: 'lain', periode: 'Tambahan', jatuhTempo: '2024-05-15', items: [{ nama: 'Laundry', jumlah: 30000 }], total: 30000, dibayar: 0, denda: 0, dendaDibayar: 0, sisa: 30000, status: 'belum' },
      { id: 102, no: 'TG-2405-0003', penghuniId: 12, kamarId: 3, jenis: 'lain', periode: 'Tambahan', jatuhTempo: '2024-05-16', items: [{ nama: 'Kunci hilang', jumlah: 25000 }], total: 25000, dibayar: 0, denda: 0, dendaDibayar: 0, sisa: 25000, status: 'belum' },
      { id: 103, no: 'TG-2404-0009', penghuniId: 11, kamarId: 2, jenis: 'sewa', periode: '12 Feb 2024 - 11 Mei 2024', jatuhTempo: '2024-04-01', items: [{ nama: 'Sewa', jumlah: 2400000 }], total: 2400000, dibayar: 400000, denda: 20000, dendaDibayar: 0, sisa: 2020000, status: 'telat' },
      { id: 104, no: 'TG-2405-0004', penghuniId: 11, kamarId: 2, jenis: 'lain', periode: 'Tambahan', jatuhTempo: '2024-05-11', items: [{ nama: 'Galon', jumlah: 20000 }], total: 20000, dibayar: 0, denda: 0, dendaDibayar: 0, sisa: 20000, status: 'batal', batal: { oleh: 'x', waktu: 'y', alasan: 'z' } },
    ],
    payments: [], users: [], booking: [], ingat: {}, deposit: {}, user: { id: 1, nama: 'Admin', role: 'admin' },
  };
  return Object.assign(st, ubah);
}

test('daftarIngat groups open bills and unissued rent per tenant in due-date order', () => {
  app.pasangState(keadaan());
  const g = app.daftarIngat(0, 30);
  assert.deepEqual(g.map(x => x.p.nama), ['Citra', 'Andi']);
  const [citra, andi] = g;
  assert.equal(citra.tgl, '2024-05-12');
  assert.deepEqual(citra.keys, ['12|2024-05-12', '12|2024-05-16']);
  assert.equal(citra.jumlah, 925000);
  // Andi's next period is not issued yet: priced from the rate plus monthly fees, the one-off
  // Laundry fee left out, and the double space of a one-month cycle closed up.
  const coming = andi.items.find(i => i.belumTerbit);
  assert.equal(coming.label, 'Sewa mulai 30/05/2024 (+ Wifi)');
  assert.equal(coming.jumlah, 1050000);
  assert.deepEqual(andi.keys, ['10|2024-05-15', '10|2024-05-30']);
  // Budi's overdue bill is before the window, his voided bill does not count, his next period
  // (3-month cycle) lies beyond it.
  assert.equal(g.some(x => x.p.id === 11), false);
  const budi = app.daftarIngat(0, 100).find(x => x.p.id === 11);
  assert.equal(budi.items[0].label, 'Sewa 3 bulan mulai 12/08/2024');
  assert.equal(budi.items[0].jumlah, 2400000);
  // An exact window picks the day only.
  assert.deepEqual(app.daftarIngat(2, 2).map(x => x.keys), [['12|2024-05-12']]);
});

test('a group counts as reminded only when every key carries a mark', () => {
  app.pasangState(keadaan({ ingat: { '12|2024-05-12': '2024-05-09' } }));
  let citra = app.daftarIngat(0, 30).find(x => x.p.id === 12);
  assert.equal(citra.diingat, false);
  app.pasangState(keadaan({ ingat: { '12|2024-05-12': '2024-05-09', '12|2024-05-16': '2024-05-08' } }));
  citra = app.daftarIngat(0, 30).find(x => x.p.id === 12);
  assert.equal(citra.diingat, true);
  assert.equal(citra.tglIngat, '2024-05-08');
});

test('a reminder marked before the rent bill is issued still counts after the issue', () => {
  const mark = { '10|2024-05-30': '2024-05-10', '10|2024-05-15': '2024-05-10' };
  app.pasangState(keadaan({ ingat: mark }));
  assert.equal(app.daftarIngat(0, 30).find(x => x.p.id === 10).diingat, true);
  const st = keadaan({ ingat: mark });
  st.penghuni[0].tagihMulai = '2024-06-30';
  st.tagihan.push({ id: 105, no: 'TG-2405-0005', penghuniId: 10, kamarId: 1, jenis: 'sewa', periode: '30 Mei 2024 - 29 Jun 2024',
    jatuhTempo: '2024-05-30', items: [{ nama: 'Sewa', jumlah: 1000000 }, { nama: 'Wifi', jumlah: 50000 }], total: 1050000, dibayar: 0, denda: 0, dendaDibayar: 0, sisa: 1050000, status: 'belum' });
  app.pasangState(st);
  const andi = app.daftarIngat(0, 30).find(x => x.p.id === 10);
  assert.equal(andi.items.every(i => !i.belumTerbit), true);
  assert.equal(andi.diingat, true);
});

test('payment lines are ticked at the start up to terbitH days ahead', () => {
  const st = keadaan();
  st.tagihan.push(
    { id: 106, no: 'TG-A', penghuniId: 10, kamarId: 1, jenis: 'lain', periode: 'Tambahan', jatuhTempo: '2024-05-16', items: [{ nama: 'Enam', jumlah: 1000 }], total: 1000, dibayar: 0, denda: 0, dendaDibayar: 0, sisa: 1000, status: 'belum' },
    { id: 107, no: 'TG-B', penghuniId: 10, kamarId: 1, jenis: 'sewa', periode: 'p', jatuhTempo: '2024-04-01', items: [{ nama: 'Sewa', jumlah: 500000 }], total: 500000, dibayar: 500000, denda: 35000, dendaDibayar: 5000, sisa: 30000, status: 'telat' });
  app.pasangState(st);
  const baris = app.barisTerbuka(10);
  assert.deepEqual(baris.map(b => [b.b.id, b.denda, b.sisa, b.cek]), [
    [107, true, 30000, true],    // only the fee is open on the April bill
    [101, false, 30000, true],   // due in five days
    [106, false, 1000, false],   // due in six days
  ]);
});

test('pesanTagihan lists bills due within a week, overdue ones marked', () => {
  app.pasangState(keadaan());
  const teks = app.pesanTagihan({ id: 11, nama: 'Budi', kamarId: 2 });
  assert.equal(teks, [
    'Halo Budi, kami dari Kost Melati.', '',
    'Berikut tagihan kamar A2 yang belum kami terima:',
    '- Sewa 12 Feb 2024 - 11 Mei 2024: Rp2.020.000 (jatuh tempo 1 April 2024, sudah lewat)', '',
    'Total: Rp2.020.000',
    'Pembayaran dapat melalui BCA 123.', '',
    'Mohon abaikan pesan ini bila sudah membayar. Terima kasih.',
    'Bu Sri - Pengelola Kost Melati',
  ].join('\n'));
});

test('pesanIngat names the day when all items share it, else each date', () => {
  app.pasangState(keadaan());
  const [citra] = app.daftarIngat(2, 2);
  assert.match(app.pesanIngat(citra), /akan jatuh tempo 2 hari lagi, 12 Mei 2024:\n- Sewa 12 Mei 2024 - 11 Jun 2024: Rp900.000\n\nPembayaran/);
  const semua = app.daftarIngat(0, 30).find(x => x.p.id === 12);
  const teks = app.pesanIngat(semua);
  assert.match(teks, /akan jatuh tempo sebagai berikut:/);
  assert.match(teks, /- Kunci hilang: Rp25.000 \(jatuh tempo 16 Mei 2024\)/);
  assert.match(teks, /Total: Rp925.000/);
  assert.match(teks, /Abaikan pesan ini bila sudah membayar. Terima kasih.\nBu Sri - Pengelola Kost Melati$/);
});

test('tagStatus words the state of a bill', () => {
  app.pasangState(keadaan());
  const t = b => app.tagStatus(b).replace(/<[^>]+>/g, '');
  assert.equal(t({ status: 'telat', jatuhTempo: '2024-05-07' }), 'telat 3 hr');
  assert.equal(t({ status: 'belum', jatuhTempo: '2024-05-10' }), 'jatuh tempo hari ini');
  assert.equal(t({ status: 'belum', jatuhTempo: '2024-05-11' }), 'belum jatuh tempo');
  assert.equal(t({ status: 'sebagian', jatuhTempo: '2024-05-11' }), 'sebagian');
});

test('a receipt carries the amount in words and escapes the tenant name', () => {
  const st = keadaan();
  st.penghuni[0].nama = '<img src=x onerror=alert(1)>';
  st.payments = [{ id: 200, no: 'KW-2405-0001', tgl: '2024-05-10', penghuniId: 10, items: [{ tagihanId: 101, denda: false, jumlah: 30000 }], total: 30000, metode: 'Tunai', userNama: 'Admin' }];
  app.pasangState(st);
  const html = app.kuitansiHTML(st.payments[0]);
  assert.match(html, /Tiga puluh ribu rupiah/);
  assert.match(html, /&lt;img src=x onerror=alert\(1\)&gt;/);
  assert.doesNotMatch(html, /<img src=x/);
});

test('images are scaled down to the longer side, never up', () => {
  assert.deepEqual(app.ukuranSkala(4000, 3000, 1400), [1400, 1050]);
  assert.deepEqual(app.ukuranSkala(600, 1200, 320), [160, 320]);
  assert.deepEqual(app.ukuranSkala(200, 100, 320), [200, 100]);
});
