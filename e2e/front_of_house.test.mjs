// Online orders, reservations and data import in the real program: a delivery platform's order
// accepted on the online-orders page shows on the kitchen display; a reservation seated on the
// reservations page shows its table occupied on the tables page; a products workbook with opening
// stock imported on the import page shows on the stock page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { By, until } from 'selenium-webdriver';
import { callsAt, cloudPort, demoUser, getJson, signInByEmail, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import { byText, clickWhenFree, openMenuEntry, screenshot, waitForSeeding, waitForShell, waitForToast } from './lib/steps.mjs';

// The workbook is written with the web's own spreadsheet library.
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const ExcelJS = createRequire(path.join(root, 'web', 'package.json'))('exceljs');

const IMPORTED = 'Bika Ambon Impor';
const OPENING_STOCK = 14;

let cloud;
let dataHome;
let program;
let fileDir;

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-front-'));
  fileDir = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-import-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-front-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  await cloud?.stop();
  for (const dir of [dataHome, fileDir]) if (dir) rmSync(dir, { recursive: true, force: true });
});

test('an online order reaches the kitchen, a seated reservation takes its table, an imported product brings its stock', { timeout: 240000 }, async (t) => {
  const owner = demoUser('owner');
  program = await startProgram({ dataHome });
  const { driver } = program;
  await driver.wait(until.elementLocated(byText('button', 'Login dengan email')), 30000).click();
  await driver.wait(until.elementLocated(By.css('input[type="email"]')), 30000).sendKeys(owner.email);
  await driver.findElement(By.css('input[type="password"]')).sendKeys(owner.password);
  await driver.findElement(byText('button', 'Masuk')).click();
  await waitForShell(driver);
  await waitForSeeding(driver);
  const outletId = await driver.executeScript('return localStorage.getItem("quilby_outlet")');
  const token = await signInByEmail(cloud.apiBaseUrl, 'owner');
  const api = callsAt(cloud.apiBaseUrl, token, outletId);

  // A GoFood order arrives and is accepted on the online-orders page.
  const stock = await getJson(cloud.apiBaseUrl, token, `/inventory?outlet_id=${outletId}&per_page=1`);
  const injected = await (
    await fetch(`${cloud.apiBaseUrl}/test/online-orders`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ outlet_id: outletId, platform: 'gofood', customer_name: 'Rudi Hartono', items: [{ variant_id: stock.body.data[0].variant_id, quantity: 2 }] }),
    })
  ).json();
  await openMenuEntry(driver, 'ops', 'Pesanan Online', 'onlineOrders');
  const row = await driver.wait(until.elementLocated(By.css(`[data-testid="online-order-${injected.id}"]`)), 20000);
  assert.match(await row.getText(), /GoFood/);
  await driver.wait(until.elementLocated(By.xpath('//span[normalize-space(.)="1 Baru!"]')), 10000);
  t.diagnostic(`online orders: ${await screenshot(driver, 'quilby-online-orders')}`);
  await clickWhenFree(driver, () => row.findElement(byText('button', 'Terima')), 'Terima');
  await waitForToast(driver, 'Order diterima');
  await driver.wait(async () => /Diterima/.test(await driver.findElement(By.css(`[data-testid="online-order-${injected.id}"]`)).getText()), 10000, 'the row does not show the order accepted');
  const accepted = (await api(`/online-orders/${injected.id}`)).body;
  assert.equal(accepted.status, 'accepted');
  await driver.findElement(By.css(`[data-testid="online-order-${injected.id}"]`)).click();
  const panel = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-labelledby="online-order-title"]')), 10000);
  await driver.wait(until.elementLocated(byText('button', 'Mulai Masak')), 10000);
  assert.match(await panel.getText(), /Yang kamu terima/);
  t.diagnostic(`online order detail: ${await screenshot(driver, 'quilby-online-order-detail')}`);
  await driver.findElement(By.css('[role="dialog"][aria-labelledby="online-order-title"] button[aria-label="Tutup"]')).click();

  // The kitchen display shows it as an online order.
  const kitchen = await api(`/kds/orders?outlet_id=${outletId}&status=&limit=200`);
  const ticket = kitchen.body.data.find((o) => o.transaction_id === accepted.transaction_id);
  assert.ok(ticket, 'the accepted order has a kitchen order');
  await openMenuEntry(driver, 'ops', 'Dapur (KDS)', 'kds');
  const kitchenCard = await driver.wait(until.elementLocated(By.css(`[data-testid="kds-order-${ticket.id}"]`)), 20000);
  assert.match(await kitchenCard.getText(), /Online/);
  t.diagnostic(`kitchen display: ${await screenshot(driver, 'quilby-online-kds')}`);

  // A reservation of today (the page's day is the UTC date) for table 3, seated on the page.
  const table3 = (await api(`/tables?outlet_id=${outletId}`)).body.data.find((x) => x.table_number === '3');
  const today = new Date().toISOString().slice(0, 10);
  const booked = await api('/reservations', 'POST', {
    outlet_id: outletId,
    customer_name: 'Keluarga Wibowo',
    customer_phone: '081277770009',
    party_size: 5,
    reservation_date: today,
    reservation_time: '19:30',
    table_id: table3.id,
    special_request: 'Ulang tahun',
  });
  assert.equal(booked.status, 201, JSON.stringify(booked.body));
  await openMenuEntry(driver, 'ops', 'Reservasi', 'reservations');
  const reservation = await driver.wait(until.elementLocated(By.css(`[data-testid="reservation-${booked.body.id}"]`)), 20000);
  assert.match(await reservation.getText(), /Meja 3/);
  t.diagnostic(`reservations: ${await screenshot(driver, 'quilby-reservations')}`);
  await clickWhenFree(driver, () => reservation.findElement(By.css('button[title="Dudukkan → meja terisi"]')), 'Dudukkan');
  await waitForToast(driver, 'Tamu duduk — meja diupdate');
  await openMenuEntry(driver, 'ops', 'Meja (F&B)', 'tables');
  const card = await driver.wait(until.elementLocated(By.css('[data-testid="table-3"]')), 20000);
  await driver.wait(async () => (await card.getAttribute('data-status')) === 'occupied', 20000, 'table 3 is not shown occupied');
  t.diagnostic(`tables: ${await screenshot(driver, 'quilby-reservation-table')}`);

  // A products workbook with opening stock for the selected outlet.
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet('Produk');
  ws.addRow(['Nama Produk *', 'Harga Jual *', 'SKU', 'Kategori', 'Stok Awal']);
  ws.addRow([IMPORTED, 25000, 'BAI-1', 'Jajanan', OPENING_STOCK]);
  const file = path.join(fileDir, 'produk-baru.xlsx');
  writeFileSync(file, Buffer.from(await wb.xlsx.writeBuffer()));
  await openMenuEntry(driver, 'catalog', 'Impor Data', 'importData');
  await driver.findElement(By.css(`[data-screen="importData"] select option[value="${outletId}"]`)).click();
  await driver.findElement(By.css('[data-screen="importData"] input[type="file"]')).sendKeys(file);
  await driver.wait(until.elementLocated(byText('span', '1 baris terbaca')), 20000);
  await driver.findElement(byText('button', 'Validasi (uji coba)')).click();
  const result = await driver.wait(until.elementLocated(By.css('[data-testid="import-result"]')), 20000);
  await driver.wait(until.elementLocated(byText('p', 'Hasil uji coba (belum disimpan)')), 20000);
  await driver.executeScript('arguments[0].scrollIntoView({ block: "end", behavior: "instant" })', result);
  await driver.sleep(300);
  t.diagnostic(`import dry run: ${await screenshot(driver, 'quilby-import-dry-run')}`);
  await driver.findElement(byText('button', 'Semua valid — Impor sekarang')).click();
  await waitForToast(driver, 'Impor selesai — 1 baru, 0 diperbarui');
  t.diagnostic(`import done: ${await screenshot(driver, 'quilby-import-done')}`);

  await openMenuEntry(driver, 'catalog', 'Stok Produk', 'inventory');
  const search = await driver.findElement(By.css('[data-screen="inventory"] input[placeholder="Cari..."]'));
  await search.sendKeys('Bika');
  await driver.wait(async () => {
    const rows = await driver.findElements(By.css('[data-screen="inventory"] tbody tr'));
    if ((await search.getAttribute('value')) !== 'Bika' || rows.length !== 1) return false;
    const text = await rows[0].getText();
    return text.includes(IMPORTED) && new RegExp(`${OPENING_STOCK} pcs`).test(text);
  }, 20000, 'the stock page does not show the imported product with its opening stock');
  t.diagnostic(`inventory: ${await screenshot(driver, 'quilby-import-inventory')}`);
});
