// A split bill held after the customer's points took money off it, continued from the orders
// page and finished in the real program: it resumes at the amount it was held at, the success
// screen lists each part with its method, and the server holds the sale and the points once.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, getJson, signInByEmail, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import {
  byText,
  byTextIn,
  byTextStart,
  byTextStartIn,
  clickWhenFree,
  fillCart,
  localQuery,
  openCashierShift,
  screenshot,
  signInCashierWithPin,
  waitForSeeding,
} from './lib/steps.mjs';

const SALE = ['Americano', 'Cafe Latte'];
const CUSTOMER = 'Andi Saputra';
const POINTS = 50;
const splitDialog = By.css('[role="dialog"][aria-label="Split Bill — Pembayaran Terbagi"]');
const rupiah = (text) => Number(/Rp\s?([\d.]+)/.exec(text)?.[1].replace(/\./g, '') ?? NaN);

let cloud;
let dataHome;
let program;

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-held-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-held-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  await cloud?.stop();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

/** Pays a part of the open split dialog in cash, the exact amount. */
async function payPartInCash(driver, dialog, n) {
  await (await dialog.findElement(By.css(`[data-testid="split-${n}"]`))).findElement(byTextIn('button', 'Bayar')).click();
  const panel = await driver.wait(until.elementLocated(By.css('[data-testid="part-panel"]')), 10000);
  await panel.findElement(byTextIn('button', 'Pas')).click();
  await panel.findElement(byTextStartIn('button', `Bayar Split ${n}`)).click();
  await driver.wait(
    async () => (await (await dialog.findElement(By.css(`[data-testid="split-${n}"]`))).getText()).includes('LUNAS'),
    20000,
    `split ${n} is not shown as paid`,
  );
}

test('a held split bill with points resumes at its amount and is finished', { timeout: 200000 }, async (t) => {
  const ownerToken = await signInByEmail(cloud.apiBaseUrl, 'owner');
  program = await startProgram({ dataHome });
  const { driver } = program;
  await signInCashierWithPin(driver);
  await waitForSeeding(driver);
  const [customer] = await localQuery(driver, 'SELECT id FROM customers WHERE name = ?', [CUSTOMER]);
  const balance = async () =>
    Number((await getJson(cloud.apiBaseUrl, ownerToken, `/loyalty/balance/${customer.id}`)).body.current_balance);
  const pointsBefore = await balance();
  assert.ok(pointsBefore >= POINTS, `${CUSTOMER} has points to redeem`);

  await openCashierShift(driver, 100000);
  await fillCart(driver, SALE);
  await clickWhenFree(driver, () => driver.findElement(byTextStart('button', 'Bayar —')), 'the pay button');
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout"]')), 20000);
  await driver.findElement(By.css('input[placeholder="Cari pelanggan..."]')).sendKeys('Andi');
  await driver.wait(until.elementLocated(byTextStart('button', CUSTOMER)), 10000).click();
  await driver.wait(until.elementLocated(byText('p', `Saldo: ${pointsBefore} poin`)), 20000, 'the points panel does not show');
  const totalRow = By.xpath('//div[span[normalize-space(.)="Total Bayar"]]/span[2]');
  const fullTotal = rupiah(await driver.findElement(totalRow).getText());
  await driver.findElement(byText('button', String(POINTS))).click();
  await driver.wait(until.elementLocated(byText('span', `Tukar ${POINTS} poin`)), 10000);
  const heldTotal = rupiah(await driver.findElement(totalRow).getText());
  assert.equal(heldTotal, fullTotal - POINTS * 100, 'the points take their value off the bill');

  // Split in two; the first part is paid in cash, then the bill is held.
  await driver.findElement(byTextStart('button', 'Split Bill')).click();
  let dialog = await driver.wait(until.elementLocated(splitDialog), 10000);
  await payPartInCash(driver, dialog, 1);
  t.diagnostic(`first part paid: ${await screenshot(driver, 'quilby-held-first-part')}`);
  await dialog.findElement(byTextIn('button', 'Tahan Pembayaran')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);
  await driver.wait(until.elementLocated(byText('p', 'Keranjang kosong')), 10000, 'holding leaves the cart full');

  // Continued from the orders page.
  await driver.findElement(byText('button', 'Menu')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="orders"]')), 20000);
  const banner = await driver.wait(until.elementLocated(By.css('[data-testid="held-banner"]')), 20000, 'the orders page shows no held bill');
  assert.match(await banner.getText(), /1 Pembayaran Tertahan/);
  const more = await banner.findElements(byTextIn('button', 'Lihat semua ↓'));
  if (more.length > 0) await more[0].click();
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Lanjutkan Bayar')), 'the resume button of the held bill');
  dialog = await driver.wait(until.elementLocated(splitDialog), 20000, 'the held bill does not open its split dialog');
  const header = await dialog.findElement(By.css('header')).getText();
  assert.match(header, /Lanjutan pembayaran tertahan — 1\/2 split sudah lunas/);
  assert.equal(rupiah(/Total: (Rp\s?[\d.]+)/.exec(header)?.[1] ?? ''), heldTotal, 'the bill resumes at the amount it was held at');
  t.diagnostic(`resumed: ${await screenshot(driver, 'quilby-held-resumed')}`);
  await payPartInCash(driver, dialog, 2);
  const finish = await dialog.findElement(byTextIn('button', 'Selesaikan & Cetak Struk'));
  await driver.wait(until.elementIsEnabled(finish), 10000, 'the resumed bill cannot be finished with both parts paid');
  await clickWhenFree(driver, async () => finish, 'the finish button');

  await driver.wait(until.elementLocated(By.css('[data-screen="checkout-success"]')), 30000);
  const parts = await driver.wait(until.elementLocated(By.css('[data-testid="receipt-splits"]')), 10000).getText();
  assert.match(parts, /Split 1 · Tunai/);
  assert.match(parts, /Split 2 · Tunai/);
  const preview = await driver.findElement(By.css('[data-testid="receipt-view"]')).getText();
  assert.match(preview, new RegExp(`Diskon Poin \\(${POINTS}\\)`));
  t.diagnostic(`finished: ${await screenshot(driver, 'quilby-held-finished')}`);

  // The server holds the sale at the held amount with both parts, and the points once.
  const [sale] = await localQuery(driver, 'SELECT id FROM transactions');
  let remote;
  await driver.wait(
    async () => {
      remote = await getJson(cloud.apiBaseUrl, ownerToken, `/transactions/${encodeURIComponent(sale.id)}`);
      return remote.status === 200 && remote.body.payments?.length === 2;
    },
    30000,
    'the sale with its two parts did not reach the server',
  );
  assert.equal(Number(remote.body.total), heldTotal);
  assert.equal(remote.body.customer_id, customer.id);
  assert.deepEqual(
    remote.body.payments.map((p) => [p.method, Number(p.amount)]),
    [
      ['cash', heldTotal / 2],
      ['cash', heldTotal / 2],
    ],
  );
  const earned = Math.floor(heldTotal / 10000);
  await driver.wait(async () => (await balance()) === pointsBefore - POINTS + earned, 20000, 'the points used were not redeemed once');
});
