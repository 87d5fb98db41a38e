// The owner sets up the receipt printer in the settings page: "Scan" lists a pseudo-terminal
// standing in for a USB printer, the 58 mm test page reaches it framed as a receipt, a port
// whose device is gone shows the host's reason; the business tabs load; and with the server
// stopped the offline tab offers no sync.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, demoUser, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import { canNameDevices, openPrinterPty } from './lib/pty.mjs';
import { byText, screenshot, waitForSeeding, waitForShell } from './lib/steps.mjs';

// High numbers no real adapter takes; the second has no device behind it.
const PRINTER = '/dev/ttyUSB97';
const GONE = '/dev/ttyUSB98';

let cloud;
let program;
let printer;
let dataHome;
let ttyDir;

async function toast(driver, text) {
  const el = await driver.wait(
    until.elementLocated(By.xpath(`//*[@role="status"][contains(., ${JSON.stringify(text)})]`)),
    20000,
    `no toast "${text}"`,
  );
  return el.getText();
}

/** A screenshot once the page has painted what it shows (a fresh tab may not be on screen yet). */
async function shot(driver, name) {
  await driver.executeAsyncScript(
    'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 300)));',
  );
  await screenshot(driver, name);
}

async function openTab(driver, id) {
  await driver.findElement(By.css(`[data-tab="${id}"]`)).click();
  await driver.wait(until.elementLocated(By.css(`[data-tab-panel="${id}"]`)), 10000);
}

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-settings-'));
  // What the program sees as /sys/class/tty: two USB serial adapters.
  ttyDir = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-tty-'));
  for (const name of ['ttyUSB97', 'ttyUSB98']) mkdirSync(path.join(ttyDir, name, 'device'), { recursive: true });
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-settings-last').catch(() => undefined);
  await program?.stop();
  await printer?.close();
  await cloud?.stop();
  for (const dir of [dataHome, ttyDir]) if (dir) rmSync(dir, { recursive: true, force: true });
});

test('printer set-up, test page on the pseudo-terminal, and the offline tab', { timeout: 240000, skip: !canNameDevices() && 'naming a device under /dev takes root' }, async () => {
  assert.equal(existsSync(GONE), false, `${GONE} must not exist on this machine`);
  printer = await openPrinterPty(PRINTER);
  program = await startProgram({ dataHome, sysClassTty: ttyDir });
  const { driver } = program;
  const owner = demoUser('owner');
  await driver.wait(until.elementLocated(byText('button', 'Login dengan email')), 30000).click();
  await driver.findElement(By.css('input[type="email"]')).sendKeys(owner.email);
  await driver.findElement(By.css('input[type="password"]')).sendKeys(owner.password);
  await driver.findElement(byText('button', 'Masuk')).click();
  await waitForShell(driver);
  await waitForSeeding(driver);

  const group = await driver.findElement(By.css('nav[aria-label="Menu utama"] [data-group="settings"] button[aria-expanded]'));
  if ((await group.getAttribute('aria-expanded')) === 'false') await group.click();
  await driver.findElement(By.xpath('//nav[@aria-label="Menu utama"]//*[normalize-space(.)="Pengaturan Umum"]')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="settings"]')), 20000);

  // The tab scans when it opens; "Scan" asks again.
  await openTab(driver, 'printer');
  await driver.findElement(byText('button', 'Scan')).click();
  await toast(driver, '2 port ditemukan');
  const select = await driver.findElement(By.css('select[aria-label="Printer Port (COM)"]'));
  const options = await driver.executeScript(
    'return [...arguments[0].options].map((o) => o.value)',
    select,
  );
  assert.deepEqual(options, ['', PRINTER, GONE]);
  await select.findElement(By.css(`option[value="${PRINTER}"]`)).click();
  await driver.findElement(By.xpath('//button[starts-with(normalize-space(.), "58mm")]')).click();
  await driver.findElement(byText('button', 'Simpan')).click();
  await toast(driver, `Printer: ${PRINTER}`);
  const stored = await driver.executeScript(
    'return [localStorage.getItem("quilby_printer_port"), localStorage.getItem("quilby_printer_width")]',
  );
  assert.deepEqual(stored, [PRINTER, '32']);
  await shot(driver, 'quilby-settings-printer');

  await driver.findElement(byText('button', 'Test Print')).click();
  await toast(driver, 'Test print berhasil!');
  await driver.wait(async () => printer.bytes().length > 0 && printer.bytes().subarray(-4).equals(Buffer.from([0x1d, 0x56, 0x42, 0x00])), 10000, 'the printer got no whole job');
  const job = printer.bytes();
  assert.deepEqual([...job.subarray(0, 5)], [0x1b, 0x40, 0x1b, 0x74, 0x00]);
  assert.deepEqual([...job.subarray(-7)], [0x1b, 0x64, 0x02, 0x1d, 0x56, 0x42, 0x00]);
  const lines = job.subarray(5, -7).toString('utf8').split('\n');
  assert.equal(lines[0], `${' '.repeat(7)}=== TEST PRINT ===`);
  assert.equal(lines[2], '-'.repeat(32));
  assert.equal(lines[3], `Port${' '.repeat(32 - 4 - PRINTER.length)}${PRINTER}`);
  assert.equal(lines[4], `Lebar${' '.repeat(32 - 5 - 11)}32 karakter`);

  // The adapter that is listed but has no device: the host says why.
  await select.findElement(By.css(`option[value="${GONE}"]`)).click();
  await driver.findElement(byText('button', 'Test Print')).click();
  const refused = await toast(driver, 'Gagal: ');
  assert.match(refused, /Gagal: Print failed: .*ttyUSB98/);
  await shot(driver, 'quilby-settings-printer-refused');

  // The business tabs as the owner sees them.
  for (const [tab, ready] of [
    ['receipt', '[data-preview-width]'],
    ['loyalty', '[data-validity]'],
    ['comp', '[data-category]'],
  ]) {
    await openTab(driver, tab);
    await driver.wait(until.elementLocated(By.css(ready)), 20000, `the ${tab} tab did not load`);
    await shot(driver, `quilby-settings-${tab}`);
  }
  await openTab(driver, '2fa');
  await driver.wait(until.elementLocated(byText('button', 'Aktifkan 2FA')), 20000).click();
  await driver.wait(until.elementLocated(By.css('[data-2fa="setup"] svg')), 20000);
  await shot(driver, 'quilby-settings-2fa');
  await driver.findElement(byText('button', 'Batal')).click();

  // Without the server: offline, and no sync to start.
  await openTab(driver, 'offline');
  await driver.wait(async () => (await driver.findElement(By.css('[data-figure="connection"]')).getText()) === 'Online', 30000);
  await cloud.stop();
  cloud = null;
  const syncButton = await driver.findElement(byText('button', 'Sync Sekarang'));
  await driver.wait(async () => !(await syncButton.isEnabled()), 60000, '"Sync Sekarang" stayed enabled without the server');
  assert.equal(await driver.findElement(By.css('[data-figure="sync-status"]')).getText(), 'Offline');
  assert.equal(await driver.findElement(By.css('[data-figure="connection"]')).getText(), 'Offline');
  await shot(driver, 'quilby-settings-offline');
});
