// Search on the cashier screen of the real program: the time from a keystroke in the search field
// to the laid-out product grid, with 10,000 products in the local store, against the same screen
// with 40 products in the same run (the floor). Keystrokes type "kopi" and take it back, so the
// last backspace brings every product back; medians over several rounds.
//
// The time runs from the keydown event's own time stamp to a forced layout in the first task
// after the input event (the screen's update of a keystroke is done by then).
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
process.env.QUILBY_BUILD_DIR ??= path.resolve(root, process.argv[2] ?? 'build');
const e2e = (p) => import(pathToFileURL(path.join(root, 'e2e', p)).href);
const { By, Key, until } = await import(pathToFileURL(createRequire(path.join(root, 'e2e', 'package.json')).resolve('selenium-webdriver')).href);
const { cloudPort, startCloud } = await e2e('lib/cloud.mjs');
const { invokeFromPage, startProgram } = await e2e('lib/program.mjs');
const { byText, byTextIn, localQuery, signInCashierWithPin, waitForSeeding } = await e2e('lib/steps.mjs');

const BIG = 10_000;
const SMALL = 40;
const ROUNDS = 5;
const QUERY = 'kopi';
const SEARCH = 'input[placeholder="Cari produk, SKU, barcode..."]';
const posEntry = By.xpath('//nav[@aria-label="Menu utama"]//*[normalize-space(.)="Kasir (POS)"]');

const FIRST = ['Kopi', 'Teh', 'Roti', 'Nasi', 'Mie', 'Es', 'Jus', 'Kue', 'Ayam', 'Sate'];
const SECOND = ['Susu', 'Manis', 'Pedas', 'Goreng', 'Bakar', 'Jahe', 'Coklat', 'Keju', 'Pandan', 'Original'];

/** `count` products of one variant each, with stock at the outlet, written as the seeding would. */
async function addProducts(driver, count, from, outletId, categories) {
  const rows = Array.from({ length: count }, (_, k) => {
    const i = from + k;
    const id = `bench-${i}`;
    return {
      product: [id, 'bench-org', categories[i % categories.length] ?? null, `${FIRST[i % 10]} ${SECOND[Math.floor(i / 10) % 10]} ${String(i).padStart(5, '0')}`, 1],
      variant: [`${id}-v`, id, 'Regular', `BN-${String(i).padStart(5, '0')}`, 10000 + (i % 50) * 500, 1],
      stock: [`${id}-i`, `${id}-v`, outletId, 3 + (i % 40)],
    };
  });
  const insert = (table, columns, list) => [`INSERT INTO ${table} (${columns.join(', ')}) VALUES ${list.map(() => `(${columns.map(() => '?').join(', ')})`).join(', ')}`, list.flat()];
  for (let i = 0; i < rows.length; i += 500) {
    const part = rows.slice(i, i + 500);
    const r = await invokeFromPage(driver, 'db_tx', {
      statements: [
        insert('products', ['id', 'org_id', 'category_id', 'name', 'is_active'], part.map((x) => x.product)),
        insert('product_variants', ['id', 'product_id', 'variant_name', 'sku', 'price', 'is_active'], part.map((x) => x.variant)),
        insert('inventory_items', ['id', 'variant_id', 'outlet_id', 'quantity'], part.map((x) => x.stock)),
      ],
    });
    if (r.error) throw new Error(`adding products: ${r.error}`);
  }
}

const INSTALL = `
  if (!window.__searchBench) {
    const bench = (window.__searchBench = { samples: [], start: 0 });
    document.addEventListener('keydown', (e) => { bench.start = e.timeStamp; }, true);
    window.addEventListener('input', () => {
      const start = bench.start;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        document.body.getBoundingClientRect();
        void document.body.offsetHeight;
        bench.samples.push({
          ms: performance.now() - start,
          tiles: document.querySelectorAll('[data-testid="product-tile"]').length,
          query: document.querySelector(${JSON.stringify(SEARCH)})?.value ?? '',
        });
      };
      channel.port2.postMessage(null);
    });
  }
  window.__searchBench.samples = [];`;

/** Opens the screen afresh (so it loads the catalogue as it is now) and times the keystrokes. */
async function timeKeystrokes(driver, products) {
  await driver.findElement(byText('button', 'Menu')).click();
  await driver.wait(until.elementLocated(posEntry), 20000).click();
  await driver.wait(until.elementLocated(By.css('[data-testid="product-tile"]')), 60000);
  await driver.findElement(byText('button', 'Cari produk...')).click();
  const input = await driver.wait(until.elementLocated(By.css(SEARCH)), 10000);
  await driver.executeScript(INSTALL);
  const keys = [...QUERY, ...Array(QUERY.length).fill(Key.BACK_SPACE)];
  let expected = 0;
  for (let round = 0; round < ROUNDS + 1; round++) {
    for (const key of keys) {
      await input.sendKeys(key);
      expected += 1;
      await driver.wait(async () => (await driver.executeScript('return window.__searchBench.samples.length')) >= expected, 30000, 'a keystroke never reached the grid');
    }
  }
  // The first round warms the page up.
  const samples = (await driver.executeScript('return window.__searchBench.samples')).slice(keys.length);
  const all = samples.filter((s) => s.query === '');
  if (all.length === 0) throw new Error('no keystroke brought every product back');
  const shown = await driver.executeScript(`return document.querySelectorAll('[data-testid="product-tile"]').length`);
  return { products, samples, backToAll: all.map((s) => s.ms), shown };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p90 = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.9)];

async function main() {
  const dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-bench-search-'));
  const cloud = await startCloud(cloudPort());
  const program = await startProgram({ dataHome });
  const { driver } = program;
  try {
    await signInCashierWithPin(driver);
    await waitForSeeding(driver);
    const outletId = await driver.executeScript('return localStorage.getItem("quilby_outlet")');
    const categories = (await localQuery(driver, 'SELECT id FROM categories')).map((c) => c.id);
    const seeded = Number((await localQuery(driver, 'SELECT COUNT(*) AS n FROM products WHERE is_active = 1'))[0].n);
    if (seeded > SMALL) throw new Error(`the demo organisation has ${seeded} products, more than ${SMALL}`);
    await addProducts(driver, SMALL - seeded, 0, outletId, categories);

    // The screen sells only after a shift is open.
    await driver.findElement(posEntry).click();
    await driver.wait(until.elementLocated(byText('button', 'Buka Shift Sekarang')), 30000).click();
    const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Buka Shift"]')), 10000);
    await dialog.findElement(By.css('input')).sendKeys('0');
    await dialog.findElement(byTextIn('button', 'Buka Shift')).click();
    await driver.wait(async () => (await driver.findElements(By.css('[data-testid="shift-gate"]'))).length === 0, 20000);

    const small = await timeKeystrokes(driver, SMALL);
    await addProducts(driver, BIG - SMALL, SMALL, outletId, categories);
    const big = await timeKeystrokes(driver, BIG);

    const line = (r) => {
      const ms = r.samples.map((s) => s.ms);
      return `${String(r.products).padStart(6)} products: median ${median(ms).toFixed(1)} ms, p90 ${p90(ms).toFixed(1)} ms, back to every product ${median(r.backToAll).toFixed(1)} ms; ${r.shown} tiles in the page`;
    };
    console.log(`search: keystroke to laid-out grid, ${big.samples.length} keystrokes each ("${QUERY}" typed and taken back)`);
    console.log(`  ${line(small)}`);
    console.log(`  ${line(big)}`);
    const ratio = median(big.samples.map((s) => s.ms)) / median(small.samples.map((s) => s.ms));
    console.log(`  ratio ${ratio.toFixed(2)} (target <= 2.5), ${median(big.samples.map((s) => s.ms)).toFixed(1)} ms (goal < 50 ms)`);
  } finally {
    await program.stop();
    await cloud.stop();
    rmSync(dataHome, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`bench/search failed: ${error?.stack ?? error}`);
  process.exitCode = 1;
});
