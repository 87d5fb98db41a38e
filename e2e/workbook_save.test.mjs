// Saving a workbook on the real program: the page's save chain (dialog, then Downloads, never
// over a file that is there), the host saving the web view's own downloads, and new windows.
// The dialog answers come from QUILBY_DIALOG_SCRIPT (see save_file.test.mjs); the desktop's
// browser is a stand-in registered for web addresses in the private home, which notes what
// it was asked to open.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startProgram } from './lib/program.mjs';
import { bundlePageModule, loadPageModule } from './lib/page_module.mjs';

let program;
let home;
let picked;
let opened;

const SHEETS = [
  {
    name: 'Penjualan',
    title: 'Penjualan — Quilby',
    columns: [
      { key: 'name', header: 'Produk' },
      { key: 'total', header: 'Total', fmt: 'currency' },
    ],
    data: [
      { name: 'Kopi Susu', total: 18000 },
      { name: 'Teh', total: 12000 },
    ],
  },
];

function installStandInBrowser() {
  const script = path.join(home, 'browser.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(path.join(home, 'applications'), { recursive: true });
  writeFileSync(
    path.join(home, 'applications', 'quilby-test-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Test Browser\nExec=${script} %u\nNoDisplay=true\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n',
  );
  mkdirSync(path.join(home, 'config'), { recursive: true });
  writeFileSync(
    path.join(home, 'config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=quilby-test-browser.desktop\n' +
      'x-scheme-handler/https=quilby-test-browser.desktop\n',
  );
}

before(async () => {
  home = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-xlsx-'));
  picked = path.join(mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-xlsx-picked-')), 'Laporan Bulanan.xlsx');
  opened = path.join(home, 'opened.txt');
  mkdirSync(path.join(home, 'Downloads'));
  installStandInBrowser();
  const script = { save: [picked, null, null] };
  const [code, started] = await Promise.all([
    bundlePageModule(path.join(import.meta.dirname, 'lib', 'excel_entry.ts'), '__quilbyExcel'),
    startProgram({ dataHome: home, env: { HOME: home, QUILBY_DIALOG_SCRIPT: JSON.stringify(script) } }),
  ]);
  program = started;
  const { driver } = program;
  await driver.wait(async () => driver.executeScript('return !!window.__QUILBY__'), 10000);
  await loadPageModule(driver, code);
});

after(async () => {
  await program?.stop();
  rmSync(home, { recursive: true, force: true });
  rmSync(path.dirname(picked), { recursive: true, force: true });
});

/** Runs `body` (a function text taking the module) in the page and hands back its answer. */
async function inPage(body, ...args) {
  return program.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.from(arguments).slice(0, -1);
     (${body})(window.__quilbyExcel, ...args).then(done, (e) => done({ failed: String(e) }));`,
    ...args,
  );
}

const downloads = () => readdirSync(path.join(home, 'Downloads')).sort();

async function waitFor(check, what) {
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline) {
    if (check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`timed out waiting for ${what}`);
}

test('the picked path receives exactly the bytes the page built', async () => {
  const answer = await inPage(
    `async (x, sheets) => {
       const bytes = await x.excelWorkbookBytes(sheets);
       const saved = await x.saveBinaryFile('Laporan Bulanan.xlsx', bytes, x.XLSX_FILE);
       return { saved, bytes: x.bytesToList(bytes) };
     }`,
    SHEETS,
  );
  assert.equal(answer.saved, true, JSON.stringify(answer));
  assert.deepEqual([...readFileSync(picked)], answer.bytes);
  assert.deepEqual(answer.bytes.slice(0, 2), [0x50, 0x4b]); // a zip, as XLSX files are
  assert.deepEqual(downloads(), []);
});

test('a cancelled dialog still saves into Downloads, and a second one takes the next free name', async () => {
  const first = await inPage(`async (x, sheets) => x.writeExcelWorkbook('Laporan Bulanan.xlsx', sheets)`, SHEETS);
  assert.equal(first, true);
  assert.deepEqual(downloads(), ['Laporan Bulanan.xlsx']);
  const before = readFileSync(path.join(home, 'Downloads', 'Laporan Bulanan.xlsx'));

  // The dialog script is used up: the dialog fails, and the chain goes on the same way.
  for (const expected of [['Laporan Bulanan (2).xlsx'], ['Laporan Bulanan (2).xlsx', 'Laporan Bulanan (3).xlsx']]) {
    assert.equal(await inPage(`async (x, sheets) => x.writeExcelWorkbook('Laporan Bulanan.xlsx', sheets)`, SHEETS), true);
    assert.deepEqual(downloads(), [...expected, 'Laporan Bulanan.xlsx']);
  }
  assert.deepEqual(readFileSync(path.join(home, 'Downloads', 'Laporan Bulanan.xlsx')), before);
});

test("the web view's own downloads land in Downloads through the host, never over a file", async () => {
  const bytes = [80, 75, 3, 4, 0, 255, 10];
  rmSync(path.join(home, 'Downloads'), { recursive: true });
  mkdirSync(path.join(home, 'Downloads'));
  for (const n of [1, 2]) {
    await inPage(
      `async (x, bytes) => x.browserDownload(new Uint8Array(bytes), '../Unduhan.xlsx', x.XLSX_FILE.mimeType)`,
      bytes,
    );
    await waitFor(() => downloads().length === n, `download ${n}`);
  }
  assert.deepEqual(downloads(), ['Unduhan (2).xlsx', 'Unduhan.xlsx']);
  for (const name of downloads()) assert.deepEqual([...readFileSync(path.join(home, 'Downloads', name))], bytes);
  assert.equal(existsSync(path.join(home, 'Unduhan.xlsx')), false);
  assert.match(await program.driver.getCurrentUrl(), /^quilby:\/\/localhost\//);
});

test('a new window for a web address opens in the browser; no other new window opens', async () => {
  const { driver } = program;
  // Pages open windows from a click: each address is a link that opens a new window.
  const targets = ['file:///etc/passwd', 'quilby://localhost/index.html', 'mailto:cs@quilby.test', 'https://quilby.test/bantuan?x=1'];
  await driver.executeScript(
    `for (const [i, href] of arguments[0].entries()) {
       const a = document.createElement('a');
       a.href = href; a.target = '_blank'; a.textContent = 'keluar ' + i; a.dataset.exit = String(i);
       a.style.cssText = 'position:fixed;top:' + (10 + i * 30) + 'px;left:10px;z-index:99999;background:#fff';
       document.body.appendChild(a);
     }`,
    targets,
  );
  for (let i = 0; i < targets.length; i++) {
    await driver.findElement({ css: `[data-exit="${i}"]` }).click();
  }
  await waitFor(() => existsSync(opened), 'the stand-in browser');
  await new Promise((r) => setTimeout(r, 1000));
  assert.deepEqual(readFileSync(opened, 'utf8').trim().split('\n'), ['https://quilby.test/bantuan?x=1']);
  assert.equal((await driver.getAllWindowHandles()).length, 1);
  assert.match(await driver.getCurrentUrl(), /^quilby:\/\/localhost\//);
});
