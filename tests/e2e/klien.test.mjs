// Browser tests of the web client against the real program: set-up, settings, payments and
// receipts, the change poll between two browsers, roles, the phone drawer, escaping of user text
// and the Excel exports. The tests run in order on one data folder; each builds on the last.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import XLSX from 'xlsx';
import { ADMIN, LAMA, api, bukaBrowser, foto, jawab, keHalaman, konteks, login, mulaiServer, tanpaGeserSamping, toast } from './bantu.mjs';

const T = { timeout: 180000 };
const NAKAL = '<img src=x onerror=alert(1)>';

describe('web client', { timeout: 900000 }, () => {
  let srv, browser, A;
  const ids = {};

  before(async () => {
    srv = await mulaiServer();
    browser = await bukaBrowser();
    A = await konteks(browser, srv.base);
  });

  after(async () => {
    if (browser) await browser.close().catch(() => {});
    if (srv) await srv.stop();
  });

  test('set-up opens the settings page, which saves the house, a room type and the theme', T, async () => {
    const p = A.page;
    await p.goto('/');
    await p.getByRole('heading', { name: 'Selamat datang' }).waitFor();
    assert.equal(await p.getByLabel('Nama pengguna').inputValue(), 'admin');
    await foto(p, 'desktop-setup');
    await p.getByLabel('Nama kost').fill('Kost Melati');
    await p.getByLabel('Nama lengkap').fill('Sri Wahyuni');
    await p.getByLabel('Kata sandi (min. 6 karakter)').fill(ADMIN.password);
    await p.getByRole('button', { name: 'Mulai' }).click();

    await p.getByRole('heading', { name: 'Pengaturan' }).waitFor();
    await p.getByLabel('Alamat').fill('Jl. Kenanga 12');
    await p.getByLabel('Kota').fill('Yogyakarta');
    await p.getByLabel('Info rekening / cara bayar (untuk pesan WA & tagihan)').fill('BCA 123 a.n. Sri');
    await p.getByRole('button', { name: '+ Tipe kamar' }).click();
    const baris = p.locator('#tb-tipe tbody tr').last();
    await baris.getByLabel('Nama tipe').fill('Standar');
    await baris.getByLabel('Sewa per bulan').pressSequentially('1500000');
    assert.equal(await baris.getByLabel('Sewa per bulan').inputValue(), '1.500.000');
    await baris.getByLabel('Deposit').fill('500000');
    await p.getByRole('button', { name: '+ Biaya' }).click();
    await p.locator('#tb-biaya tbody tr').last().getByLabel('Nama biaya').fill('Laundry');
    await p.locator('#tb-biaya tbody tr').last().getByLabel('Jumlah').fill('30000');
    await p.getByLabel('Hijau').check();
    await p.getByRole('button', { name: 'Simpan pengaturan' }).click();
    await toast(p, 'Pengaturan disimpan');

    const st = await api(p, 'state');
    assert.equal(st.settings.alamat, 'Jl. Kenanga 12');
    assert.equal(st.settings.tema, 'hijau');
    assert.equal(st.settings.ingatH, 3, 'a stored 0 shows and saves as H-3');
    assert.deepEqual(st.tipe.map(t => [t.nama, t.tarif, t.deposit]), [['Standar', 1500000, 500000]]);
    assert.deepEqual(st.biaya.map(b => [b.nama, b.tarif, b.bulanan]), [['Laundry', 30000, false]]);
    assert.equal(await p.evaluate(() => document.body.dataset.tema), 'hijau');
    await p.getByText('Catatan aktivitas (200 terakhir)').waitFor();
    await p.evaluate(() => window.scrollTo(0, 0));
    await foto(p, 'desktop-pengaturan');
    ids.tipe = st.tipe[0].id;
    ids.hari = st.hariIni;
  });

  test('a payment taken on the page prints a receipt in words, and the admin voids it', T, async () => {
    const p = A.page;
    for (const nama of ['A1', 'A2', 'A3']) await api(p, 'kamar', { nama, tipeId: ids.tipe, status: 'siap' });
    const st0 = await api(p, 'state');
    ids.kamar = Object.fromEntries(st0.kamar.map(k => [k.nama, k.id]));
    const h = await api(p, 'penghuni', { nama: 'Siti Rahma', kamarId: ids.kamar.A1, masuk: ids.hari, siklus: 1, tarif: 1500000, deposit: 500000, wa: '0812-3456-7890' });
    ids.siti = h.id;
    await p.reload();
    await p.locator('.banner').waitFor();
    await foto(p, 'desktop-dashboard');
    await keHalaman(p, 'Terima Pembayaran');
    await p.getByLabel('Cari penghuni').fill('siti');
    await p.getByRole('button', { name: /Siti Rahma/ }).click();
    await p.getByRole('heading', { name: 'Siti Rahma' }).waitFor();
    // Deposit and first rent are both due today: both ticked, the total follows the amounts.
    await p.locator('#bayar-total', { hasText: 'Rp2.000.000' }).waitFor();
    const rent = p.locator('.baris-bayar').filter({ hasText: 'Sewa' });
    await rent.locator('.bb-cek').uncheck();
    await p.locator('#bayar-total', { hasText: 'Rp500.000' }).waitFor();
    await rent.locator('input.uang').fill('1600000');
    assert.equal(await rent.locator('.bb-cek').isChecked(), true, 'typing an amount ticks the line');
    await p.getByRole('button', { name: 'Simpan & Cetak Kuitansi' }).click();
    await toast(p, 'Jumlah melebihi sisa tagihan');
    await rent.locator('input.uang').fill('1500000');
    await p.getByLabel('Metode').selectOption('Transfer');
    await foto(p, 'desktop-bayar');
    await p.getByRole('button', { name: 'Simpan & Cetak Kuitansi' }).click();

    const dlg = p.locator('#dlg');
    await dlg.getByText('KUITANSI PEMBAYARAN').waitFor();
    await toast(p, 'Tersimpan: KW-');
    await dlg.getByText('Dua juta rupiah').waitFor();
    await dlg.getByText('Metode: Transfer').waitFor();
    const wa = await dlg.getByRole('link', { name: 'Kirim bukti via WA' }).getAttribute('href');
    assert.match(wa, /^https:\/\/wa\.me\/6281234567890\?text=/);
    assert.match(decodeURIComponent(wa), /Terima kasih, pembayaran Anda telah kami terima\.\nNo: KW-/);
    await foto(p, 'desktop-kuitansi');
    await dlg.getByRole('button', { name: 'Tutup' }).last().click();
    await p.getByText('Semua tagihan penghuni ini sudah lunas.').waitFor();

    await keHalaman(p, 'Riwayat Kuitansi');
    const row = p.locator('#main tbody tr').filter({ hasText: 'Siti Rahma' });
    await row.waitFor();
    jawab(p, 'salah catat');
    await row.getByRole('button', { name: 'Batalkan' }).click();
    await toast(p, 'Kuitansi dibatalkan');
    await row.getByText('batal', { exact: true }).waitFor();
    assert.equal(await row.getByRole('button', { name: 'Batalkan' }).count(), 0);
    const st = await api(p, 'state');
    assert.equal(st.payments.length, 1);
    assert.equal(st.payments[0].batal.alasan, 'salah catat');
    assert.equal(st.payments[0].total, 2000000);
  });

  test('the page address opens the bills page, and the poll shows a bill made in another browser', T, async () => {
    const p = A.page;
    await p.goto('/#hal=tagihan');
    await p.getByRole('tab', { name: 'Semua tagihan' }).click();
    assert.equal(new URL(p.url()).hash, '', 'the page address is removed');
    await p.getByText('Tagihan sewa terbit otomatis 5 hari sebelum jatuh tempo.').waitFor();

    const B = await konteks(browser, srv.base);
    try {
      await login(B.page);
      await B.page.goto('/#hal=tagihan');
      await B.page.getByRole('button', { name: '+ Tagihan tambahan' }).click();
      const d = B.page.locator('#dlg');
      await d.getByRole('heading', { name: 'Tagihan tambahan' }).waitFor();
      await d.getByRole('button', { name: /Laundry/ }).click();
      assert.equal(await d.getByLabel('Rincian').first().inputValue(), 'Laundry');
      await d.getByRole('button', { name: '+ Baris' }).click();
      await d.getByLabel('Rincian').last().fill('Galon air');
      await d.getByLabel('Jumlah (Rp)').last().fill('20000');
      await d.getByRole('button', { name: 'Simpan tagihan' }).click();
      await toast(B.page, 'dibuat');
    } finally {
      await B.ctx.close();
    }
    // The first browser did nothing: the 8-second poll brings the new bill in.
    await p.locator('#main').getByText('Laundry, Galon air').waitFor({ timeout: LAMA });
    await foto(p, 'desktop-tagihan');

    // A user busy in a dialog is left alone: a change elsewhere waits until the dialog closes.
    await p.getByRole('button', { name: '+ Tagihan tambahan' }).click();
    await p.locator('#dlg').getByLabel('Rincian').first().fill('Sedang diketik');
    await api(p, 'tagihan', { penghuniId: ids.siti, jatuhTempo: ids.hari, ket: '', items: [{ nama: 'Token listrik', jumlah: 100000 }] });
    await p.waitForTimeout(9000); // longer than one poll period; nothing may happen meanwhile
    assert.equal(await p.locator('#dlg').getByLabel('Rincian').first().inputValue(), 'Sedang diketik');
    assert.equal(await p.locator('#main').getByText('Token listrik').count(), 0);
    await p.keyboard.press('Escape');
    await p.locator('#main').getByText('Token listrik').waitFor({ timeout: LAMA });
  });

  test('a staff user sees no settings entry and returns to the login once deactivated', T, async () => {
    const p = A.page;
    await keHalaman(p, 'Pengaturan');
    await p.getByRole('button', { name: '+ Pengguna' }).click();
    const d = p.locator('#dlg');
    await d.getByLabel('Nama lengkap').fill('Joko Santoso');
    await d.getByLabel('Nama pengguna').fill('joko');
    await d.getByLabel('Kata sandi (min. 6)').fill('petugas1');
    await d.getByRole('button', { name: 'Simpan', exact: true }).click();
    await toast(p, 'Pengguna disimpan');
    const joko = (await api(p, 'state')).users.find(u => u.username === 'joko');
    assert.equal(joko.role, 'petugas');

    const B = await konteks(browser, srv.base);
    try {
      const q = B.page;
      await login(q, { username: 'joko', password: 'petugas1' });
      await q.getByText('Joko Santoso (petugas)').waitFor();
      const nav = q.locator('nav.nav');
      await nav.getByRole('button', { name: 'Dashboard' }).waitFor();
      assert.equal(await nav.getByRole('button', { name: 'Pengaturan' }).count(), 0);
      await q.goto('/#hal=pengaturan');
      await q.waitForFunction(() => location.hash === '');
      assert.equal(await q.locator('#main').getAttribute('data-hal'), 'dashboard');
      await keHalaman(q, 'Riwayat Kuitansi');
      await q.locator('#main tbody tr').first().waitFor();
      assert.equal(await q.getByRole('button', { name: 'Batalkan' }).count(), 0, 'voiding is for administrators');

      await api(p, 'user', { id: joko.id, nama: joko.nama, username: 'joko', password: '', role: 'petugas', aktif: false });
      await q.getByRole('button', { name: 'Ganti sandi' }).click();
      await q.getByLabel('Kata sandi lama').fill('petugas1');
      await q.getByLabel('Kata sandi baru (min. 6)').fill('petugas2');
      await q.locator('#dlg').getByRole('button', { name: 'Simpan' }).click();
      await q.getByRole('button', { name: 'Masuk' }).waitFor();
      await toast(q, 'Silakan masuk lagi');
    } finally {
      await B.ctx.close();
    }
  });

  test('on a phone the side menu is a drawer for the menu button, the backdrop and swipes', T, async () => {
    const B = await konteks(browser, srv.base, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    try {
      const q = B.page;
      await q.goto('/');
      await q.getByRole('button', { name: 'Masuk' }).waitFor();
      await foto(q, 'hp-login');
      await login(q);
      const side = q.locator('#side');
      await side.waitFor({ state: 'hidden' });
      await q.getByRole('button', { name: 'Menu' }).click();
      await side.waitFor({ state: 'visible' });
      await q.waitForFunction(() => document.getElementById('side').getBoundingClientRect().left >= 0);
      await foto(q, 'hp-menu');
      await q.locator('.backdrop').click({ position: { x: 370, y: 400 } });
      await side.waitFor({ state: 'hidden' });

      const cdp = await B.ctx.newCDPSession(q);
      const geser = async (x1, x2, y = 420) => {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: x1, y }] });
        for (let i = 1; i <= 6; i++) {
          await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x1 + (x2 - x1) * i / 6, y: y + i }] });
        }
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      };
      await geser(120, 300);
      assert.equal(await side.isVisible(), false, 'a swipe away from the edge leaves the drawer shut');
      await geser(8, 160);
      await side.waitFor({ state: 'visible' });
      await geser(300, 100);
      await side.waitFor({ state: 'hidden' });

      // Tables become labelled cards and nothing scrolls sideways.
      for (const [label, nama] of [['Tagihan & Tunggakan', 'hp-tagihan'], ['Riwayat Kuitansi', 'hp-riwayat'],
        ['Pengingat Jatuh Tempo', 'hp-pengingat'], ['Pengaturan', 'hp-pengaturan'], ['Terima Pembayaran', 'hp-bayar']]) {
        await keHalaman(q, label);
        await side.waitFor({ state: 'hidden' });
        assert.equal(await tanpaGeserSamping(q), true, label + ' scrolls sideways');
        await foto(q, nama);
      }
      await keHalaman(q, 'Riwayat Kuitansi');
      const sel = q.locator('#main tbody tr').first().locator('td').nth(1);
      assert.equal(await sel.getAttribute('data-label'), 'Penghuni');
      assert.equal(await q.evaluate(() => getComputedStyle(document.querySelector('#main thead')).display), 'none');
      // The header action of the bills page opens the extra bill form.
      await keHalaman(q, 'Tagihan & Tunggakan');
      await q.locator('.topbar').getByRole('button', { name: '+ Tagihan' }).click();
      await q.locator('#dlg').getByRole('heading', { name: 'Tagihan tambahan' }).waitFor();
      await foto(q, 'hp-tagihan-tambahan');
    } finally {
      await B.ctx.close();
    }
  });

  test('a tenant named like markup shows as plain text on every page', T, async () => {
    const p = A.page;
    const h = await api(p, 'penghuni', { nama: NAKAL, kamarId: ids.kamar.A2, masuk: ids.hari, siklus: 1, tarif: 900000, deposit: 0, wa: '0813 1111 2222' });
    const jt = (await api(p, 'state')).hariIni;
    const nanti = new Date(Date.parse(jt + 'T00:00:00Z') + 20 * 86400000).toISOString().slice(0, 10);
    await api(p, 'tagihan', { penghuniId: h.id, jatuhTempo: nanti, ket: NAKAL, items: [{ nama: NAKAL, jumlah: 45000 }] });
    await p.reload();
    const bersih = async tempat => {
      assert.equal(await p.locator('img[src="x"]').count(), 0, 'markup became an element on ' + tempat);
      assert.deepEqual(p.alerts, [], 'a script ran on ' + tempat);
    };

    await keHalaman(p, 'Terima Pembayaran');
    await p.getByLabel('Cari penghuni').fill('onerror');
    await p.getByRole('button', { name: /onerror/ }).getByText(NAKAL).waitFor();
    await bersih('the tenant search');
    await p.getByRole('button', { name: /onerror/ }).click();
    await p.getByRole('heading', { name: NAKAL }).waitFor();
    await p.getByRole('button', { name: 'Simpan & Cetak Kuitansi' }).click();
    await p.locator('#dlg').getByText('Sembilan ratus ribu rupiah').waitFor();
    await p.locator('#dlg').getByText(NAKAL).waitFor();
    await bersih('the receipt');
    await p.locator('#dlg').getByRole('button', { name: 'Tutup' }).last().click();

    await keHalaman(p, 'Tagihan & Tunggakan');
    await p.getByRole('tab', { name: 'Semua tagihan' }).click();
    const row = p.locator('#main tbody tr').filter({ hasText: 'onerror' }).first();
    await row.getByText(NAKAL).first().waitFor();
    await row.getByRole('button', { name: 'Lihat' }).click();
    await p.locator('#dlg').getByText('TAGIHAN', { exact: true }).waitFor();
    await bersih('the bill dialog');
    await p.locator('#dlg').getByRole('button', { name: 'Tutup' }).last().click();

    await keHalaman(p, 'Pengingat Jatuh Tempo');
    await p.getByRole('button', { name: '30 hari ke depan' }).click();
    const ing = p.locator('#main tbody tr').filter({ hasText: 'onerror' });
    await ing.getByText(NAKAL).first().waitFor();
    await foto(p, 'desktop-pengingat');
    await ing.getByRole('button', { name: 'Kirim WA' }).click();
    const teks = await p.locator('#dlg textarea').inputValue();
    assert.match(teks, /^Halo <img src=x onerror=alert\(1\)>, kami dari Kost Melati\./);
    await bersih('the WhatsApp dialog');
    await p.locator('#dlg').getByRole('button', { name: 'Buka WhatsApp' }).click();
    await toast(p, 'Ditandai sudah diingatkan');
    const dibuka = await p.evaluate(() => window.__dibuka);
    assert.match(dibuka.at(-1), /^https:\/\/wa\.me\/6281311112222\?text=Halo%20%3Cimg/);
    assert.equal(Object.keys((await api(p, 'state')).ingat).some(k => k === h.id + '|' + nanti), true);

    await keHalaman(p, 'Riwayat Kuitansi');
    await p.locator('#main tbody tr').filter({ hasText: 'onerror' }).getByText(NAKAL).waitFor();
    await bersih('the receipt history');
    await foto(p, 'desktop-riwayat');

    // At 1280 pixels every page fits: no sideways scrolling of the page or of a table.
    for (const label of ['Dashboard', 'Terima Pembayaran', 'Tagihan & Tunggakan', 'Pengingat Jatuh Tempo', 'Riwayat Kuitansi', 'Pengaturan']) {
      await keHalaman(p, label);
      if (label === 'Tagihan & Tunggakan') {
        assert.equal(await tanpaGeserSamping(p), true, label);
        await p.getByRole('tab', { name: 'Semua tagihan' }).click();
      }
      assert.equal(await tanpaGeserSamping(p), true, label + ' scrolls sideways');
    }
    assert.deepEqual(p.galat, []);
  });

  test('the bill dialog voids an unpaid bill, and the sending run reminds tenants one by one', T, async () => {
    const p = A.page;
    await keHalaman(p, 'Tagihan & Tunggakan');
    await p.getByRole('tab', { name: 'Semua tagihan' }).click();
    await p.getByLabel('Status').selectOption('buka');
    await p.locator('#main tbody tr').filter({ hasText: 'Token listrik' }).getByRole('button', { name: 'Lihat' }).click();
    const d = p.locator('#dlg');
    await d.getByText('Token listrik').first().waitFor();
    jawab(p, 'dobel');
    await d.getByRole('button', { name: 'Batalkan tagihan' }).click();
    await toast(p, 'Tagihan dibatalkan');
    let st = await api(p, 'state');
    assert.equal(st.tagihan.find(b => b.items[0].nama === 'Token listrik').batal.alasan, 'dobel');

    await keHalaman(p, 'Pengingat Jatuh Tempo');
    await p.getByRole('button', { name: 'Hari ini', exact: true }).click();
    await p.getByLabel('Tampilkan').selectOption('belum');
    await p.locator('#main tbody tr').filter({ hasText: 'Siti Rahma' }).waitFor();
    await p.getByRole('button', { name: 'Kirim pengingat berurutan (1)' }).click();
    await d.getByRole('heading', { name: 'Pengingat 1 dari 1: Siti Rahma' }).waitFor();
    assert.match(await d.locator('textarea').inputValue(), /akan jatuh tempo hari ini, /);
    await d.getByRole('button', { name: 'Buka WhatsApp & lanjut' }).click();
    await toast(p, 'Selesai: 1 pengingat dikirim');
    assert.match((await p.evaluate(() => window.__dibuka)).at(-1), /^https:\/\/wa\.me\/6281234567890\?text=Halo%20Siti/);
    st = await api(p, 'state');
    assert.equal(st.ingat[ids.siti + '|' + st.hariIni], st.hariIni);
    await p.getByText('Tidak ada tagihan yang jatuh tempo pada pilihan ini.').waitFor();
  });

  test('the Excel exports carry the columns of their tables', T, async () => {
    const p = A.page;
    const unduh = async (klik, nama) => {
      const [dl] = await Promise.all([p.waitForEvent('download'), klik()]);
      assert.equal(dl.suggestedFilename(), nama + '.xlsx');
      const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'lorvika-xlsx-')), nama + '.xlsx');
      await dl.saveAs(file);
      const wb = XLSX.readFile(file);
      assert.deepEqual(wb.SheetNames, ['Data']);
      return XLSX.utils.sheet_to_json(wb.Sheets.Data, { header: 1 });
    };
    await keHalaman(p, 'Riwayat Kuitansi');
    const rw = await unduh(() => p.getByRole('button', { name: 'Unduh Excel' }).click(), 'riwayat-kuitansi');
    assert.deepEqual(rw[0], ['No', 'Tanggal', 'Penghuni', 'Kamar', 'Untuk', 'Jumlah', 'Metode', 'Petugas', 'Status', 'Catatan']);
    const batal = rw.find(r => r[2] === 'Siti Rahma');
    assert.equal(batal[5], 2000000);
    assert.equal(batal[8], 'BATAL: salah catat');
    assert.match(batal[1], /^\d\d\/\d\d\/\d{4}$/);

    await keHalaman(p, 'Tagihan & Tunggakan');
    await p.getByRole('tab', { name: 'Tunggakan per penghuni' }).click();
    const tg1 = await unduh(() => p.getByRole('button', { name: 'Unduh Excel' }).click(), 'tunggakan');
    assert.deepEqual(tg1[0], ['Nama', 'Kamar', 'WA', 'Status', 'Tagihan telat', 'Telat sejak', 'Tunggakan']);
    await p.getByRole('tab', { name: 'Semua tagihan' }).click();
    await p.getByLabel('Status').selectOption('semua');
    const tg2 = await unduh(() => p.getByRole('button', { name: 'Unduh Excel' }).click(), 'tagihan');
    assert.deepEqual(tg2[0], ['No', 'Penghuni', 'Kamar', 'Jenis', 'Untuk', 'Jatuh tempo', 'Total', 'Denda', 'Dibayar', 'Sisa', 'Status']);
    const st = await api(p, 'state');
    assert.equal(tg2.length - 1, st.tagihan.length);
    const laundry = tg2.find(r => r[4] === 'Laundry, Galon air');
    assert.deepEqual(laundry.slice(6), [50000, 0, 0, 50000, 'belum']);
  });

  test('images are prepared in the browser, and a downloaded backup restores the data', T, async () => {
    const p = A.page;
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lorvika-gbr-'));
    // Pictures drawn by the browser itself: a wide logo, a photo of noise that no JPEG squeezes
    // under the limit, and a "picture" that is only text.
    const gambar = await p.evaluate(() => {
      const buat = (w, h, acak) => {
        const c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        const g = c.getContext('2d');
        if (acak) {
          const d = g.createImageData(w, h);
          for (let i = 0; i < d.data.length; i++) d.data[i] = (i % 4 === 3) ? 255 : Math.random() * 256;
          g.putImageData(d, 0, 0);
        } else {
          g.fillStyle = '#1f8a7d';
          g.fillRect(0, 0, w, h);
        }
        return c.toDataURL('image/png').split(',')[1];
      };
      return { logo: buat(1000, 500, false), foto: buat(2400, 2400, true) };
    });
    const logo = path.join(dir, 'logo.png'), fotoBesar = path.join(dir, 'foto.png'), rusak = path.join(dir, 'rusak.png');
    fs.writeFileSync(logo, Buffer.from(gambar.logo, 'base64'));
    fs.writeFileSync(fotoBesar, Buffer.from(gambar.foto, 'base64'));
    fs.writeFileSync(rusak, 'bukan gambar');
    const pilih = async (k, file) => {
      const [fc] = await Promise.all([p.waitForEvent('filechooser'), p.locator(`[data-act="pilih-gbr"][data-k="${k}"]`).click()]);
      await fc.setFiles(file);
    };

    await keHalaman(p, 'Pengaturan');
    await pilih('foto', rusak);
    await toast(p, 'File gambar tidak bisa dibaca');
    await pilih('foto', fotoBesar);
    await toast(p, 'Gambar masih terlalu besar, pilih yang lain');
    await pilih('logo', logo);
    await toast(p, 'Gambar siap. Klik "Simpan pengaturan" untuk menerapkan.');
    await p.locator('#prev-logo img').waitFor();
    await p.getByRole('button', { name: 'Simpan pengaturan' }).click();
    await toast(p, 'Pengaturan disimpan');
    await p.locator('.merek-logo').waitFor();
    let st = await api(p, 'state');
    assert.equal(st.adaLogo, true);
    const png = await (await p.request.get('/img/logo')).body();
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [320, 160], 'the logo is scaled to 320 pixels wide');

    const [dl] = await Promise.all([p.waitForEvent('download'), p.getByRole('link', { name: 'Unduh backup sekarang' }).click()]);
    const cadangan = path.join(dir, dl.suggestedFilename());
    await dl.saveAs(cadangan);
    assert.match(dl.suggestedFilename(), /^backup-kost-\d{8}-\d{4}\.json$/);
    const tagihanSebelum = st.tagihan.length;
    await api(p, 'tagihan', { penghuniId: ids.siti, jatuhTempo: st.hariIni, ket: '', items: [{ nama: 'Sesudah backup', jumlah: 1000 }] });
    assert.equal((await api(p, 'state')).tagihan.length, tagihanSebelum + 1);

    jawab(p, true);
    const [fc] = await Promise.all([p.waitForEvent('filechooser'), p.getByRole('button', { name: 'Pulihkan dari file backup' }).click()]);
    await fc.setFiles(cadangan);
    await toast(p, 'Data dipulihkan');
    await p.locator('#main').waitFor();
    st = await api(p, 'state');
    assert.equal(st.tagihan.length, tagihanSebelum);
    assert.equal(st.settings.nama, 'Kost Melati');
  });

  test('without an answer from the server the start page says so', T, async () => {
    const B = await konteks(browser, srv.base);
    try {
      await B.page.route('**/api/status', r => r.abort());
      await B.page.goto('/');
      await B.page.getByText('Server aplikasi tidak bisa dihubungi. Pastikan program Lorvika di komputer utama sedang berjalan.').waitFor();
    } finally {
      await B.ctx.close();
    }
  });
});
