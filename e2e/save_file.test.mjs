// Saving a file from the page: the save dialog, then the file write, on the real program.
//
// Automated runs cannot click the native save dialog, so the dialog plugin takes its answers
// from the environment setting QUILBY_DIALOG_SCRIPT (read by the dialog plugin only): a JSON
// object with one list of answers per dialog command, used in order, null meaning "cancelled".
// A scripted answer counts as the user's pick, exactly like a path chosen in the real dialog.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startProgram, invokeFromPage } from './lib/program.mjs';

let program;
let home;
let elsewhere;
const csv = '\uFEFFnama,harga\n"Kopi, susu","15"""\nTeh manis,0';

before(async () => {
  // A private home: the Downloads folder of the scope is ours to look into.
  home = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-save-'));
  elsewhere = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-picked-'));
  mkdirSync(path.join(home, 'Downloads'));
  const script = { save: [path.join(elsewhere, 'transaksi.csv'), null] };
  program = await startProgram({ dataHome: home, env: { HOME: home, QUILBY_DIALOG_SCRIPT: JSON.stringify(script) } });
  const { driver } = program;
  await driver.wait(async () => driver.executeScript('return !!window.__QUILBY__'), 10000);
});

after(async () => {
  await program?.stop();
  rmSync(home, { recursive: true, force: true });
  rmSync(elsewhere, { recursive: true, force: true });
});

test('the path picked in the save dialog receives the exact bytes, once', async () => {
  const { driver } = program;
  const picked = await invokeFromPage(driver, 'plugin:dialog|save', {
    options: {
      defaultPath: 'transaksi.csv',
      filters: [{ name: 'CSV Files', extensions: ['csv'] }, { name: 'All Files', extensions: ['*'] }],
    },
  });
  assert.deepEqual(picked, { ok: path.join(elsewhere, 'transaksi.csv') });

  assert.deepEqual(await invokeFromPage(driver, 'plugin:fs|write_text_file', { path: picked.ok, contents: csv }), { ok: null });
  assert.deepEqual(readFileSync(picked.ok), Buffer.from(csv, 'utf8'));

  // The pick was for one write; the folder is outside the scope otherwise.
  const again = await invokeFromPage(driver, 'plugin:fs|write_text_file', { path: picked.ok, contents: 'x' });
  assert.match(again.error, /outside the folders/);
  assert.deepEqual(readFileSync(picked.ok), Buffer.from(csv, 'utf8'));

  assert.deepEqual(await invokeFromPage(driver, 'plugin:dialog|save', { options: {} }), { ok: null });
});

test('the fallback into Downloads works and escapes from the scope are refused', async () => {
  const { driver } = program;
  const downloads = await invokeFromPage(driver, 'plugin:path|resolve_directory', { directory: 'Download' });
  assert.equal(downloads.ok, path.join(home, 'Downloads'));
  const target = await invokeFromPage(driver, 'plugin:path|join', { paths: [downloads.ok, 'produk_export.xlsx'] });
  const bytes = [80, 75, 3, 4, 0, 255];
  assert.deepEqual(await invokeFromPage(driver, 'plugin:fs|write_file', { path: target.ok, contents: bytes }), { ok: null });
  assert.deepEqual([...readFileSync(target.ok)], bytes);

  for (const p of ['/etc/quilby-e2e.csv', `${downloads.ok}/../../quilby-e2e.csv`]) {
    const r = await invokeFromPage(driver, 'plugin:fs|write_text_file', { path: p, contents: 'x' });
    assert.match(r.error ?? '', /outside the folders/, p);
  }
  assert.equal(existsSync('/etc/quilby-e2e.csv'), false);
  assert.equal(existsSync(path.join(path.dirname(home), 'quilby-e2e.csv')), false);

  const size = await invokeFromPage(driver, 'plugin:fs|size', { path: target.ok });
  assert.match(size.error, /not allowed/);
});
