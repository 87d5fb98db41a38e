// The food outlet in the real program: the cashier sends a dine-in order to the kitchen; the
// kitchen display hears a guest's QR order through the event stream, and the cook serves the
// cashier's order; the tables page shows the table occupied and hands it back to the cashier with
// "Tambah Item"; the table's QR card prints to a pseudo-terminal and its picture lands in
// Downloads, where it reads back as the table's address.
//
// The printer is a pseudo-terminal linked under /dev, which needs root; without it the print
// check is skipped.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, demo, getJson, signInByEmail, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import { canNameDevices, openPrinterPty } from './lib/pty.mjs';
import { addProduct, byText, byTextIn, byTextStart, clickWhenFree, openCashierShift, screenshot, signInCashierWithPin, waitForSeeding } from './lib/steps.mjs';

const PRINTER = '/dev/ttyQUILBYE2E1';
const menu = (label) => By.xpath(`//nav[@aria-label="Menu utama"]//*[normalize-space(.)=${JSON.stringify(label)}]`);
/** The menu entry, through the cashier screen's "Menu" button when the menu is not shown. */
async function goTo(driver, label) {
  if ((await driver.findElements(menu(label))).length === 0) await driver.findElement(byText('button', 'Menu')).click();
  await driver.wait(until.elementLocated(menu(label)), 10000).click();
}
const card = (n) => By.css(`[data-testid="table-${n}"]`);

let cloud;
let home;
let program;
let printer;

/** The QR card as the layout's table has it, for width 48. */
function expectedCard(outletName, tableNumber, url) {
  const t = (s) => [...Buffer.from(s, 'latin1')];
  const n = url.length + 3;
  return Buffer.from([
    0x1b, 0x40, 0x1b, 0x74, 0x00, 0x1b, 0x61, 0x01,
    0x1b, 0x21, 0x30, ...t(outletName.toUpperCase()), 0x0a, 0x1b, 0x21, 0x00, 0x0a,
    0x1b, 0x45, 0x01, ...t('MEJA'), 0x0a, 0x1b, 0x45, 0x00,
    0x1d, 0x21, 0x33, ...t(tableNumber), 0x0a, 0x1d, 0x21, 0x00, 0x0a,
    0x0a,
    ...t('Scan QR untuk lihat menu'), 0x0a,
    ...t('& pesan langsung dari HP'), 0x0a, 0x0a,
    0x1d, 0x28, 0x6b, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00,
    0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x43, 0x08,
    0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x45, 0x31,
    0x1d, 0x28, 0x6b, n % 256, Math.floor(n / 256) % 256, 0x31, 0x50, 0x30, ...t(url),
    0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x51, 0x30,
    0x0a, 0x1b, 0x21, 0x00,
    ...t(url.slice(0, 48)), 0x0a,
    0x0a,
    ...t(' '.repeat(15)), ...t('Powered by Quilby'), 0x0a, 0x0a, 0x0a,
    0x1d, 0x56, 0x42, 0x00,
  ]);
}

before(async () => {
  cloud = await startCloud(cloudPort(), { accessLog: true });
  home = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-fnb-'));
  mkdirSync(path.join(home, 'Downloads'));
  if (canNameDevices()) printer = await openPrinterPty(PRINTER);
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-fnb-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  await cloud?.stop();
  await printer?.close();
  if (home) rmSync(home, { recursive: true, force: true });
});

test('a dine-in order from the cashier to the kitchen and back to the table', { timeout: 240000 }, async (t) => {
  program = await startProgram({ dataHome: home, env: { HOME: home } });
  const { driver } = program;
  await signInCashierWithPin(driver);
  await waitForSeeding(driver);
  const session = await driver.executeScript('return { token: localStorage.getItem("quilby_token"), outlet: localStorage.getItem("quilby_outlet") }');
  const api = (p, method = 'GET', body) =>
    fetch(`${cloud.apiBaseUrl}${p}`, {
      method,
      headers: { Authorization: `Bearer ${session.token}`, 'Content-Type': 'application/json', 'X-Outlet-ID': session.outlet },
      body: body === undefined ? undefined : JSON.stringify(body),
    }).then(async (r) => ({ status: r.status, body: await r.json() }));
  const tables = async () => (await api(`/tables?outlet_id=${session.outlet}`)).body.data;

  // The cashier sends a dine-in order for table 1.
  await openCashierShift(driver, 100000);
  await addProduct(driver, 'Americano', 'Regular');
  await addProduct(driver, 'Cafe Latte', 'Regular');
  await driver.wait(until.elementLocated(By.xpath('//button[span[normalize-space(.)="1"]]')), 20000).click();
  await clickWhenFree(driver, () => driver.findElement(byTextStart('button', 'Kirim ke Dapur')), 'the send button');
  let sent;
  await driver.wait(async () => {
    sent = (await tables()).find((x) => x.table_number === '1');
    return sent?.current_transaction_id;
  }, 20000, 'table 1 holds no order');

  // The kitchen display, pushed to by the stream.
  await goTo(driver, 'Dapur (KDS)');
  await driver.wait(until.elementLocated(byText('p', 'Realtime · push instan')), 30000, 'the event stream did not connect');
  const kitchenCard = (title) => By.xpath(`//article[.//h2[starts-with(normalize-space(.), ${JSON.stringify(title)})]]`);
  await driver.wait(until.elementLocated(kitchenCard('Meja 1')), 20000);
  assert.match(cloud.log(), /STREAM \/api\/v1\/kds\/stream\?outlet_id=\S+ 200/);

  // Right after a poll, a guest orders from table 2: the card must come before the next poll.
  const polls = () => (cloud.log().match(/GET \/api\/v1\/kds\/orders/g) ?? []).length;
  const before = polls();
  await driver.wait(async () => polls() > before, 10000, 'the page does not poll');
  const table2 = (await tables()).find((x) => x.table_number === '2');
  const qr = await api(`/tables/${table2.id}/qr/generate`, 'POST', {});
  const guest = await (await fetch(`${cloud.apiBaseUrl}/test/qr/sessions`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ token: qr.body.token, guest_name: 'Rina', guest_count: 2 }) })).json();
  const stock = await api(`/inventory?outlet_id=${session.outlet}&per_page=1`);
  const ordered = Date.now();
  await fetch(`${cloud.apiBaseUrl}/test/qr/orders`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ session_id: guest.session_id, items: [{ variant_id: stock.body.data[0].variant_id, quantity: 1 }] }),
  });
  await driver.wait(until.elementLocated(kitchenCard('Meja 2')), 10000);
  const waited = Date.now() - ordered;
  t.diagnostic(`the guest order showed after ${waited} ms`);
  assert.ok(waited < 4000, `the guest order came with a poll, not the stream (${waited} ms)`);
  await driver.wait(until.elementLocated(byText('div', '🔔 Pesanan baru!')), 5000);
  t.diagnostic(`kitchen display: ${await screenshot(driver, 'quilby-kds')}`);

  // Whether the chime can play here: Web Audio decodes WAV bytes in this web view, and a
  // context starts suspended until a click lets it run.
  await driver.executeScript(`
    const Ctx = window.AudioContext || window.webkitAudioContext;
    window.__audioProbe = Ctx ? new Ctx() : null;
    window.__audioBefore = window.__audioProbe?.state ?? 'none';
    document.addEventListener('click', () => window.__audioProbe?.resume(), { once: true, capture: true });`);
  await driver.findElement(By.css('button[aria-label="Notifikasi Suara"]')).click();
  const audio = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const ctx = window.__audioProbe;
    if (!ctx) return done({ webAudio: false });
    const n = 2205, bytes = new Uint8Array(44 + n * 2), v = new DataView(bytes.buffer);
    [..."RIFF"].forEach((c, i) => v.setUint8(i, c.charCodeAt(0))); v.setUint32(4, 36 + n * 2, true);
    [..."WAVEfmt "].forEach((c, i) => v.setUint8(8 + i, c.charCodeAt(0))); v.setUint32(16, 16, true);
    v.setUint16(20, 1, true); v.setUint16(22, 1, true); v.setUint32(24, 22050, true); v.setUint32(28, 44100, true);
    v.setUint16(32, 2, true); v.setUint16(34, 16, true); [..."data"].forEach((c, i) => v.setUint8(36 + i, c.charCodeAt(0)));
    v.setUint32(40, n * 2, true);
    const report = (more) => setTimeout(() => done({ webAudio: true, before: window.__audioBefore, afterClick: ctx.state, ...more }), 500);
    ctx.decodeAudioData(bytes.buffer).then((b) => report({ decodedSeconds: b.duration }), (e) => report({ error: String(e) }));`);
  t.diagnostic(`Web Audio in the web view: ${JSON.stringify(audio)}`);
  assert.ok(audio.webAudio && audio.decodedSeconds > 0, `the web view decodes the chime's WAV: ${JSON.stringify(audio)}`);
  await driver.findElement(By.css('button[aria-label="Notifikasi Suara"]')).click();

  // The cook serves the cashier's order.
  const mine = () => driver.findElement(kitchenCard('Meja 1'));
  await clickWhenFree(driver, async () => (await mine()).findElement(byTextIn('button', 'Mulai Masak')), 'Mulai Masak');
  await clickWhenFree(driver, async () => (await mine()).findElement(byTextIn('button', 'Semua Siap')), 'Semua Siap');
  await driver.findElement(By.xpath('//button[@role="tab"][normalize-space(.)="Siap"]')).click();
  await clickWhenFree(driver, async () => (await mine()).findElement(byTextIn('button', 'Disajikan')), 'Disajikan');
  await driver.wait(async () => {
    const list = await api(`/kds/orders?outlet_id=${session.outlet}&status=served`);
    return list.body.data.some((o) => o.transaction_id === sent.current_transaction_id);
  }, 20000, 'the order was not served');

  // The table is still taken by its unpaid order; "Tambah Item" continues it at the cashier.
  await goTo(driver, 'Meja (F&B)');
  await driver.wait(until.elementLocated(card('1')), 20000);
  await driver.wait(async () => (await driver.findElement(card('1')).getAttribute('data-status')) === 'occupied', 20000, 'table 1 is not shown occupied');
  assert.match(await driver.findElement(card('1')).getText(), /Kasir: /);
  t.diagnostic(`tables: ${await screenshot(driver, 'quilby-tables')}`);
  await driver.findElement(card('1')).findElement(By.css('button[aria-label="Aksi meja"]')).click();
  await driver.wait(until.elementLocated(By.xpath('//button[@role="menuitem"][normalize-space(.)="Tambah Item"]')), 5000).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);
  await driver.wait(until.elementLocated(byTextStart('button', 'Kirim Tambahan ke Dapur')), 20000).catch(() => undefined);
  const cart = await driver.executeScript('return document.querySelector("[data-screen=pos]")?.innerText ?? ""');
  assert.match(cart, /Americano/, 'the running order shows at the cashier');
  t.diagnostic(`continued at the cashier: ${await screenshot(driver, 'quilby-tables-continue')}`);

  // Table 3's QR card: the picture into Downloads, the card to the printer.
  await goTo(driver, 'Meja (F&B)');
  await driver.wait(until.elementLocated(card('3')), 20000).findElement(By.css('button[aria-label="QR Meja"]')).click();
  const panel = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-labelledby="qr-panel-title"]')), 10000);
  // The panel reads the table's QR first; the button shows once that answer is in.
  await driver.wait(async () => (await panel.findElements(byTextIn('button', 'Generate QR Code')))[0], 10000, 'no Generate button in the QR panel').then((b) => b.click());
  const urlButton = await driver.wait(until.elementLocated(By.css('[data-testid="qr-url"]')), 10000);
  const url = await urlButton.getText();
  const qrImg = await panel.findElement(By.css('img'));
  await driver.wait(async () => Number(await qrImg.getAttribute('naturalWidth')) > 0, 10000, 'the QR picture did not load in the web view');
  t.diagnostic(`QR panel: ${await screenshot(driver, 'quilby-qr-panel')}`);

  await panel.findElement(byTextIn('button', 'Download')).click();
  const downloads = path.join(home, 'Downloads');
  await driver.wait(async () => readdirSync(downloads).includes('QR-Meja-3.png'), 20000, `no QR-Meja-3.png in Downloads: ${readdirSync(downloads)}`);
  const png = readFileSync(path.join(downloads, 'QR-Meja-3.png'));
  assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const decoded = execFileSync('zbarimg', ['--raw', '-q', path.join(downloads, 'QR-Meja-3.png')], { encoding: 'utf8' }).trim();
  assert.equal(decoded, url);

  await t.test('the thermal card reaches the serial printer byte for byte', { skip: printer ? false : 'not root: a pseudo-terminal cannot be named under /dev' }, async () => {
    await driver.executeScript(`localStorage.setItem('quilby_printer_port', arguments[0]); localStorage.setItem('quilby_printer_width', '48');`, PRINTER);
    await panel.findElement(byTextIn('button', 'Termal')).click();
    await driver.wait(until.elementLocated(byText('div', 'QR Meja 3 tercetak')), 20000);
    const outlet = demo.outlets.find((o) => o.id === session.outlet || o.code === 'KSP');
    const expected = expectedCard(outlet.name, '3', url);
    await driver.wait(async () => printer.bytes().length >= expected.length, 10000, 'the job did not reach the port whole');
    assert.deepEqual(printer.bytes(), expected);
  });
});
