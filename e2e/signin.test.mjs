// Signing in to the real program: the cashier with a PIN under the organisation code, then the
// owner with e-mail and password, and the session surviving a restart.
//
// The page may only reach the cloud address the program was built for (the security policy
// names it), so quilby-server is started on that address's port, read from the build's
// settings. A build configured with -DQUILBY_API_BASE_URL=http://localhost:<port>/api/v1 runs
// this journey on that port.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, demo, demoUser, startCloud } from './lib/cloud.mjs';
import { invokeFromPage, startProgram } from './lib/program.mjs';
import { byText, menuLabels, screenshot, userName, waitForShell } from './lib/steps.mjs';

const cashier = demoUser('cashier');
const owner = demoUser('owner');

let cloud;
let dataHome;
let program;

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-signin-'));
});

after(async () => {
  await program?.stop({ keepData: true });
  await cloud?.stop();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

test('the cashier signs in with a PIN, the owner with e-mail, and the session survives a restart', async (t) => {
  program = await startProgram({ dataHome });
  let { driver } = program;

  // PIN under the organisation code; the field drops what a code cannot hold.
  const code = await driver.wait(until.elementLocated(By.css('input[placeholder^="contoh"]')), 30000);
  await code.sendKeys(demo.organization.slug.toUpperCase() + ' ');
  assert.equal(await code.getAttribute('value'), demo.organization.slug);
  await driver.findElement(byText('button', 'Lanjut')).click();
  for (const digit of cashier.pin) await driver.findElement(byText('button', digit)).click();
  await waitForShell(driver);

  const dbFile = path.join(dataHome, 'id.quilby.pos', 'quilby.db');
  assert.ok(existsSync(dbFile), 'the start-up creates quilby.db');
  assert.equal(await userName(driver), cashier.name);
  assert.deepEqual(await menuLabels(driver), ['ops', 'catalog', 'crm', 'comms', 'reports', 'settings']);
  assert.equal((await driver.findElements(byText('span', 'Jurnal Umum'))).length, 0);

  // The device registration and the first download, when the server speaks the sync protocol.
  const probe = await fetch(`${cloud.apiBaseUrl}/sync/status`);
  if (probe.status === 404) {
    // Without them the first download fails, and the start-up overlay says so over the shell.
    await driver.wait(until.elementLocated(byText('h2', 'Gagal Menyiapkan Data')), 20000);
    await screenshot(driver, 'quilby-signed-in-cashier');
    t.skip('quilby-server has no /sync endpoints yet: the device cannot register, so the journey stops here');
    return;
  } else {
    await driver.wait(async () => {
      const r = await invokeFromPage(driver, 'db_query', { sql: "SELECT value FROM device_info WHERE key = 'seeding_complete'", params: [] });
      return r.ok?.[0]?.value === 'true';
    }, 60000);
    const id = await invokeFromPage(driver, 'db_query', { sql: "SELECT value FROM device_info WHERE key = 'device_id'", params: [] });
    assert.equal(typeof id.ok[0].value, 'string');
    const products = await invokeFromPage(driver, 'db_query', { sql: 'SELECT COUNT(*) AS n FROM products', params: [] });
    assert.ok(products.ok[0].n > 0, 'the first download fills the catalogue');
  }
  const shot = await screenshot(driver, 'quilby-signed-in-cashier');
  t.diagnostic(`screenshot: ${shot}`);

  // Sign out, then in again as the owner with e-mail and password.
  await driver.findElement(byText('button', 'Keluar')).click();
  await driver.wait(until.elementLocated(byText('h1', 'Masukkan PIN')), 20000);
  await driver.findElement(byText('button', demo.organization.slug)).click();
  await driver.findElement(byText('button', 'Login dengan email')).click();
  await driver.findElement(By.css('input[type="email"]')).sendKeys(owner.email);
  await driver.findElement(By.css('input[type="password"]')).sendKeys(owner.password);
  await driver.findElement(byText('button', 'Masuk')).click();
  await waitForShell(driver);
  await driver.wait(async () => (await userName(driver)) === owner.name, 20000);
  assert.ok((await menuLabels(driver)).includes('finance'));
  await screenshot(driver, 'quilby-signed-in-owner');

  // A restart signs the owner in again from the stored session.
  await program.stop({ keepData: true });
  program = await startProgram({ dataHome });
  driver = program.driver;
  await waitForShell(driver);
  assert.equal(await userName(driver), owner.name);
});
