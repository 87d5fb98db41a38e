// Changing organisation on a device with an unsent sale, in the real program: the other
// organisation's sign-in is refused and offers "Keluar", signing back in to the first sends the
// sale once, and after that the switch wipes the first organisation's data and downloads the
// other's.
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
  byTextStartIn,
  clickWhenFree,
  fillCart,
  localQuery,
  openCashierShift,
  screenshot,
  signInAs,
  signInCashierWithPin,
  waitForSeeding,
  waitForShell,
} from './lib/steps.mjs';

const OTHER = {
  organization_name: 'Toko Kelontong Lain',
  industry_type: 'retail',
  owner_name: 'Pemilik Lain',
  email: 'pemilik@kelontong.test',
  password: 'rahasia-kelontong-1',
  outlet_name: 'Kelontong Pusat',
};
const offlineBanner = By.xpath('//*[@role="status"][contains(., "Mode Offline")]');

let port;
let cloudDir;
let cloud;
let dataHome;
let program;

before(async () => {
  port = cloudPort();
  cloudDir = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-org-cloud-'));
  cloud = await startCloud(port, { dataDir: cloudDir });
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-org-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-org-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  await cloud?.stop();
  for (const dir of [dataHome, cloudDir]) if (dir) rmSync(dir, { recursive: true, force: true });
});

test('an unsent sale is sent before the device changes organisation', { timeout: 240000 }, async (t) => {
  const registered = await fetch(`${cloud.apiBaseUrl}/auth/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(OTHER),
  });
  assert.equal(registered.status, 201, `the other organisation registers: ${await registered.clone().text()}`);
  const otherOrg = (await registered.json()).user.org_id;
  const ownerToken = await signInByEmail(cloud.apiBaseUrl, 'owner');

  program = await startProgram({ dataHome });
  const { driver } = program;
  await signInCashierWithPin(driver);
  await waitForSeeding(driver);
  const firstOrg = await driver.executeScript('return localStorage.getItem("quilby_org_id")');
  const outletId = await driver.executeScript('return localStorage.getItem("quilby_outlet")');
  const [americano] = await localQuery(
    driver,
    "SELECT v.id FROM product_variants v JOIN products p ON p.id = v.product_id WHERE p.name = 'Americano'",
  );
  const stock = async () =>
    Number((await getJson(cloud.apiBaseUrl, ownerToken, `/inventory?outlet_id=${outletId}&variant_id=${americano.id}`)).body.data[0].quantity);
  const stockBefore = await stock();
  await openCashierShift(driver, 100000);

  // The server goes away; a cash sale waits in the outbox.
  await cloud.stop();
  await driver.wait(until.elementLocated(offlineBanner), 60000, 'the page did not notice the server was gone');
  await fillCart(driver, ['Americano']);
  await clickWhenFree(driver, () => driver.findElement(byTextStart('button', 'Bayar —')), 'the pay button');
  const cash = await driver.wait(until.elementLocated(By.css('[data-testid="cash-panel"]')), 20000);
  await cash.findElement(byTextIn('button', 'Uang Pas')).click();
  await cash.findElement(byTextStartIn('button', 'Bayar Tunai')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout-success"]')), 30000);
  await driver.findElement(byText('button', 'Transaksi Baru')).click();
  const [sale] = await localQuery(driver, 'SELECT id FROM transactions');
  const unsent = async () => Number((await localQuery(driver, 'SELECT COUNT(*) AS n FROM sync_changelog WHERE is_synced = 0'))[0].n);
  const waiting = await unsent();
  assert.ok(waiting > 0, 'the sale waits in the outbox');

  // Signed out, the server back, the other organisation signs in: refused, with a way out.
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Keluar')), 'the sign-out button');
  cloud = await startCloud(port, { dataDir: cloudDir });
  await signInAs(driver, { email: OTHER.email, password: OTHER.password });
  const refusal = await driver.wait(until.elementLocated(By.css('[role="alertdialog"]')), 60000, 'the other organisation is not refused');
  assert.match(await refusal.getText(), new RegExp(`Masih ada ${waiting} perubahan yang belum terkirim`));
  t.diagnostic(`refused: ${await screenshot(driver, 'quilby-org-refused')}`);
  assert.equal(await unsent(), waiting, 'the refusal keeps the outbox');
  await refusal.findElement(byTextIn('button', 'Keluar')).click();

  // Back in the first organisation the sale goes out, once.
  await signInAs(driver, { slug: demo.organization.slug, pin: demoUser('cashier').pin });
  await waitForShell(driver);
  await driver.wait(async () => (await unsent()) === 0, 60000, 'the waiting sale was not sent');
  const remote = await getJson(cloud.apiBaseUrl, ownerToken, `/transactions/${encodeURIComponent(sale.id)}`);
  assert.equal(remote.status, 200, 'the server holds the sale');
  assert.equal(await stock(), stockBefore - 1, 'the sale is counted once');
  t.diagnostic(`sent: ${await screenshot(driver, 'quilby-org-sent')}`);

  // Now the switch goes through: the first organisation's data goes, the other's comes.
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Keluar')), 'the sign-out button');
  await signInAs(driver, { email: OTHER.email, password: OTHER.password });
  await waitForShell(driver);
  await driver.wait(
    async () => (await localQuery(driver, "SELECT value FROM device_info WHERE key = 'last_seeded_org'"))[0]?.value === otherOrg,
    60000,
    'the other organisation was not downloaded',
  );
  await waitForSeeding(driver);
  assert.equal((await driver.findElements(By.css('[role="alertdialog"]'))).length, 0, 'no start-up error shows');
  assert.deepEqual(await localQuery(driver, 'SELECT id FROM transactions'), [], 'the first organisation’s sales are gone');
  assert.deepEqual(await localQuery(driver, 'SELECT id FROM products WHERE org_id = ?', [firstOrg]), []);
  const outlets = await localQuery(driver, 'SELECT org_id FROM outlets');
  assert.deepEqual(
    outlets.map((o) => o.org_id),
    [otherOrg],
    'the device holds the other organisation’s outlet only',
  );
  t.diagnostic(`switched: ${await screenshot(driver, 'quilby-org-switched')}`);
});
