// Digital payments from registration to refund, in the real program: the owner registers the
// business at the gateway, the gateway's control makes the account live, the cashier takes a
// QRIS payment that the control marks paid, the owner finds it in the reconciliation with its
// fee and net and refunds it in full; the server holds the refund and refuses a second one.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, demo, demoUser, getJson, signInByEmail, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import {
  byText,
  byTextIn,
  byTextStart,
  clickWhenFree,
  fillCart,
  openCashierShift,
  openScreen,
  screenshot,
  signInAs,
  signOut,
  waitForSeeding,
  waitForShell,
} from './lib/steps.mjs';

const SALE = ['Americano', 'Cafe Latte'];
const digits = (text) => String(text).replace(/\D/g, '');

let cloud;
let dataHome;
let program;

/** The demo organisation as it was before it registered at the gateway. */
function unregisteredDemo() {
  const seed = structuredClone(demo);
  delete seed.cashier.payment_gateway;
  return seed;
}

async function post(pathAndQuery, body, token) {
  const res = await fetch(`${cloud.apiBaseUrl}${pathAndQuery}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  return { status: res.status, body: await res.json().catch(() => null) };
}

before(async () => {
  cloud = await startCloud(cloudPort(), { seed: unregisteredDemo() });
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-payments-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-payments-last').catch(() => undefined);
  await program?.stop();
  await cloud?.stop();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

test('a digital payment from the business registering to its refund', { timeout: 240000 }, async (t) => {
  const owner = demoUser('owner');
  const ownerToken = await signInByEmail(cloud.apiBaseUrl, 'owner');
  const orgId = (await getJson(cloud.apiBaseUrl, ownerToken, '/users/me')).body.org_id;
  program = await startProgram({ dataHome });
  const { driver } = program;
  await signInAs(driver, { email: owner.email, password: owner.password });
  await waitForShell(driver);
  await waitForSeeding(driver);

  // Registration at the gateway.
  await openScreen(driver, 'settings', 'paymentOnboarding');
  await driver.wait(until.elementLocated(byText('h2', 'Daftar Akun Pembayaran')), 20000, 'no registration form');
  const fields = await driver.findElements(By.css('[data-screen="paymentOnboarding"] form input'));
  await fields[0].sendKeys(owner.email);
  await fields[1].sendKeys('Kopi Senja Nusantara');
  await driver.findElement(byText('button', 'Daftar Pembayaran Digital')).click();
  const invited = await driver.wait(until.elementLocated(By.css('[data-testid="onboarding-status"][data-status="INVITED"]')), 20000);
  assert.match(await invited.getText(), /Buka Xendit Dashboard/, 'the owner is sent to the gateway while it waits on them');
  t.diagnostic(`invited: ${await screenshot(driver, 'quilby-payment-onboarding')}`);

  // The gateway's checks pass.
  assert.equal((await post(`/test/gateway/accounts/${orgId}/status`, { status: 'LIVE' })).status, 200);
  await driver.findElement(byText('button', 'Refresh status')).click();
  const live = await driver.wait(until.elementLocated(By.css('[data-testid="onboarding-status"][data-status="LIVE"]')), 20000);
  assert.match(await live.getText(), /Pembayaran Digital Aktif!/);
  assert.doesNotMatch(await live.getText(), /Buka Xendit Dashboard/);
  t.diagnostic(`live: ${await screenshot(driver, 'quilby-payment-onboarding-live')}`);

  await openScreen(driver, 'settings', 'outlets');
  await driver.wait(until.elementLocated(byText('p', 'Kopi Senja Utara')), 20000);
  assert.ok(await driver.findElement(byText('p', '2 aktif dari 2 outlet')).isDisplayed());
  t.diagnostic(`outlets: ${await screenshot(driver, 'quilby-outlets')}`);

  // The cashier takes a QRIS payment through the gateway.
  await signOut(driver);
  const cashier = demoUser('cashier');
  await signInAs(driver, { slug: demo.organization.slug, pin: cashier.pin });
  await waitForShell(driver);
  await openCashierShift(driver, 100000);
  await fillCart(driver, SALE);
  await clickWhenFree(driver, () => driver.findElement(byTextStart('button', 'Bayar —')), 'the pay button');
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout"]')), 20000);
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'QRIS')), 'the gateway QRIS method');
  await driver.wait(until.elementLocated(byText('button', 'Buat Pembayaran QRIS')), 10000).click();
  await driver.wait(until.elementLocated(By.css('[data-testid="gateway-qr"]')), 20000, 'no QRIS for the charge');
  let charge;
  await driver.wait(
    async () => {
      const r = await getJson(cloud.apiBaseUrl, ownerToken, '/xendit-pos/payments');
      charge = r.body.payments?.find((c) => c.Status === 'PENDING');
      return !!charge;
    },
    20000,
    'the server holds no pending charge',
  );
  assert.equal((await post(`/test/gateway/${encodeURIComponent(charge.ID)}/status`, { status: 'PAID' })).status, 200);
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout-success"]')), 30000, 'the paid charge did not reach the success screen');
  const fee = charge.Amount - charge.AmountNetToWarung;
  assert.equal(fee, Math.round(charge.Amount * 0.007), 'QRIS costs 0.7 %');
  await driver.findElement(byText('button', 'Transaksi Baru')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);
  await driver.findElement(byText('button', 'Menu')).click();
  await waitForShell(driver);

  // The owner reconciles and refunds it.
  await signOut(driver);
  await signInAs(driver, { email: owner.email, password: owner.password });
  await waitForShell(driver);
  await openScreen(driver, 'settings', 'paymentReconciliation');
  await driver.wait(until.elementLocated(byText('p', '1 transaksi sukses')), 20000, 'the reconciliation does not count the payment');
  const cards = await driver.findElements(By.css('[data-screen="paymentReconciliation"] .text-2xl'));
  const shown = await Promise.all(cards.map(async (c) => digits(await c.getText())));
  assert.deepEqual(shown, [String(charge.Amount), String(fee), String(charge.AmountNetToWarung)], 'gross, fee and net');
  const byMethod = await driver.findElement(By.css('[data-testid="by-method"]')).getText();
  assert.match(byMethod, /qris/);
  t.diagnostic(`reconciliation: ${await screenshot(driver, 'quilby-payment-reconciliation')}`);

  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Transaksi & Refund →')), 'the way to the transactions');
  await driver.wait(until.elementLocated(By.css('[data-screen="paymentTransactions"]')), 20000);
  const row = await driver.wait(until.elementLocated(By.xpath(`//tr[.//*[normalize-space(.)=${JSON.stringify(charge.ExternalID)}]]`)), 20000);
  await row.findElement(byTextIn('button', 'Refund')).click();
  const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-labelledby="refund-title"]')), 10000);
  assert.match(await dialog.getText(), /QRIS hanya mendukung full refund/);
  await dialog.findElement(byTextIn('button', 'Konfirmasi Refund')).click();
  await driver.wait(until.elementLocated(byText('p', 'Refund berhasil dibuat. Customer akan menerima dana 1-14 hari kerja.')), 20000);
  t.diagnostic(`refunded: ${await screenshot(driver, 'quilby-payment-transactions')}`);

  const refunds = await getJson(cloud.apiBaseUrl, ownerToken, `/xendit-pos/payments/${encodeURIComponent(charge.ID)}/refunds`);
  assert.equal(refunds.status, 200);
  assert.deepEqual(
    refunds.body.refunds.map((r) => [r.amount, r.reason]),
    [[charge.Amount, 'REQUESTED_BY_CUSTOMER']],
  );
  const again = await post(`/xendit-pos/payments/${encodeURIComponent(charge.ID)}/refund`, { reason: 'DUPLICATE' }, ownerToken);
  assert.equal(again.status, 422, `a second refund: ${JSON.stringify(again.body)}`);
  const listed = await getJson(cloud.apiBaseUrl, ownerToken, '/xendit-pos/payments');
  assert.equal(listed.body.payments.find((c) => c.ID === charge.ID).Status, 'PAID', 'the payment stays PAID');
});
