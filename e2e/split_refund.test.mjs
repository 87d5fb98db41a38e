// A bill split between a dynamic QRIS charged through the gateway and cash, in the real program;
// the server's gateway control reports the customer paid. The sale is then refunded from the
// orders page with the owner's PIN, and the server's records agree at each step.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, demoUser, getJson, signInByEmail, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import { addProduct, byText, byTextIn, byTextStart, byTextStartIn, screenshot, signInCashierWithPin, tile, waitForSeeding } from './lib/steps.mjs';

const SALE = ['Americano', 'Cafe Latte'];
const OPENING_CASH = 200000;
// Any sale at or above this needs an owner's or manager's PIN to be refunded.
const PIN_THRESHOLD = 1;

const splitDialog = By.css('[role="dialog"][aria-label="Split Bill — Pembayaran Terbagi"]');
const detailDialog = By.css('[role="dialog"][aria-label="Detail Transaksi"]');

let cloud;
let cloudDir;
let dataHome;
let program;

async function sendJson(method, apiBaseUrl, token, pathAndQuery, body) {
  const res = await fetch(`${apiBaseUrl}${pathAndQuery}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  const text = await res.text();
  let parsed = text;
  try {
    parsed = JSON.parse(text);
  } catch {
    // Not JSON: the text stands.
  }
  return { status: res.status, body: parsed };
}

async function charges(ownerToken) {
  const r = await getJson(cloud.apiBaseUrl, ownerToken, '/xendit-pos/payments');
  assert.equal(r.status, 200, `GET /xendit-pos/payments: ${JSON.stringify(r.body)}`);
  return r.body.payments;
}

/** Clicks once nothing lies over the element (toasts gather in the corner where the pay
 *  buttons are, and stay a few seconds). */
async function clickWhenFree(driver, find, what) {
  await driver.wait(
    async () => {
      try {
        await (await find()).click();
        return true;
      } catch (e) {
        if (e.name === 'ElementClickInterceptedError' || e.name === 'NoSuchElementError' || e.name === 'StaleElementReferenceError') return false;
        throw e;
      }
    },
    20000,
    `${what} could not be clicked`,
  );
}

/** The part row of the split dialog; its text says whether it is paid. */
const partRow = (dialog, n) => dialog.findElement(By.css(`[data-testid="split-${n}"]`));

async function waitPartPaid(driver, dialog, n, what) {
  await driver.wait(async () => (await (await partRow(dialog, n)).getText()).includes('LUNAS'), 30000, `split ${n} (${what}) is not shown as paid`);
}

before(async () => {
  cloudDir = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-split-cloud-'));
  cloud = await startCloud(cloudPort(), { dataDir: cloudDir });
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-split-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-split-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  await cloud?.stop();
  for (const dir of [dataHome, cloudDir]) if (dir) rmSync(dir, { recursive: true, force: true });
});

test('a bill split into a gateway QRIS and cash is recorded once, and refunded with the owner PIN', { timeout: 180000 }, async (t) => {
  const ownerToken = await signInByEmail(cloud.apiBaseUrl, 'owner');
  const threshold = await sendJson('PUT', cloud.apiBaseUrl, ownerToken, '/settings/void-approval-threshold', { void_approval_threshold: PIN_THRESHOLD });
  assert.equal(threshold.status, 200, `the owner sets the PIN threshold: ${JSON.stringify(threshold.body)}`);
  assert.deepEqual(await charges(ownerToken), [], 'a fresh server holds no gateway charge');

  // The export's save dialog is answered by script: a path outside the usual folders, as a
  // user would pick it.
  const csvPath = path.join(dataHome, 'picked', 'transaksi.csv');
  program = await startProgram({ dataHome, env: { QUILBY_DIALOG_SCRIPT: JSON.stringify({ save: [csvPath] }) } });
  const { driver } = program;
  await signInCashierWithPin(driver);
  await waitForSeeding(driver);

  // The cashier screen and its shift.
  await driver.findElement(By.xpath('//nav[@aria-label="Menu utama"]//*[normalize-space(.)="Kasir (POS)"]')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);
  await driver.wait(until.elementLocated(byText('button', 'Buka Shift Sekarang')), 30000).click();
  const openDialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Buka Shift"]')), 10000);
  await openDialog.findElement(By.css('input')).sendKeys(String(OPENING_CASH));
  await openDialog.findElement(byTextIn('button', 'Buka Shift')).click();
  await driver.wait(until.elementLocated(byText('span', 'Shift aktif')), 20000);
  await driver.wait(async () => (await driver.findElements(By.css('[data-testid="shift-gate"]'))).length === 0, 10000, 'the gate stays over the screen after opening');

  await driver.wait(until.elementLocated(tile(SALE[0])), 30000);
  for (const name of SALE) await addProduct(driver, name);
  await driver.wait(async () => (await driver.findElements(By.css('[data-testid="cart-line"]'))).length === SALE.length, 10000, 'the cart does not show the lines');
  const takeaway = await driver.findElements(byText('button', 'Takeaway'));
  if (takeaway.length > 0) await takeaway[0].click();
  t.diagnostic(`cart: ${await screenshot(driver, 'quilby-split-cart')}`);
  await clickWhenFree(driver, () => driver.findElement(byTextStart('button', 'Bayar —')), 'the pay button');
  await driver.wait(until.elementLocated(byTextStart('button', 'Split Bill')), 20000).click();

  // Two equal parts: the first through the gateway, the second in cash.
  const dialog = await driver.wait(until.elementLocated(splitDialog), 10000);
  await driver.wait(until.elementLocated(By.css('[data-testid="split-2"]')), 10000);
  t.diagnostic(`split bill: ${await screenshot(driver, 'quilby-split-dialog')}`);
  const amountOf = async (n) => {
    const text = await (await partRow(dialog, n)).getText();
    const m = /Rp\s?([\d.]+)/.exec(text);
    assert.ok(m, `split ${n} shows its amount: ${text}`);
    return Number(m[1].replace(/\./g, ''));
  };
  const [qrisAmount, cashAmount] = [await amountOf(1), await amountOf(2)];
  assert.ok(qrisAmount > 0 && cashAmount > 0, 'both parts carry money');

  await (await partRow(dialog, 1)).findElement(byTextIn('button', 'Bayar')).click();
  const panel = await driver.wait(until.elementLocated(By.css('[data-testid="part-panel"]')), 10000);
  const qrisChip = await panel.findElements(byTextIn('button', 'QRIS'));
  assert.equal(qrisChip.length, 1, 'the part panel offers the gateway QRIS (is "qris" among /payments/methods?)');
  await qrisChip[0].click();
  await driver.wait(async () => (await qrisChip[0].getAttribute('aria-pressed')) === 'true', 5000, 'QRIS is not chosen');
  await panel.findElement(byTextStartIn('button', 'Buat Pembayaran QRIS')).click();
  await driver.wait(until.elementLocated(By.css('[data-testid="gateway-qr"]')), 20000, 'no QR code is drawn for the charge');
  const qrText = await driver.findElement(By.css('[data-testid="gateway-qr-text"]')).getText();
  t.diagnostic(`waiting for the QRIS: ${await screenshot(driver, 'quilby-split-qris')}`);

  let charge;
  await driver.wait(
    async () => {
      const pending = (await charges(ownerToken)).filter((c) => c.Status === 'PENDING');
      if (pending.length === 1) charge = pending[0];
      return !!charge;
    },
    20000,
    'the server holds no single pending charge for the part',
  );
  assert.equal(String(charge.PaymentMethod).toLowerCase(), 'qris', 'the charge is a QRIS');
  assert.equal(Number(charge.Amount), qrisAmount, 'the charge is for the part, not the whole bill');
  assert.ok(qrText.length > 0, 'the QR text is shown beside the code');

  const paid = await sendJson('POST', cloud.apiBaseUrl, null, `/test/gateway/${encodeURIComponent(charge.ID)}/status`, { status: 'PAID' });
  assert.equal(paid.status, 200, `the test control marks the charge paid: ${JSON.stringify(paid.body)}`);
  // The page learns it on its own poll.
  await waitPartPaid(driver, dialog, 1, 'QRIS');
  assert.match(await (await partRow(dialog, 1)).getText(), /Lunas via QRIS/);

  await (await partRow(dialog, 2)).findElement(byTextIn('button', 'Bayar')).click();
  const cashPanel = await driver.wait(until.elementLocated(By.css('[data-testid="part-panel"]')), 10000);
  await cashPanel.findElement(byTextIn('button', 'Pas')).click();
  await cashPanel.findElement(byTextStartIn('button', 'Bayar Split 2')).click();
  await waitPartPaid(driver, dialog, 2, 'cash');
  assert.match(await (await partRow(dialog, 2)).getText(), /Lunas via Tunai/);
  t.diagnostic(`both parts paid: ${await screenshot(driver, 'quilby-split-paid')}`);

  const finish = await dialog.findElement(byTextIn('button', 'Selesaikan & Cetak Struk'));
  await driver.wait(until.elementIsEnabled(finish), 10000, 'the bill cannot be finished with both parts paid');
  await clickWhenFree(driver, async () => finish, 'the finish button');
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout-success"]')), 30000, 'the split bill did not reach the success screen');

  // The orders page, from the cashier screen's way back to the shell.
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Transaksi Baru')), 'the new sale button');
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);
  await driver.findElement(byText('button', 'Menu')).click();
  await driver.wait(until.elementLocated(By.xpath('//nav[@aria-label="Menu utama"]//*[normalize-space(.)="Riwayat Transaksi"]')), 10000).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="orders"]')), 20000);
  const row = await driver.wait(until.elementLocated(By.css('tr[data-testid^="order-"]')), 30000, 'the orders page lists no sale');
  const rows = await driver.findElements(By.css('tr[data-testid^="order-"]'));
  assert.equal(rows.length, 1, 'the history holds the one sale');
  const txnId = (await row.getAttribute('data-testid')).slice('order-'.length);

  // The server holds the sale with both parts, the QRIS one tied to its charge.
  const sold = await getJson(cloud.apiBaseUrl, ownerToken, `/transactions/${encodeURIComponent(txnId)}`);
  assert.equal(sold.status, 200, `GET /transactions/${txnId}: ${JSON.stringify(sold.body)}`);
  assert.equal(sold.body.status, 'completed');
  const total = Number(sold.body.total);
  assert.equal(qrisAmount + cashAmount, total, 'the parts add up to the total');
  const byMethod = (body) => Object.fromEntries(body.payments.map((p) => [p.method, p]));
  assert.equal(sold.body.payments.length, 2, `two payments: ${JSON.stringify(sold.body.payments)}`);
  const soldPays = byMethod(sold.body);
  assert.ok(soldPays.qris && soldPays.cash, `one QRIS and one cash payment: ${JSON.stringify(sold.body.payments)}`);
  assert.equal(Number(soldPays.qris.amount), qrisAmount);
  assert.equal(soldPays.qris.reference_id, charge.ID, 'the QRIS payment names the gateway charge');
  assert.equal(Number(soldPays.cash.amount), cashAmount);

  await row.findElement(byTextIn('button', 'Detail')).click();
  const detail = await driver.wait(until.elementLocated(detailDialog), 20000);
  const listed = await detail.findElement(By.css('[data-testid="detail-payments"]')).getText();
  assert.match(listed, /Split Bill — 2 pembayaran/);
  assert.match(listed, /QRIS/);
  assert.match(listed, /Tunai/);
  await detail.findElement(byTextIn('button', 'Refund')).click();
  const refund = await driver.wait(until.elementLocated(By.css('[data-testid="refund-panel"]')), 10000);
  await refund.findElement(By.css('input[type="password"]')).sendKeys(demoUser('owner').pin);
  t.diagnostic(`refund with the owner PIN: ${await screenshot(driver, 'quilby-split-refund')}`);
  const toasts = async () => {
    const out = [];
    for (const el of await driver.findElements(By.css('[role="status"]'))) out.push(await el.getText().catch(() => ''));
    return out.filter((x) => x !== '');
  };
  const earlier = new Set(await toasts());
  await clickWhenFree(driver, () => refund.findElement(byTextIn('button', 'Refund')), 'the refund button');

  // A refusal shows only as a toast: report its words instead of waiting out the clock.
  let after;
  await driver.wait(
    async () => {
      after = await getJson(cloud.apiBaseUrl, ownerToken, `/transactions/${encodeURIComponent(txnId)}`);
      if (after.body?.status === 'refunded') return true;
      const refused = (await toasts()).filter((x) => !earlier.has(x) && x !== 'Refund berhasil' && !x.includes('Mode Offline'));
      if (refused.length > 0) throw new Error(`the refund was refused: ${refused.join(' | ')} (server status ${after.body?.status})`);
      return false;
    },
    30000,
    'the server did not record the refund',
  );
  assert.equal(after.body.payments.length, 2, 'the refund keeps both payments');
  for (const p of after.body.payments) assert.equal(p.status, 'refunded', `payment ${p.method} is refunded: ${JSON.stringify(p)}`);
  const stillCharged = (await charges(ownerToken)).filter((c) => c.ID === charge.ID);
  assert.equal(stillCharged.length, 1);
  assert.equal(stillCharged[0].Status, 'PAID', 'the charge itself stays paid: the money went back outside the gateway');
  t.diagnostic(`after the refund: ${await screenshot(driver, 'quilby-split-refunded')}`);

  // The page's export writes the history through the save dialog and the file commands.
  const openDetail = await driver.findElements(By.css('[role="dialog"][aria-label="Detail Transaksi"]'));
  if (openDetail.length > 0) await clickWhenFree(driver, () => openDetail[0].findElement(byTextIn('button', 'Tutup')), 'the detail close button');
  mkdirSync(path.dirname(csvPath), { recursive: true });
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Export')), 'the export button');
  await driver.wait(async () => existsSync(csvPath), 20000, 'the export wrote no file');
  const csv = readFileSync(csvPath, 'utf8');
  assert.ok(csv.startsWith('\uFEFFNo,Waktu,Kasir,'), `the export starts with the byte-order mark and its header: ${JSON.stringify(csv.slice(0, 40))}`);
  const lines = csv.slice(1).split('\n');
  assert.equal(lines.length, 2, `one header and the one sale, line-feed ends, no final line end: ${JSON.stringify(csv)}`);
  assert.ok(!csv.includes('\r'), 'no carriage returns');
  assert.match(lines[1], new RegExp(`^${after.body.transaction_number},`));
  assert.match(lines[1], /,Refund$/);
});
