// The supply chain in the real program: the owner, working at the second outlet, copies the
// first outlet's suppliers and equipment into it (a supplier the second outlet already has under
// another spelling stays single), adds a maintenance log to a copied item, and the manager
// confirms the log on the same screen with their own PIN; then "Semua Data Supply Chain" writes
// its workbook to the path the scripted save dialog picks, one sheet per list of the outlet.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { buildApiBaseUrl, callsAt, cloudPort, demoUser, signInByEmail, startCloud } from './lib/cloud.mjs';
import { bundlePageModule, loadPageModule } from './lib/page_module.mjs';
import { startProgram } from './lib/program.mjs';
import { byTextIn, clickWhenFree, openScreen, screenshot, signInAs, waitForSeeding, waitForShell, waitForToast } from './lib/steps.mjs';

// The workbook is read back with the web interface's own ExcelJS.
const ExcelJS = createRequire(path.join(import.meta.dirname, '..', 'web', 'package.json'))('exceljs');

let cloud;
let home;
let picked;
let program;

before(async () => {
  cloud = await startCloud(cloudPort());
  home = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-supply-'));
  mkdirSync(path.join(home, 'Downloads'));
  picked = path.join(home, 'picked', 'Supply Chain.xlsx');
  mkdirSync(path.dirname(picked));
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-supply-last').catch(() => undefined);
  await program?.stop();
  await cloud?.stop();
  if (home) rmSync(home, { recursive: true, force: true });
});

/** The dialog whose title has the id `<id>-title`. */
const dialogOf = (driver, id) =>
  driver.wait(until.elementLocated(By.css(`[role="dialog"][aria-labelledby="${id}-title"]`)), 10000);

/** Clears a field and types into it. */
async function retype(element, text) {
  await element.clear();
  await element.sendKeys(text);
}

test('master data copied between outlets, a maintenance log confirmed, the supply chain exported', { timeout: 240000 }, async (t) => {
  const token = await signInByEmail(cloud.apiBaseUrl, 'owner');
  const outlets = (await callsAt(cloud.apiBaseUrl, token, '')('/outlets')).body.data;
  const first = outlets.find((o) => o.code === 'KSP');
  const second = outlets.find((o) => o.code === 'KSU');
  const atFirst = callsAt(cloud.apiBaseUrl, token, first.id);
  const atSecond = callsAt(cloud.apiBaseUrl, token, second.id);
  const made = async (call, p, body) => {
    const r = await call(p, 'POST', body);
    assert.equal(r.status, 201, `${p}: ${JSON.stringify(r.body)}`);
    return r.body;
  };
  await made(atFirst, '/suppliers', { name: 'CV Kopi Nusantara', phone: '0812-1111-2222' });
  await made(atFirst, '/suppliers', { name: 'UD Susu Segar', contact_person: 'Bu Rina' });
  await made(atFirst, '/equipment', { name: 'Mesin Espresso', brand: 'Rancilio', model: 'Silvia' });
  await made(atFirst, '/equipment', { name: 'Grinder Kopi', category: 'kitchen' });
  const own = await made(atSecond, '/suppliers', { name: 'cv kopi nusantara' });
  await made(atSecond, '/supplies', { name: 'Cup 12oz', unit: 'pack', current_stock: 40, min_stock: 50 });
  await made(atSecond, '/ingredients', { name: 'Biji Arabika', unit: 'kg', cost_per_unit: 150000 });
  await made(atSecond, '/purchase-orders', { supplier_id: own.id, order_date: '2030-01-15' });

  const exportPage = bundlePageModule(path.join(import.meta.dirname, 'lib', 'supply_export_entry.ts'), '__quilbySupplyExport', {
    apiBaseUrl: buildApiBaseUrl(),
  });
  program = await startProgram({
    dataHome: home,
    env: { HOME: home, QUILBY_DIALOG_SCRIPT: JSON.stringify({ save: [picked] }) },
  });
  const { driver } = program;
  const owner = demoUser('owner');
  await signInAs(driver, { email: owner.email, password: owner.password });
  await waitForShell(driver);
  await waitForSeeding(driver);

  // The owner works at the second outlet.
  await clickWhenFree(driver, () => driver.findElement(By.css('[data-testid="outlet-box"] > button')), 'the outlet box');
  await clickWhenFree(driver, () => driver.findElement(By.xpath(`//ul[@role="listbox"]//button[.//span[normalize-space(.)=${JSON.stringify(second.name)}]]`)), 'the second outlet');
  await driver.wait(async () => (await driver.executeScript('return localStorage.getItem("quilby_outlet")')) === second.id, 10000);

  // Suppliers and equipment from the first outlet.
  await openScreen(driver, 'catalog', 'suppliers');
  await driver.wait(until.elementLocated(By.css(`[data-testid="supplier-${own.id}"]`)), 20000);
  await clickWhenFree(driver, () => driver.findElement(By.xpath('//button[normalize-space(.)="Salin dari Outlet"]')), 'Salin dari Outlet');
  const copy = await dialogOf(driver, 'master-copy');
  await copy.findElement(By.css(`option[value="${first.id}"]`)).click();
  await copy.findElement(By.xpath('.//label[normalize-space(.)="Peralatan"]/input')).click();
  await copy.findElement(byTextIn('button', 'Salin')).click();
  await waitForToast(driver, 'Berhasil menyalin: 1 supplier, 2 peralatan.');
  await copy.findElement(byTextIn('button', 'Batal')).click();
  await driver.wait(until.elementLocated(By.xpath('//td//p[normalize-space(.)="UD Susu Segar"]')), 10000);
  t.diagnostic(`suppliers: ${await screenshot(driver, 'quilby-suppliers')}`);
  const names = async (p) => (await atSecond(`${p}?outlet_id=${second.id}`)).body.data.map((r) => r.name).sort();
  assert.deepEqual(await names('/suppliers'), ['cv kopi nusantara', 'UD Susu Segar'].sort());
  assert.deepEqual(await names('/equipment'), ['Grinder Kopi', 'Mesin Espresso']);

  await openScreen(driver, 'catalog', 'supplies');
  await driver.wait(until.elementLocated(By.css('[data-testid="low-stock"]')), 20000);
  t.diagnostic(`supplies: ${await screenshot(driver, 'quilby-supplies')}`);

  // A log for the copied espresso machine, confirmed by the manager with their own PIN.
  await openScreen(driver, 'catalog', 'equipment');
  const espresso = (await atSecond(`/equipment?outlet_id=${second.id}&search=Espresso`)).body.data[0];
  await clickWhenFree(driver, () => driver.findElement(By.css(`[data-testid="equipment-${espresso.id}"] td`)), 'the espresso row');
  const panel = await driver.wait(until.elementLocated(By.css('[data-testid="maintenance-panel"]')), 10000);
  await panel.findElement(byTextIn('button', 'Tambah Log')).click();
  const logForm = await dialogOf(driver, 'log-form');
  const field = (label) => logForm.findElement(By.xpath(`.//label[starts-with(normalize-space(.), ${JSON.stringify(label)})]//input`));
  await retype(await field('Deskripsi *'), 'Backflush dan ganti gasket');
  await retype(await field('Dilakukan Oleh *'), 'Teknisi Andi');
  await retype(await field('Biaya (Rp)'), '250000');
  await logForm.findElement(byTextIn('button', 'Simpan')).click();
  await waitForToast(driver, 'Log perawatan ditambahkan');
  await clickWhenFree(driver, () => panel.findElement(byTextIn('button', 'Konfirmasi')), 'the log\'s Konfirmasi');
  const confirm = await dialogOf(driver, 'log-confirm');
  const manager = demoUser('manager');
  const managerId = (await atSecond('/users')).body.data.find((u) => u.name === manager.name).id;
  await driver.wait(until.elementLocated(By.css(`[aria-labelledby="log-confirm-title"] option[value="${managerId}"]`)), 10000).click();
  const pin = await confirm.findElement(By.css('input[type="password"]'));
  await pin.sendKeys(manager.pin);
  await confirm.findElement(byTextIn('button', 'Konfirmasi')).click();
  await waitForToast(driver, 'Perawatan dikonfirmasi oleh supervisor');
  await driver.wait(until.elementLocated(By.xpath(`//*[starts-with(normalize-space(.), ${JSON.stringify(`Dikonfirmasi oleh ${manager.name} pada`)})]`)), 10000);
  t.diagnostic(`equipment: ${await screenshot(driver, 'quilby-equipment')}`);
  const [log] = (await atSecond(`/equipment/${espresso.id}/maintenance`)).body;
  assert.equal(log.supervisor_confirmed, true);
  assert.equal(log.supervisor_name, manager.name);
  assert.equal(log.cost, 250000);

  // Every supply-chain list of the outlet in one workbook, at the picked path.
  await loadPageModule(driver, await exportPage);
  await driver.executeScript('window.__quilbySupplyExport.mountExportPage()');
  await clickWhenFree(driver, () => driver.findElement(By.css('[data-export="all"]')), 'Semua Data Supply Chain');
  await driver.wait(until.elementLocated(By.xpath('//*[@data-testid="export-status"][normalize-space(.)="Excel berhasil diekspor"]')), 30000);
  t.diagnostic(`export: ${await screenshot(driver, 'quilby-supply-export')}`);
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(readFileSync(picked));
  assert.deepEqual(
    wb.worksheets.map((ws) => ws.name),
    ['Supplier', 'Bahan Baku', 'Purchase Order', 'Perlengkapan', 'Peralatan'],
  );
  const column = (sheet, n) => {
    const out = [];
    wb.getWorksheet(sheet).eachRow((row, i) => i > 4 && row.getCell(n).value && out.push(row.getCell(n).value));
    return out;
  };
  assert.deepEqual(column('Supplier', 1).slice(0, 2).sort(), ['cv kopi nusantara', 'UD Susu Segar'].sort());
  assert.ok(column('Peralatan', 1).includes('Mesin Espresso'));
});
