// The owner sells for cash while the server is away; once it is back the sale syncs, the
// server books it, the device's copy of the books receives the journal, and the owner finds it
// among the journals as "pos_sale" and in the ledger of the cash account 1101.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, demoUser, getJson, signInByEmail, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import { byText, byTextStart, byTextStartIn, clickWhenFree, fillCart, localQuery, openCashierShift, screenshot, waitForSeeding, waitForShell } from './lib/steps.mjs';

const menuEntry = (label) => By.xpath(`//nav[@aria-label="Menu utama"]//*[normalize-space(.)=${JSON.stringify(label)}]`);
const offlineBanner = By.xpath('//*[@role="status"][contains(., "Mode Offline")]');
const digits = (text) => String(text).replace(/\D/g, '');

let port;
let cloudDir;
let cloud;
let dataHome;
let program;

before(async () => {
  port = cloudPort();
  cloudDir = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-books-cloud-'));
  cloud = await startCloud(port, { dataDir: cloudDir });
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-books-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-books-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  await cloud?.stop();
  for (const dir of [dataHome, cloudDir]) if (dir) rmSync(dir, { recursive: true, force: true });
});

test('an offline cash sale reaches the books: the journals and the cash ledger', { timeout: 240000 }, async (t) => {
  // The books count days in the shop's zone, and so does the desktop in the shop.
  program = await startProgram({ dataHome, env: { TZ: 'Asia/Jakarta' } });
  const { driver } = program;
  const owner = demoUser('owner');
  await driver.wait(until.elementLocated(byText('button', 'Login dengan email')), 30000).click();
  await driver.findElement(By.css('input[type="email"]')).sendKeys(owner.email);
  await driver.findElement(By.css('input[type="password"]')).sendKeys(owner.password);
  await driver.findElement(byText('button', 'Masuk')).click();
  await waitForShell(driver);
  await waitForSeeding(driver);
  // The device keeps a copy of the books, seeded with the organisation's chart.
  const chart = await localQuery(driver, "SELECT name FROM chart_of_accounts WHERE code = '1101'");
  assert.equal(chart[0]?.name, 'Kas', 'the seeded chart holds the cash account');

  await openCashierShift(driver, 100000);
  await fillCart(driver, ['Americano', 'Cafe Latte']);
  await cloud.stop();
  await driver.wait(until.elementLocated(offlineBanner), 60000, 'the page did not notice the server was gone');
  await clickWhenFree(driver, () => driver.findElement(byTextStart('button', 'Bayar —')), 'the pay button');
  const cash = await driver.wait(until.elementLocated(By.css('[data-testid="cash-panel"]')), 20000);
  const amounts = await cash.findElements(byTextStartIn('button', 'Rp'));
  await amounts[amounts.length - 1].click();
  await cash.findElement(byTextStartIn('button', 'Bayar Tunai')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout-success"]')), 30000);
  const [sale] = await localQuery(driver, 'SELECT id, transaction_number, total FROM transactions');
  const total = Math.round(Number(sale.total));
  await driver.findElement(byText('button', 'Transaksi Baru')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);

  // The server is back on the same database: the sale goes up, its journal comes down.
  cloud = await startCloud(port, { dataDir: cloudDir });
  const token = await signInByEmail(cloud.apiBaseUrl, 'owner');
  await driver.wait(async () => (await getJson(cloud.apiBaseUrl, token, `/transactions/${sale.id}`)).status === 200, 90000, 'the sale did not reach the server');
  let copy = [];
  await driver.wait(
    async () => {
      copy = await localQuery(driver, "SELECT id, entry_number, status, total_debit FROM journal_entries WHERE source_type = 'pos_sale' AND source_id = ?", [sale.id]);
      return copy.length === 1;
    },
    90000,
    "the sale's journal did not reach the device",
  );
  const journal = copy[0];
  assert.equal(journal.status, 'posted');
  assert.equal(Math.round(Number(journal.total_debit)), total);
  const cashLine = await localQuery(driver, "SELECT debit FROM journal_entry_lines WHERE journal_id = ? AND account_code = '1101'", [journal.id]);
  assert.equal(Math.round(Number(cashLine[0]?.debit)), total, 'the device holds the cash line of the journal');

  // The journals page lists it as the server's own entry for the sale.
  await driver.findElement(byText('button', 'Menu')).click();
  const finance = await driver.wait(until.elementLocated(By.css('[data-group="finance"] > button')), 10000);
  if ((await finance.getAttribute('aria-expanded')) !== 'true') await finance.click();
  await driver.wait(until.elementLocated(menuEntry('Jurnal Umum')), 10000).click();
  const row = await driver.wait(until.elementLocated(By.xpath(`//tr[td[normalize-space(.)=${JSON.stringify(journal.entry_number)}]]`)), 30000);
  const cells = await row.findElements(By.css('td'));
  assert.equal(await cells[2].getText(), `Penjualan ${sale.transaction_number}`);
  assert.match(await cells[3].getText(), /^pos_sale\s*auto$/);
  assert.equal(await cells[4].getText(), 'posted');
  assert.equal(digits(await cells[5].getText()), String(total));
  t.diagnostic(`journals: ${await screenshot(driver, 'quilby-books-journals')}`);

  // The cash account's ledger over this month shows the sale's debit and the balance after it.
  await driver.findElement(menuEntry('Buku Besar')).click();
  const account = await driver.wait(until.elementLocated(By.css('select[aria-label="Akun"]')), 20000);
  await driver.wait(async () => (await account.findElements(By.css('option[value="1101"]'))).length === 1, 20000, 'the chart did not load');
  await account.findElement(By.css('option[value="1101"]')).click();
  await driver.findElement(byText('button', 'Tampilkan')).click();
  await driver.wait(until.elementLocated(byText('p', '1101 — Kas (asset)')), 20000);
  const line = await driver.wait(until.elementLocated(By.xpath(`//tr[td[normalize-space(.)=${JSON.stringify(journal.entry_number)}]]`)), 20000);
  const ledger = await line.findElements(By.css('td'));
  assert.equal(await ledger[2].getText(), `Penjualan ${sale.transaction_number}`);
  assert.equal(digits(await ledger[3].getText()), String(total), 'the debit is the sale');
  assert.equal(digits(await ledger[5].getText()), String(total), 'the balance is the sale on a fresh cash account');
  t.diagnostic(`ledger: ${await screenshot(driver, 'quilby-books-ledger')}`);

  // And the dashboard counts it as this month's revenue and today's cash.
  await driver.findElement(menuEntry('Dashboard')).click();
  const cashCard = await driver.wait(until.elementLocated(By.css('[data-testid="kpi-Saldo Kas"] [data-testid="kpi-value"]')), 30000);
  await driver.wait(async () => digits(await cashCard.getText()) === String(total), 30000, 'the cash balance does not show the sale');
  await driver.sleep(1500); // the charts draw themselves in
  t.diagnostic(`accounting dashboard: ${await screenshot(driver, 'quilby-books-dashboard')}`);
  await driver.executeScript('document.querySelector("[data-testid=daily-revenue]").scrollIntoView()');
  await driver.sleep(500);
  t.diagnostic(`its charts: ${await screenshot(driver, 'quilby-books-dashboard-charts')}`);
});
