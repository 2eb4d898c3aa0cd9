// Shared set-up of the browser tests: the real program on a temporary data folder and a free
// port, Debian's Chromium through playwright-core, and small page helpers.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const BIN = process.env.LORVIKA_BIN || path.join(ROOT, 'build/lorvika');
export const OUT = path.join(ROOT, 'test-output');
export const ADMIN = { username: 'admin', password: 'rahasia1' };
export const LAMA = 30000; // generous waits: the CI machine has two busy cores

function portBebas() {
  return new Promise((ok, gagal) => {
    const s = net.createServer();
    s.once('error', gagal);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

// Starts build/lorvika on a fresh data folder; resolves once it prints its local address.
export async function mulaiServer() {
  if (!fs.existsSync(BIN)) throw new Error(`program not built: ${BIN}`);
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lorvika-e2e-'));
  const port = await portBebas();
  // Google endpoints point at a closed local port, so nothing in a test can reach the internet.
  const mati = 'http://127.0.0.1:9';
  const env = { ...process.env, LORVIKA_PC: 'uji-e2e' };
  for (const k of ['AUTH', 'TOKEN', 'REVOKE', 'USER', 'API', 'UPLOAD']) env['LORVIKA_G_' + k] = mati;
  const child = spawn(BIN, ['-data', data, '-port', String(port), '-tanpa-browser'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const bunuh = () => { try { child.kill('SIGKILL'); } catch (e) { /* gone */ } };
  process.once('exit', bunuh);
  let log = '';
  const base = await new Promise((ok, gagal) => {
    const waktu = setTimeout(() => gagal(new Error('server did not start:\n' + log)), LAMA);
    const baca = b => {
      log += b;
      const m = /Buka di komputer ini\s*:\s*(http:\/\/\S+)/.exec(log);
      if (m) { clearTimeout(waktu); ok(m[1].replace('localhost', '127.0.0.1')); }
    };
    child.stdout.on('data', baca);
    child.stderr.on('data', baca);
    child.once('exit', code => { clearTimeout(waktu); gagal(new Error(`server exited (${code}):\n${log}`)); });
  });
  return {
    base, data, child,
    async stop() {
      process.removeListener('exit', bunuh);
      if (child.exitCode === null && child.signalCode === null) {
        const selesai = new Promise(r => child.once('exit', r));
        child.kill('SIGTERM');
        const t = setTimeout(bunuh, 5000);
        await selesai;
        clearTimeout(t);
      }
      fs.rmSync(data, { recursive: true, force: true });
    },
  };
}

export function bukaBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// A browser context whose WhatsApp windows are recorded instead of opened, and whose page
// reports every alert, script error and failed request of the client.
export async function konteks(browser, base, opsi = {}) {
  const ctx = await browser.newContext({ baseURL: base, viewport: { width: 1280, height: 800 }, acceptDownloads: true, ...opsi });
  ctx.setDefaultTimeout(LAMA);
  await ctx.addInitScript(() => {
    window.__dibuka = [];
    window.open = u => { window.__dibuka.push(String(u)); return null; };
  });
  const page = await ctx.newPage();
  page.alerts = [];
  page.galat = [];
  page.jawaban = [];
  // Alerts are recorded (the client never raises one); prompts and confirms take the next
  // answer queued by jawab(), and are dismissed when none is queued.
  page.on('dialog', d => {
    if (d.type() === 'alert') { page.alerts.push(d.message()); d.dismiss(); return; }
    const j = page.jawaban.shift();
    if (j === undefined || j === false) d.dismiss(); else d.accept(j === true ? undefined : j);
  });
  page.on('pageerror', e => page.galat.push(e.message));
  return { ctx, page };
}

export function jawab(page, ...jawaban) { page.jawaban.push(...jawaban); }

export async function login(page, user = ADMIN) {
  await page.goto('/');
  await page.getByLabel('Nama pengguna', { exact: true }).fill(user.username);
  await page.getByLabel('Kata sandi', { exact: true }).fill(user.password);
  await page.getByRole('button', { name: 'Masuk' }).click();
  await page.locator('#main').waitFor();
}

// POST through the context's own session (the request shares the browser's cookies).
export async function api(page, route, body) {
  const r = body === undefined ? await page.request.get('/api/' + route) : await page.request.post('/api/' + route, { data: body });
  const j = await r.json();
  if (!r.ok()) throw new Error(`${route}: ${r.status()} ${JSON.stringify(j)}`);
  return j;
}

export async function toast(page, teks) {
  await page.locator('#toast', { hasText: teks }).waitFor({ state: 'visible' });
}

export async function keHalaman(page, label) {
  const mobile = (page.viewportSize() || { width: 1280 }).width <= 820;
  if (mobile) await page.getByRole('button', { name: 'Menu' }).click();
  await page.locator('nav.nav').getByRole('button', { name: label, exact: true }).click();
  await page.locator(`#main`).waitFor();
}

export async function foto(page, nama) {
  fs.mkdirSync(OUT, { recursive: true });
  await page.screenshot({ path: path.join(OUT, nama + '.png') });
}

// Nothing scrolls sideways: neither the page nor any table's scroll box.
export async function tanpaGeserSamping(page) {
  return page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth + 1 &&
    [...document.querySelectorAll('#main .scroll')].every(el => el.scrollWidth <= el.clientWidth + 1));
}
