// The cashier's main road in the real program: open a shift, lose the server, sell for cash,
// print the receipt to a serial port and start a new sale; when the server is back the sale
// reaches it once (lines, payment, stock), and the shift closes with its cash counted.
//
// The printer is a pseudo-terminal linked under /dev, which needs root; without it the print
// check is skipped and the rest of the journey runs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, getJson, signInByEmail, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import { canNameDevices, openPrinterPty } from './lib/pty.mjs';
import { addProduct, byText, byTextIn, byTextStart, byTextStartIn, localQuery, screenshot, signInCashierWithPin, tile, waitForSeeding } from './lib/steps.mjs';

const PRINTER = '/dev/ttyQUILBYE2E0';
const HEADER = Buffer.from([0x1b, 0x40, 0x1b, 0x74, 0x00]);
const TRAILER = Buffer.from([0x1b, 0x64, 0x02, 0x1d, 0x56, 0x42, 0x00]);
// Two variants of one product, each its own line; the last line twice, so a decrement by line
// count instead of quantity shows.
const SALE = [
  { name: 'Americano', variant: 'Regular', qty: 1 },
  { name: 'Americano', variant: 'Large', qty: 1 },
  { name: 'Cafe Latte', variant: 'Regular', qty: 1 },
  { name: 'Espresso', variant: 'Large', qty: 2 },
];
const OPENING_CASH = 200000;

const offlineBanner = By.xpath('//*[@role="status"][contains(., "Mode Offline")]');
const digits = (text) => String(text).replace(/\D/g, '');

let port;
let cloudDir;
let cloud;
let dataHome;
let program;
let printer;

async function stockByVariant(apiBaseUrl, token, outletId) {
  const stock = new Map();
  for (let page = 1; ; page += 1) {
    const r = await getJson(apiBaseUrl, token, `/inventory?outlet_id=${encodeURIComponent(outletId)}&per_page=500&page=${page}`);
    assert.equal(r.status, 200, `GET /inventory: ${JSON.stringify(r.body)}`);
    for (const row of r.body.data) if (row.outlet_id === outletId) stock.set(row.variant_id, Number(row.quantity));
    if (page >= (r.body.total_pages ?? 1)) return stock;
  }
}

async function unsyncedRows(driver, ids) {
  const marks = ids.map(() => '?').join(', ');
  const rows = await localQuery(driver, `SELECT COUNT(*) AS n FROM sync_changelog WHERE is_synced = 0 AND (record_id IN (${marks}) OR change_data LIKE ?)`, [
    ...ids,
    `%${ids[0]}%`,
  ]);
  return Number(rows[0].n);
}

before(async () => {
  port = cloudPort();
  cloudDir = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-cashier-cloud-'));
  cloud = await startCloud(port, { dataDir: cloudDir });
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-cashier-'));
  if (canNameDevices()) printer = await openPrinterPty(PRINTER);
});

after(async () => {
  // The last look at the window, for a journey that stopped half-way.
  if (program) await screenshot(program.driver, 'quilby-cashier-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  await cloud?.stop();
  await printer?.close();
  for (const dir of [dataHome, cloudDir]) if (dir) rmSync(dir, { recursive: true, force: true });
});

test('a cash sale made offline is printed, reaches the server once, and the shift closes on it', { timeout: 240000 }, async (t) => {
  const ownerToken = await signInByEmail(cloud.apiBaseUrl, 'owner');
  const probe = await getJson(cloud.apiBaseUrl, ownerToken, '/shifts/current');
  if (probe.status === 404) {
    t.skip('quilby-server has no GET /shifts/current yet: the cashier cannot open a shift, so the journey does not run');
    return;
  }

  program = await startProgram({ dataHome });
  const { driver } = program;
  await signInCashierWithPin(driver);
  await waitForSeeding(driver);
  const session = await driver.executeScript('return { token: localStorage.getItem("quilby_token"), outlet: localStorage.getItem("quilby_outlet") }');
  const cashierToken = session.token;
  assert.ok(cashierToken, 'the page keeps the cashier session');
  const outletRows = await localQuery(driver, 'SELECT id FROM outlets');
  const outletId = session.outlet && outletRows.some((o) => o.id === session.outlet) ? session.outlet : outletRows[0]?.id;
  assert.ok(outletId, 'the device knows the cashier outlet');
  const stockBefore = await stockByVariant(cloud.apiBaseUrl, ownerToken, outletId);

  // The cashier screen, behind its gate until a shift is open.
  await driver.findElement(By.xpath('//nav[@aria-label="Menu utama"]//*[normalize-space(.)="Kasir (POS)"]')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);
  await driver.wait(until.elementLocated(byText('button', 'Buka Shift Sekarang')), 30000).click();
  const openDialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Buka Shift"]')), 10000);
  await openDialog.findElement(By.css('input')).sendKeys(String(OPENING_CASH));
  await openDialog.findElement(byTextIn('button', 'Buka Shift')).click();
  await driver.wait(until.elementLocated(byText('span', 'Shift aktif')), 20000);
  await driver.wait(async () => (await driver.findElements(By.css('[data-testid="shift-gate"]'))).length === 0, 10000, 'the gate stays over the screen after opening');
  const opened = await getJson(cloud.apiBaseUrl, cashierToken, '/shifts/current');
  assert.equal(opened.body?.shift?.status, 'open', `the server holds the open shift: ${JSON.stringify(opened.body)}`);
  assert.equal(Number(opened.body.shift.opening_cash), OPENING_CASH);
  const templateAnswer = await getJson(cloud.apiBaseUrl, cashierToken, '/settings/receipt-template');
  const template = templateAnswer.status === 200 ? (templateAnswer.body?.data ?? templateAnswer.body) : null;
  await driver.wait(until.elementLocated(tile(SALE[0].name)), 30000);
  t.diagnostic(`cashier screen: ${await screenshot(driver, 'quilby-cashier-screen')}`);

  // The server goes away; the page notices on its next probe.
  await cloud.stop();
  await driver.wait(until.elementLocated(offlineBanner), 60000, 'the page did not notice the server was gone');

  await driver.executeScript(`localStorage.setItem('quilby_printer_port', arguments[0]); localStorage.setItem('quilby_printer_width', '48');`, PRINTER);
  const choice = async () => t.diagnostic(`variant choice: ${await screenshot(driver, 'quilby-cashier-variants')}`);
  for (const line of SALE) for (let i = 0; i < line.qty; i += 1) await addProduct(driver, line.name, line.variant, line === SALE[0] && i === 0 ? choice : null);
  await driver.wait(async () => (await driver.findElements(By.css('[data-testid="cart-line"]'))).length === SALE.length, 10000, `the cart does not show ${SALE.length} lines`);
  const takeaway = await driver.findElements(byText('button', 'Takeaway'));
  if (takeaway.length > 0) await takeaway[0].click();
  t.diagnostic(`cart: ${await screenshot(driver, 'quilby-cashier-cart')}`);
  await driver.findElement(byTextStart('button', 'Bayar —')).click();

  const cash = await driver.wait(until.elementLocated(By.css('[data-testid="cash-panel"]')), 20000);
  // The largest of the offered amounts above the total, so there is change to give.
  const above = await cash.findElements(byTextStartIn('button', 'Rp'));
  assert.ok(above.length > 0, 'the cash panel offers amounts above the total');
  await above[above.length - 1].click();
  await cash.findElement(byTextStartIn('button', 'Bayar Tunai')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout-success"]')), 30000);
  const preview = await driver.wait(until.elementLocated(By.css('[data-testid="receipt-view"]')), 20000);
  // Offline, the preview takes the shop's template from the copy the device keeps.
  if (template?.store_name) {
    await driver.wait(async () => (await preview.getText()).includes(template.store_name), 20000, `the preview does not show the shop name ${template.store_name}`);
  }
  const previewText = await preview.getText();
  for (const line of SALE) assert.match(previewText, new RegExp(line.name), `the preview names ${line.name}`);
  assert.match(previewText, /TOTAL/);
  t.diagnostic(`receipt preview: ${await screenshot(driver, 'quilby-receipt-preview')}`);

  // One sale, its lines and one payment, in the local store and waiting in the outbox.
  const sales = await localQuery(driver, 'SELECT id, transaction_number, total, status FROM transactions');
  assert.equal(sales.length, 1, `one sale is written: ${JSON.stringify(sales)}`);
  const sale = sales[0];
  assert.equal(sale.status, 'completed');
  const total = Number(sale.total);
  const lines = await localQuery(driver, 'SELECT variant_id, product_name, variant_name, quantity FROM transaction_items WHERE transaction_id = ? ORDER BY sort_order', [sale.id]);
  assert.deepEqual(
    lines.map((l) => [l.product_name, l.variant_name, Number(l.quantity)]),
    SALE.map((l) => [l.name, l.variant, l.qty]),
  );
  assert.equal(new Set(lines.map((l) => l.variant_id)).size, SALE.length, 'each variant is a line of its own');
  const payments = await localQuery(driver, 'SELECT id, method, amount, received_amount, change_amount FROM payments WHERE transaction_id = ?', [sale.id]);
  assert.equal(payments.length, 1);
  assert.equal(payments[0].method, 'cash');
  assert.equal(Number(payments[0].amount), total);
  assert.ok(Number(payments[0].received_amount) > total && Number(payments[0].change_amount) > 0, 'the cash given is above the total, with change');
  assert.ok((await unsyncedRows(driver, [sale.id, payments[0].id])) > 0, 'the offline sale waits in the outbox');

  await t.test('the receipt goes to the serial printer, framed and in plain ASCII', { skip: printer ? false : 'not root: a pseudo-terminal cannot be named under /dev' }, async (t) => {
    await driver.findElement(byText('button', 'Cetak Struk')).click();
    await driver.wait(async () => printer.bytes().includes(TRAILER), 20000, 'no complete print job reached the port');
    await driver.wait(until.elementLocated(byText('div', 'Struk tercetak')), 10000);
    const job = printer.bytes();
    assert.deepEqual(job.subarray(0, HEADER.length), HEADER, 'the job starts by resetting the printer into character table 0');
    assert.deepEqual(job.subarray(job.length - TRAILER.length), TRAILER, 'the job ends with the feed and the cut');
    const body = job.subarray(HEADER.length, job.length - TRAILER.length);
    assert.ok(
      body.every((b) => b < 0x80),
      `the text is ASCII: ${[...body].filter((b) => b >= 0x80).map((b) => b.toString(16)).join(' ')}`,
    );
    const text = body.toString('latin1');
    t.diagnostic(`printed:\n${text}`);
    for (const line of SALE) assert.ok(text.includes(line.name), `the printed receipt names ${line.name}`);
    assert.ok(text.includes(sale.transaction_number), 'the printed receipt carries the transaction number');
    const totalLine = text.split('\n').find((l) => /^TOTAL\s/.test(l));
    assert.ok(totalLine, `the printed receipt has a TOTAL line:\n${text}`);
    assert.equal(digits(totalLine), digits(Math.round(total)), 'TOTAL is the amount charged');
  });

  await driver.findElement(byText('button', 'Transaksi Baru')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);
  await driver.wait(until.elementLocated(byText('p', 'Keranjang kosong')), 10000);

  // The server is back on the same database; the page reconnects and pushes the outbox.
  cloud = await startCloud(port, { dataDir: cloudDir });
  const back = Date.now();
  await driver.wait(async () => (await driver.findElements(offlineBanner)).length === 0, 60000, 'the page did not reconnect within a minute');
  let remote;
  await driver.wait(
    async () => {
      remote = await getJson(cloud.apiBaseUrl, ownerToken, `/transactions/${encodeURIComponent(sale.id)}`);
      return remote.status === 200 && (await unsyncedRows(driver, [sale.id, payments[0].id])) === 0;
    },
    Math.max(1000, 60000 - (Date.now() - back)),
    'the sale did not reach the server within a minute of its return',
  );
  const txn = remote.body;
  assert.equal(txn.status, 'completed');
  assert.equal(Number(txn.total), total);
  assert.deepEqual(
    txn.items.map((l) => [l.product_name, l.variant_id, Number(l.quantity)]),
    lines.map((l) => [l.product_name, l.variant_id, Number(l.quantity)]),
    'the server holds each line once',
  );
  assert.deepEqual(
    txn.payments.map((p) => [p.id, p.method, Number(p.amount)]),
    [[payments[0].id, 'cash', total]],
    'the server holds the one payment',
  );
  const stockAfter = await stockByVariant(cloud.apiBaseUrl, ownerToken, outletId);
  const sold = new Map(lines.map((l) => [l.variant_id, Number(l.quantity)]));
  for (const [variant, before] of stockBefore) {
    assert.equal(stockAfter.get(variant), before - (sold.get(variant) ?? 0), `stock of ${variant} moves by what was sold, once`);
  }

  // The shift counts the sale once; a fresh mount of the screen reads it again.
  const figures = await getJson(cloud.apiBaseUrl, cashierToken, '/shifts/current');
  assert.equal(figures.status, 200);
  assert.equal(Number(figures.body.shift.total_transactions), 1);
  assert.equal(Number(figures.body.shift.cash_revenue), total);
  assert.equal(Number(figures.body.shift.expected_cash), OPENING_CASH + total);
  await driver.findElement(byText('button', 'Menu')).click();
  await driver.findElement(By.xpath('//nav[@aria-label="Menu utama"]//*[normalize-space(.)="Kasir (POS)"]')).click();
  await driver.wait(until.elementLocated(byText('span', '1 txn')), 30000);

  await driver.findElement(byText('button', 'Tutup Shift')).click();
  const closeDialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Tutup Shift"]')), 10000);
  const expectedRow = await closeDialog.findElement(By.xpath('.//div[span[normalize-space(.)="Kas diharapkan"]]/span[2]'));
  assert.equal(digits(await expectedRow.getText()), digits(OPENING_CASH + Math.round(total)), 'the drawer is expected to hold the opening cash and the cash sale');
  await closeDialog.findElement(By.css('input')).sendKeys(String(OPENING_CASH + total));
  await closeDialog.findElement(byTextIn('button', 'Tutup Shift')).click();
  await driver.wait(until.elementLocated(byText('span', 'Tidak ada shift aktif')), 20000);
  const gate = await driver.wait(until.elementLocated(By.css('[data-testid="shift-gate"]')), 20000, 'no gate covers the screen once the shift is closed');
  assert.match(await gate.getText(), /Shift Belum Dibuka/);
  t.diagnostic(`after the close: ${await screenshot(driver, 'quilby-cashier-shift-closed')}`);
  const closed = await getJson(cloud.apiBaseUrl, cashierToken, '/shifts/current');
  assert.equal(closed.status, 200);
  assert.equal(closed.body.shift, null, 'the server has no open shift left');
});
