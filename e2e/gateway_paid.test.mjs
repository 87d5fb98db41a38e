// A cart paid with a dynamic QRIS through the gateway, in the real program: the server's gateway
// control reports the customer paid, the success screen shows the sale, and after a restart the
// cart is empty: the paid cart is not offered again.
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
  byTextStart,
  clickWhenFree,
  fillCart,
  localQuery,
  openCashierShift,
  screenshot,
  signInCashierWithPin,
  waitForSeeding,
  waitForShell,
} from './lib/steps.mjs';

const SALE = ['Americano', 'Cafe Latte'];

let cloud;
let dataHome;
let program;

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-gateway-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-gateway-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  await cloud?.stop();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

test('a cart paid through the gateway is gone after a restart', { timeout: 180000 }, async (t) => {
  const ownerToken = await signInByEmail(cloud.apiBaseUrl, 'owner');
  program = await startProgram({ dataHome });
  let { driver } = program;
  await signInCashierWithPin(driver);
  await waitForSeeding(driver);
  await openCashierShift(driver, 100000);
  await fillCart(driver, SALE);
  // The autosave keeps the cart in the local store while it is being paid.
  await driver.wait(async () => (await localQuery(driver, 'SELECT id FROM draft_carts')).length === 1, 10000, 'the cart is not saved');

  await clickWhenFree(driver, () => driver.findElement(byTextStart('button', 'Bayar —')), 'the pay button');
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout"]')), 20000);
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'QRIS')), 'the gateway QRIS method');
  await driver.wait(until.elementLocated(byText('button', 'Buat Pembayaran QRIS')), 10000).click();
  await driver.wait(until.elementLocated(By.css('[data-testid="gateway-qr"]')), 20000, 'no QR code is drawn for the charge');
  t.diagnostic(`waiting for the QRIS: ${await screenshot(driver, 'quilby-gateway-waiting')}`);

  let charge;
  await driver.wait(
    async () => {
      const r = await getJson(cloud.apiBaseUrl, ownerToken, '/xendit-pos/payments');
      charge = r.body.payments.find((c) => c.Status === 'PENDING');
      return !!charge;
    },
    20000,
    'the server holds no pending charge',
  );
  const paid = await fetch(`${cloud.apiBaseUrl}/test/gateway/${encodeURIComponent(charge.ID)}/status`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ status: 'PAID' }),
  });
  assert.equal(paid.status, 200, 'the test control marks the charge paid');

  // The page learns it on its own poll.
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout-success"]')), 30000, 'the paid charge did not reach the success screen');
  const preview = await driver.wait(until.elementLocated(By.css('[data-testid="receipt-view"]')), 20000);
  const previewText = await preview.getText();
  for (const name of SALE) assert.match(previewText, new RegExp(name), `the preview names ${name}`);
  assert.ok(await driver.findElement(byText('button', 'Cetak Struk')).isEnabled(), 'the receipt can be printed');
  t.diagnostic(`paid: ${await screenshot(driver, 'quilby-gateway-paid')}`);
  assert.deepEqual(await localQuery(driver, 'SELECT id FROM draft_carts'), [], 'the saved cart is deleted once paid');

  // The charge names its sale as the gateway's external id.
  const sale = await getJson(cloud.apiBaseUrl, ownerToken, `/transactions/${encodeURIComponent(charge.ExternalID)}`);
  assert.equal(sale.status, 200, `GET the paid sale: ${JSON.stringify(sale.body)}`);
  assert.equal(sale.body.status, 'completed');
  assert.deepEqual(
    sale.body.payments.map((p) => [p.method, p.reference_id]),
    [['qris', charge.ID]],
    'the sale holds the one gateway payment',
  );

  // The program closes on the success screen and starts again: nothing to pay is offered.
  await program.stop({ keepData: true });
  program = await startProgram({ dataHome });
  driver = program.driver;
  await waitForShell(driver);
  await driver.findElement(By.xpath('//nav[@aria-label="Menu utama"]//*[normalize-space(.)="Kasir (POS)"]')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);
  await driver.wait(until.elementLocated(byText('p', 'Keranjang kosong')), 10000, 'the restarted program offers a cart');
  assert.equal((await driver.findElements(By.css('[data-testid="cart-line"]'))).length, 0, 'no line of the paid cart comes back');
  t.diagnostic(`after the restart: ${await screenshot(driver, 'quilby-gateway-restarted')}`);
});
