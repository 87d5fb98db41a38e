// Stock counted and moved in the real program: the manager counts every variant at the main
// outlet and submits the count, the owner approves it; a transfer from the main outlet to the
// other is approved, sent and received short. The server's stock and journals match what the
// pages did, and the cashier's device at the main outlet follows after its sync.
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
  clickWhenFree,
  localQuery,
  openScreen,
  retype,
  screenshot,
  signInAs,
  signOut,
  waitForSeeding,
  waitForShell,
} from './lib/steps.mjs';

let cloud;
let dataHome;
let program;

before(async () => {
  cloud = await startCloud(cloudPort());
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-stock-'));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-stock-last').catch(() => undefined);
  await program?.stop();
  await cloud?.stop();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

const label = (item) => (item.variant_name ? `${item.product_name} — ${item.variant_name}` : item.product_name);

/** Clicks the button of a confirmation. */
async function confirm(driver, text) {
  const dialog = await driver.wait(until.elementLocated(By.css('[role="alertdialog"]')), 10000);
  await dialog.findElement(byTextIn('button', text)).click();
  await driver.wait(until.stalenessOf(dialog), 10000);
}

/** Lines summed per account, as [code, debit, credit]. */
function lines(journal) {
  return journal.lines.map((l) => [l.account_code, Math.round(l.debit), Math.round(l.credit)]);
}

test('a full count submitted and approved, and a transfer received short', { timeout: 240000 }, async (t) => {
  const ownerToken = await signInByEmail(cloud.apiBaseUrl, 'owner');
  const api = (p) => getJson(cloud.apiBaseUrl, ownerToken, p);
  const outlets = (await api('/outlets')).body.data;
  const main = outlets.find((o) => o.code === 'KSP');
  const other = outlets.find((o) => o.code === 'KSU');
  const stockAt = async (variant, outlet) =>
    Number((await api(`/inventory?outlet_id=${outlet}&variant_id=${variant}`)).body.data[0]?.quantity ?? 0);

  // The demo's products carry no cost: two of them get one, so counts and losses have a value.
  const put = (p, body) =>
    fetch(`${cloud.apiBaseUrl}${p}`, {
      method: 'PUT',
      headers: { Authorization: `Bearer ${ownerToken}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
  const products = (await api('/products?per_page=100')).body.data;
  const costly = [];
  for (const p of products) {
    if (costly.length === 2) break;
    if ((await stockAt(p.variants[0].id, main.id)) < 10) continue;
    assert.equal((await put(`/products/${p.id}`, { cost: costly.length === 0 ? 8000 : 5000 })).status, 200);
    costly.push(p.variants[0].id);
  }
  assert.equal(costly.length, 2, 'two products stocked at the main outlet');

  program = await startProgram({ dataHome });
  const { driver } = program;
  const manager = demoUser('manager');
  await signInAs(driver, { email: manager.email, password: manager.password });
  await waitForShell(driver);
  await waitForSeeding(driver);

  // The manager counts everything at the main outlet: each as the system has it, but for one
  // variant two short.
  await openScreen(driver, 'catalog', 'stockOpname');
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Mulai Opname')), 'the new count button');
  const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-labelledby="new-opname-title"]')), 10000);
  await driver.wait(async () => (await dialog.findElements(By.css(`option[value="${main.id}"]`))).length === 1, 10000);
  await dialog.findElement(By.css(`option[value="${main.id}"]`)).click();
  await dialog.findElement(byTextIn('button', 'Mulai')).click();
  const sessionId = await (await driver.wait(until.elementLocated(By.css('[data-session]')), 20000)).getAttribute('data-session');
  const counted = (await api(`/inventory/opname/${sessionId}`)).body;
  const stocked = (await api(`/inventory?per_page=500&outlet_id=${main.id}`)).body;
  assert.equal(counted.session.scope, 'full');
  assert.equal(counted.items.length, stocked.total, 'the full count holds every variant stocked at the outlet');
  const short = counted.items.find((i) => i.variant_id === costly[0]);
  assert.equal(short?.unit_cost, 8000, 'the count takes the variant at its cost');

  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Sisa = sistem')), 'the fill button');
  await driver.wait(until.elementLocated(By.xpath(`//*[normalize-space(.)="${counted.items.length} item ditandai sesuai sistem"]`)), 10000);
  await retype(driver.findElement(By.css('input[aria-label="Cari nama atau SKU…"]')), short.product_name);
  const field = await driver.wait(until.elementLocated(By.css(`input[aria-label="Hitung Fisik ${label(short)}"]`)), 10000);
  await retype(field, String(short.system_qty - 2));
  t.diagnostic(`count: ${await screenshot(driver, 'quilby-opname-count')}`);
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Ajukan ACC')), 'the submit button');
  await confirm(driver, 'Ya, ajukan ACC');
  await driver.wait(until.elementLocated(byText('strong', 'Menunggu persetujuan (ACC).')), 20000);
  const submitted = (await api(`/inventory/opname/${sessionId}`)).body.session;
  assert.equal(submitted.status, 'pending_approval');
  assert.equal(submitted.counted_items, counted.items.length, 'every variant is counted');
  assert.equal(await stockAt(short.variant_id, main.id), short.system_qty, 'a submitted count changes no stock');

  // The owner approves it.
  await signOut(driver);
  const owner = demoUser('owner');
  await signInAs(driver, { email: owner.email, password: owner.password });
  await waitForShell(driver);
  await openScreen(driver, 'catalog', 'stockOpname');
  await clickWhenFree(driver, () => driver.findElement(By.css(`[data-testid="session-${sessionId}"] td`)), 'the session row');
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Setujui (ACC)')), 'the approve button');
  await confirm(driver, 'Ya, setujui (ACC)');
  await driver.wait(until.elementLocated(byText('strong', 'Sesi sudah di-post.')), 20000);
  const loss = 2 * short.unit_cost;
  await driver.wait(until.elementLocated(By.xpath(`//*[@data-testid="review-row-${short.variant_id}"]`)), 10000);
  t.diagnostic(`opname: ${await screenshot(driver, 'quilby-opname-detail')}`);

  const posted = (await api(`/inventory/opname/${sessionId}`)).body.session;
  assert.equal(posted.status, 'posted');
  assert.equal(posted.total_variance_value, -loss);
  assert.equal(await stockAt(short.variant_id, main.id), short.system_qty - 2);
  const opnameJournals = (await api('/accounting/journals?source_type=stock_opname')).body.data;
  assert.equal(opnameJournals.length, 1);
  const opnameJournal = (await api(`/accounting/journals/${opnameJournals[0].id}`)).body;
  assert.equal(opnameJournal.source_id, sessionId);
  assert.deepEqual(lines(opnameJournal), [
    ['5200', loss, 0],
    ['1400', 0, loss],
  ]);

  // A transfer of ten of another variant from the main outlet; eight arrive.
  const moved = stocked.data.find((i) => i.variant_id === costly[1]);
  assert.ok(moved, 'the other costed variant is stocked at the main outlet');
  const cost = counted.items.find((c) => c.variant_id === moved.variant_id).unit_cost;
  const before = { main: await stockAt(moved.variant_id, main.id), other: await stockAt(moved.variant_id, other.id) };
  await openScreen(driver, 'catalog', 'stockTransfer');
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Transfer Baru')), 'the new transfer button');
  const form = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-labelledby="new-transfer-title"]')), 10000);
  const [from, to] = await form.findElements(By.css('select'));
  await driver.wait(async () => (await from.findElements(By.css(`option[value="${main.id}"]`))).length === 1, 10000);
  await from.findElement(By.css(`option[value="${main.id}"]`)).click();
  await to.findElement(By.css(`option[value="${other.id}"]`)).click();
  await form.findElement(By.css('input[aria-label="Cari produk di outlet asal…"]')).sendKeys(moved.product_name);
  const movedLabel = label(moved);
  await (await driver.wait(until.elementLocated(By.xpath(`//button[.//span[normalize-space(.)=${JSON.stringify(movedLabel)}]]`)), 10000)).click();
  await retype(await form.findElement(By.css(`input[aria-label="Qty Kirim ${movedLabel}"]`)), '10');
  await form.findElement(byTextIn('button', 'Buat Draft')).click();
  await driver.wait(until.elementLocated(byText('h1', 'Draft Transfer')), 20000);
  const transferId = await driver.findElement(By.css('[data-transfer]')).getAttribute('data-transfer');

  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Approve')), 'the approve button');
  await confirm(driver, 'Ya, approve');
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Dispatch')), 'the dispatch button');
  await confirm(driver, 'Ya, dispatch');
  await clickWhenFree(driver, () => driver.findElement(byText('button', 'Terima Barang')), 'the receive button');
  const receipt = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-labelledby="receive-title"]')), 10000);
  await retype(await receipt.findElement(By.css(`input[aria-label="Terima ${movedLabel}"]`)), '8');
  await clickWhenFree(driver, () => receipt.findElement(byTextIn('button', 'Konfirmasi Terima')), 'the receive confirmation');
  await confirm(driver, 'Ya, terima');
  await driver.wait(until.elementLocated(By.css('[data-status="partially_received"]')), 20000);
  t.diagnostic(`transfer: ${await screenshot(driver, 'quilby-transfer-detail')}`);

  assert.equal(await stockAt(moved.variant_id, main.id), before.main - 10);
  assert.equal(await stockAt(moved.variant_id, other.id), before.other + 8);
  const transferJournals = (await api('/accounting/journals?source_type=stock_transfer')).body.data;
  assert.equal(transferJournals.length, 1);
  const transferJournal = (await api(`/accounting/journals/${transferJournals[0].id}`)).body;
  assert.equal(transferJournal.source_id, transferId);
  assert.deepEqual(lines(transferJournal), [
    ['5100', 2 * cost, 0],
    ['1400', 0, 2 * cost],
  ]);

  // The cashier's device at the main outlet follows the server after its sync.
  await signOut(driver);
  const cashier = demoUser('cashier');
  await signInAs(driver, { slug: demo.organization.slug, pin: cashier.pin });
  await waitForShell(driver);
  const local = async (variant) =>
    Number((await localQuery(driver, 'SELECT quantity FROM inventory_items WHERE variant_id = ? AND outlet_id = ?', [variant, main.id]))[0]?.quantity);
  await driver.wait(
    async () => (await local(short.variant_id)) === short.system_qty - 2 && (await local(moved.variant_id)) === before.main - 10,
    90000,
    "the cashier's device did not follow the counted and sent stock",
  );
});
