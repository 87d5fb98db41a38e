// The owner sells at the cashier and finds the sale on the home dashboard: today's revenue and
// the last day of the seven-day trend.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, demoUser, getJson, signInByEmail, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import { addProduct, byText, clickWhenFree, byTextIn, byTextStart, byTextStartIn, localQuery, screenshot, waitForSeeding, waitForShell } from './lib/steps.mjs';

const menuEntry = (label) => By.xpath(`//nav[@aria-label="Menu utama"]//*[normalize-space(.)=${JSON.stringify(label)}]`);
const digits = (text) => String(text).replace(/\D/g, '');

let cloud;
let dataHome;

let program;

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-dashboard-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-dashboard-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  await cloud?.stop();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

test("the owner's cash sale shows on the home dashboard", { timeout: 240000 }, async (t) => {
  program = await startProgram({ dataHome });
  const { driver } = program;
  const owner = demoUser('owner');
  await driver.wait(until.elementLocated(byText('button', 'Login dengan email')), 30000).click();
  await driver.findElement(By.css('input[type="email"]')).sendKeys(owner.email);
  await driver.findElement(By.css('input[type="password"]')).sendKeys(owner.password);
  await driver.findElement(byText('button', 'Masuk')).click();
  await waitForShell(driver);
  await waitForSeeding(driver);

  // Home first: nothing sold today yet.
  await driver.wait(until.elementLocated(By.css('[data-screen="beranda"]')), 20000);
  const revenue = () =>
    driver.executeScript(`const v = document.querySelector('[data-card=revenue] [data-value]');
      return v && !v.querySelector('[data-loading]') ? v.textContent : null;`);
  await driver.wait(async () => (await revenue()) !== null, 20000, 'the dashboard did not load');
  assert.equal(digits(await revenue()), '0');

  // A shift and one cash sale at the cashier.
  await driver.findElement(menuEntry('Kasir (POS)')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Buka Shift Sekarang')), '"Buka Shift Sekarang"');
  const openDialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Buka Shift"]')), 10000);
  await openDialog.findElement(By.css('input')).sendKeys('100000');
  await openDialog.findElement(byTextIn('button', 'Buka Shift')).click();
  await driver.wait(until.elementLocated(byText('span', 'Shift aktif')), 20000);
  await addProduct(driver, 'Americano');
  await addProduct(driver, 'Cafe Latte');
  const takeaway = await driver.findElements(byText('button', 'Takeaway'));
  if (takeaway.length > 0) await takeaway[0].click();
  await clickWhenFree(driver, () => driver.findElement(byTextStart('button', 'Bayar —')), '"Bayar"');
  const cash = await driver.wait(until.elementLocated(By.css('[data-testid="cash-panel"]')), 20000);
  const amounts = await cash.findElements(byTextStartIn('button', 'Rp'));
  await amounts[amounts.length - 1].click();
  await cash.findElement(byTextStartIn('button', 'Bayar Tunai')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout-success"]')), 30000);
  const [sale] = await localQuery(driver, 'SELECT id, total FROM transactions');
  const total = Math.round(Number(sale.total));

  // The sale reaches the server, which the dashboard reads.
  const token = await signInByEmail(cloud.apiBaseUrl, 'owner');
  await driver.wait(async () => (await getJson(cloud.apiBaseUrl, token, `/transactions/${sale.id}`)).status === 200, 60000, 'the sale did not reach the server');
  await driver.findElement(byText('button', 'Transaksi Baru')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);

  // Back home: the cashier screen's way back to the shell, then the menu.
  await driver.findElement(byText('button', 'Menu')).click();
  await driver.wait(until.elementLocated(menuEntry('Beranda')), 10000).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="beranda"]')), 20000);
  await driver.wait(async () => digits(await revenue()) === String(total), 20000, `"Omzet Hari Ini" does not show ${total}`);
  const count = await driver.executeScript('return document.querySelector("[data-card=count] [data-value]").textContent');
  assert.equal(count, '1');
  const trend = JSON.parse(await driver.executeScript('return document.querySelector("[data-card=trend] [data-trend]").getAttribute("data-trend")'));
  assert.equal(trend[6], total, `the trend ends with today's sale: ${JSON.stringify(trend)}`);
  assert.ok(await driver.findElement(byText('h2', 'Tren 7 Hari')).isDisplayed());
  await driver.sleep(2000); // the chart draws itself in
  t.diagnostic(`dashboard: ${await screenshot(driver, 'quilby-home-dashboard')}`);
});
