// The owner's catalogue in the real program: a new product with a photo, its stock adjusted on
// the stock page, and the cashier screen of the same device showing it with that stock once
// the next sync has pulled both changes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { deflateSync } from 'node:zlib';
import { By, until } from 'selenium-webdriver';
import { cloudPort, demoUser, getJson, signInByEmail, startCloud } from './lib/cloud.mjs';
import { startProgram } from './lib/program.mjs';
import { byText, byTextIn, localQuery, openMenuEntry, screenshot, waitForSeeding, waitForShell, waitForToast } from './lib/steps.mjs';

const NAME = 'Singkong Keju Lumer';
const PRICE = 18000;
const STOCK = 15;

let cloud;
let dataHome;
let program;
let photoDir;

/** A small solid-colour PNG: eight-bit RGB rows, each led by filter byte 0. */
function pngFile(file, size, [r, g, b]) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: size }, () => [r, g, b]).flat())]);
  const pixels = deflateSync(Buffer.concat(Array.from({ length: size }, () => row)));
  writeFileSync(
    file,
    Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk('IHDR', header),
      chunk('IDAT', pixels),
      chunk('IEND', Buffer.alloc(0)),
    ]),
  );
  return file;
}

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-catalogue-'));
  photoDir = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-photo-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-catalogue-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  await cloud?.stop();
  for (const dir of [dataHome, photoDir]) if (dir) rmSync(dir, { recursive: true, force: true });
});

test('the owner adds a product with a photo and its stock, and the cashier screen shows both after a sync', { timeout: 240000 }, async (t) => {
  const owner = demoUser('owner');
  program = await startProgram({ dataHome });
  const { driver } = program;
  await driver.wait(until.elementLocated(byText('button', 'Login dengan email')), 30000).click();
  const email = await driver.wait(until.elementLocated(By.css('input[type="email"]')), 30000);
  await email.sendKeys(owner.email);
  await driver.findElement(By.css('input[type="password"]')).sendKeys(owner.password);
  await driver.findElement(byText('button', 'Masuk')).click();
  await waitForShell(driver);
  await waitForSeeding(driver);
  const outletId = await driver.executeScript('return localStorage.getItem("quilby_outlet")');
  assert.ok(outletId, 'the owner works at a selected outlet');

  // The products page: a new product, its photo uploaded at once.
  await openMenuEntry(driver, 'catalog', 'Kelola Produk', 'products');
  await driver.wait(until.elementLocated(By.css('[data-screen="products"] tbody tr[data-testid^="product-"]')), 20000);
  await driver.findElement(By.css('[data-tour="products-add"]')).click();
  const form = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-labelledby="product-form-title"]')), 10000);
  const input = async (label) => form.findElement(By.xpath(`.//label[starts-with(normalize-space(.), ${JSON.stringify(label)})]/following::*[self::input or self::textarea or self::select][1]`));
  await (await input('Nama')).sendKeys(NAME);
  await (await input('Harga (Rp)')).sendKeys(String(PRICE));
  await (await input('HPP (Rp)')).sendKeys('9000');
  await (await input('SKU')).sendKeys('SKL-1');
  await form.findElement(By.css('input[type="file"]')).sendKeys(pngFile(path.join(photoDir, 'singkong.png'), 96, [245, 158, 11]));
  await waitForToast(driver, 'Gambar diupload');
  await driver.wait(async () => (await form.findElements(By.css('img[src*="/uploads/"]'))).length === 1, 10000, 'the form shows no preview');
  const add = await form.findElement(byTextIn('button', 'Tambah'));
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', add);
  t.diagnostic(`product form: ${await screenshot(driver, 'quilby-product-form')}`);
  await add.click();
  await waitForToast(driver, 'Produk ditambahkan');

  // The shot shows it beside the demo's other cheese product.
  await driver.findElement(By.css('[data-screen="products"] input[placeholder="Cari produk..."]')).sendKeys('Keju');
  const row = await driver.wait(until.elementLocated(By.xpath(`//tr[.//p[normalize-space(.)=${JSON.stringify(NAME)}]]`)), 20000);
  await driver.wait(async () => (await driver.findElements(By.css('[data-screen="products"] tbody tr'))).length === 2, 20000, 'the search does not settle');
  const photo = await row.findElement(By.css('img'));
  await driver.wait(async () => driver.executeScript('return arguments[0].complete && arguments[0].naturalWidth > 0', photo), 10000, 'the photo does not load');
  assert.match(await row.getText(), /SKU: SKL-1/);
  assert.match(await row.getText(), /50%/);
  t.diagnostic(`products page: ${await screenshot(driver, 'quilby-products-page')}`);

  // Its stock on the stock page: an adjustment from 0.
  await openMenuEntry(driver, 'catalog', 'Stok Produk', 'inventory');
  await driver.findElement(By.css('[data-screen="inventory"] input[placeholder="Cari..."]')).sendKeys('Keju');
  const stockRow = await driver.wait(until.elementLocated(By.xpath(`//tr[.//p[normalize-space(.)=${JSON.stringify(NAME)}]]`)), 20000);
  assert.match(await stockRow.getText(), /Habis/);
  await stockRow.findElement(By.css('button[aria-label="Adjust"]')).click();
  const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-labelledby="stock-adjust-title"]')), 10000);
  await dialog.findElement(By.css('input[placeholder="10 atau -5"]')).sendKeys(String(STOCK));
  await dialog.findElement(By.xpath('.//option[normalize-space(.)="Pembelian"]')).click();
  await dialog.findElement(byTextIn('button', 'Simpan')).click();
  await waitForToast(driver, 'Stok disesuaikan');
  await driver.wait(async () => /15 pcs/.test(await driver.findElement(By.xpath(`//tr[.//p[normalize-space(.)=${JSON.stringify(NAME)}]]`)).getText()), 20000, 'the row does not show the new stock');
  const token = await signInByEmail(cloud.apiBaseUrl, 'owner');
  const onServer = await getJson(cloud.apiBaseUrl, token, `/inventory?outlet_id=${outletId}&search=${encodeURIComponent(NAME)}`);
  assert.equal(Number(onServer.body.data[0].quantity), STOCK);
  await driver.wait(async () => (await driver.findElements(By.css('[data-screen="inventory"] tbody tr'))).length === 2, 20000, 'the search does not settle');
  t.diagnostic(`inventory page: ${await screenshot(driver, 'quilby-inventory-page')}`);

  // The device pulls both changes at its next sync; the cashier screen reads them locally.
  await driver.wait(async () => {
    const rows = await localQuery(driver, 'SELECT i.quantity FROM inventory_items i JOIN product_variants v ON v.id = i.variant_id JOIN products p ON p.id = v.product_id WHERE p.name = ? AND i.outlet_id = ?', [NAME, outletId]);
    return Number(rows?.[0]?.quantity) === STOCK;
  }, 90000, 'the next sync did not bring the product and its stock');
  await openMenuEntry(driver, 'catalog', 'Kasir (POS)', 'pos');
  const gate = await driver.findElements(byText('button', 'Buka Shift Sekarang'));
  if (gate.length > 0) {
    await gate[0].click();
    const open = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Buka Shift"]')), 10000);
    await open.findElement(By.css('input')).sendKeys('100000');
    await open.findElement(byTextIn('button', 'Buka Shift')).click();
    await driver.wait(async () => (await driver.findElements(By.css('[data-testid="shift-gate"]'))).length === 0, 20000, 'the shift gate stays');
  }
  await driver.findElement(By.xpath('//*[@data-screen="pos"]//button[normalize-space(.)="Cari produk..."]')).click();
  await driver.wait(until.elementLocated(By.css('[data-screen="pos"] input[placeholder^="Cari produk"]')), 10000).sendKeys('Keju');
  const tile = await driver.wait(until.elementLocated(By.xpath(`//button[@data-testid="product-tile"][.//p[normalize-space(.)=${JSON.stringify(NAME)}]]`)), 30000);
  await driver.wait(async () => (await tile.getText()).includes(String(STOCK)), 20000, 'the tile does not show the stock');
  assert.ok((await tile.findElements(By.css('img[src*="/uploads/"]'))).length === 1, 'the tile shows the photo');
  t.diagnostic(`cashier screen: ${await screenshot(driver, 'quilby-catalogue-cashier')}`);
});
