// Promotions and loyalty in the real program: the owner creates a promotion with a code, the
// cashier's device pulls it and sells with it to a customer, the usage history lists that
// sale, and the customer's loyalty profile shows the points it earned, read from the entry.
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
  waitForSeeding,
  waitForShell,
} from './lib/steps.mjs';

const CODE = 'KASIR10';
const PROMO = 'Promo Kasir 10%';
const CUSTOMER = 'Putri Ramadhani';
const SALE = ['Americano', 'Cafe Latte'];

let cloud;
let dataHome;
let program;

async function openScreen(driver, group, id) {
  const closed = await driver.findElements(By.css(`[data-group="${group}"] > button[aria-expanded="false"]`));
  if (closed.length > 0) await closed[0].click();
  await clickWhenFree(driver, () => driver.findElement(By.css(`[data-screen-id="${id}"]`)), `the menu entry ${id}`);
  await driver.wait(until.elementLocated(By.css(`[data-screen="${id}"]`)), 20000, `the screen ${id} did not open`);
}

async function toast(driver, text) {
  await driver.wait(until.elementLocated(By.xpath(`//*[@role="status"][contains(., ${JSON.stringify(text)})]`)), 20000, `no toast "${text}"`);
}

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-customers-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-customers-last').catch(() => undefined);
  await program?.stop();
  await cloud?.stop();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

test('a promotion made by the owner is used at the cashier, listed in its history, and the sale earns points', { timeout: 300000 }, async (t) => {
  program = await startProgram({ dataHome });
  const { driver } = program;

  // The owner's promotion with a code.
  await signInAs(driver, demoUser('owner'));
  await waitForShell(driver);
  await waitForSeeding(driver);
  await openScreen(driver, 'crm', 'promotions');
  await clickWhenFree(driver, () => driver.findElement(By.css('[data-tour="promotions-add"]')), 'the add button');
  const editor = await driver.wait(until.elementLocated(By.css('[data-testid="promotion-editor"]')), 10000);
  const field = (label) => editor.findElement(By.xpath(`.//label[starts-with(normalize-space(.), ${JSON.stringify(label)})]//*[self::input or self::textarea]`));
  await (await field('Nama Promosi')).sendKeys(PROMO);
  await (await field('Persentase (%)')).sendKeys('10');
  await (await field('Kode Promo')).sendKeys(CODE.toLowerCase());
  assert.equal(await (await field('Kode Promo')).getAttribute('value'), CODE, 'the code is upper-cased as typed');
  t.diagnostic(`editor: ${await screenshot(driver, 'quilby-promotion-editor')}`);
  await editor.findElement(byTextIn('button', 'Buat Promosi')).click();
  await toast(driver, 'Promosi dibuat');
  const card = await driver.wait(until.elementLocated(By.xpath(`//li[@data-testid][.//span[normalize-space(.)=${JSON.stringify(PROMO)}]]`)), 20000);
  assert.match(await card.getText(), /Aktif/);
  assert.match(await card.getText(), new RegExp(CODE));
  t.diagnostic(`promotions: ${await screenshot(driver, 'quilby-promotions-page')}`);

  // The cashier on the same device: the next sync brings the promotion into the local copy.
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Keluar')), 'the sign-out button');
  await signInAs(driver, { ...demoUser('cashier'), slug: demo.organization.slug });
  await waitForShell(driver);
  await driver.wait(
    async () => (await localQuery(driver, 'SELECT id FROM promotions WHERE promo_code = ?', [CODE])).length === 1,
    90000,
    'the device did not pull the new promotion',
  );

  await openCashierShift(driver, 100000);
  await fillCart(driver, SALE);
  await clickWhenFree(driver, () => driver.findElement(byTextStart('button', 'Bayar —')), 'the pay button');
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout"]')), 20000);
  await driver.findElement(By.css('input[placeholder="Cari pelanggan..."]')).sendKeys('Putri');
  await driver.wait(until.elementLocated(byTextStart('button', CUSTOMER)), 10000).click();
  await clickWhenFree(driver, () => driver.findElement(byTextIn('button', 'Punya kode promo?')), 'the promo button');
  await driver.wait(until.elementLocated(By.css('input[placeholder="Masukkan kode promo"]')), 10000).sendKeys(CODE);
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Pakai')), 'the apply button');
  const panel = await driver.wait(until.elementLocated(By.css('[data-testid="promo-panel"]')), 10000);
  await driver.wait(async () => (await panel.getText()).includes(PROMO), 20000, 'the code did not apply');
  t.diagnostic(`checkout: ${await screenshot(driver, 'quilby-promotion-checkout')}`);
  const cash = await driver.findElement(By.css('[data-testid="cash-panel"]'));
  await clickWhenFree(driver, () => cash.findElement(byText('button', 'Uang Pas')), 'the exact amount');
  await clickWhenFree(driver, () => cash.findElement(byTextStartIn('button', 'Bayar Tunai')), 'the cash pay button');
  await driver.wait(until.elementLocated(By.css('[data-screen="checkout-success"]')), 30000);
  const [sale] = await localQuery(driver, 'SELECT id, transaction_number, total, discount_amount FROM transactions');
  assert.ok(Number(sale.discount_amount) > 0, 'the sale carries the promotion discount');
  const total = Number(sale.total);
  const earned = Math.floor(total / 10000);
  await driver.findElement(byText('button', 'Transaksi Baru')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"]')), 20000);

  // The usage history lists the sale under the promotion.
  await driver.findElement(byText('button', 'Menu')).click();
  await waitForShell(driver);
  await openScreen(driver, 'crm', 'promotions');
  await driver.findElement(By.xpath('//button[@role="tab"][normalize-space(.)="Riwayat Penggunaan"]')).click();
  const use = await driver.wait(
    until.elementLocated(By.xpath(`//*[@data-testid="usage-history"]//li[contains(., ${JSON.stringify(sale.transaction_number)})]`)),
    30000,
    'the usage history does not list the sale',
  );
  const useText = await use.getText();
  assert.match(useText, new RegExp(PROMO.replace('%', '\\%')));
  assert.match(useText, new RegExp(CUSTOMER));
  t.diagnostic(`usage history: ${await screenshot(driver, 'quilby-promotion-usage')}`);

  // The customer's loyalty profile: the sale's entry as money and points.
  const ownerToken = await signInByEmail(cloud.apiBaseUrl, 'owner');
  const customers = await getJson(cloud.apiBaseUrl, ownerToken, `/customers?search=${encodeURIComponent('Putri')}`);
  const customer = customers.body.data[0];
  await openScreen(driver, 'crm', 'loyalty');
  const row = By.css(`[data-testid="loyalty-${customer.id}"] td p`);
  await driver.wait(until.elementLocated(row), 20000);
  await clickWhenFree(driver, () => driver.findElement(row), 'the customer row');
  const history = await driver.wait(until.elementLocated(By.css('[data-testid="points-history"]')), 20000);
  const money = `Rp${String.fromCharCode(160)}${total.toLocaleString('id-ID')}`;
  const entry = await driver.wait(
    async () => {
      for (const row of await history.findElements(By.css('li'))) {
        const text = await row.getText();
        if (text.includes(`+${earned} poin`)) return row;
      }
      return null;
    },
    30000,
    `the history shows no entry of +${earned} poin`,
  );
  const entryText = await entry.getText();
  assert.ok(entryText.replace(/\s/g, ' ').includes(money.replace(/\s/g, ' ')), `the entry shows ${money}: ${entryText}`);
  assert.match(entryText, /Dapat/);
  const balance = await getJson(cloud.apiBaseUrl, ownerToken, `/loyalty/balance/${customer.id}`);
  assert.equal(await driver.findElement(By.css('[data-testid="points-balance"]')).getText(), String(balance.body.current_balance));
  t.diagnostic(`loyalty profile: ${await screenshot(driver, 'quilby-loyalty-profile')}`);

  // The customers page counts the visit and the spending.
  await openScreen(driver, 'crm', 'customers');
  const listed = await driver.wait(until.elementLocated(By.css(`[data-testid="customer-${customer.id}"]`)), 20000);
  await driver.wait(async () => (await listed.getText()).replace(/\s/g, ' ').includes(money.replace(/\s/g, ' ')), 20000, 'the customers page does not show the spending');
  const cells = await listed.findElements(By.css('td'));
  assert.equal(await cells[3].getText(), '1', 'one visit');
  t.diagnostic(`customers: ${await screenshot(driver, 'quilby-customers-page')}`);
});
