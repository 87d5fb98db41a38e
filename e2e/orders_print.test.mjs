// "Cetak" on the orders page in the real program: the receipt opens in a window of its own,
// 400 × 600 and titled "Struk " + number, which is printed and then closed; as users run the
// program (not driven), the print dialog comes up and closing it closes the window. Such a
// window has no way to the host's commands, keeps the page's policy and goes nowhere else;
// every other new window is still refused.
//
// WebKit ignores window.print() in a page that WebDriver drives, so the dialog is seen in the
// program started again as users start it, on the same data folder (the session is kept), by
// clicking where the driven run found the buttons.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { cloudPort, signInByEmail, startCloud } from './lib/cloud.mjs';
import { invokeFromPage, programPath, startProgram, xWindowTitles } from './lib/program.mjs';
import { byText, byTextIn, screenshot, shots, signInCashierWithPin } from './lib/steps.mjs';

const MAIN_TITLE = 'Quilby v0.2.6';
// The GTK print dialog, in English or Indonesian.
const isPrintDialog = (title) => title === 'Print' || title === 'Cetak';

let cloud;
let dataHome;
let program;
let plain;
let outside;
let outsideHits = 0;
let sale;
// Where the driven run found each button, in the page's own pixels.
const spots = {};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function send(method, token, pathAndQuery, body, outletId) {
  const res = await fetch(`${cloud.apiBaseUrl}${pathAndQuery}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}`, ...(outletId ? { 'X-Outlet-ID': outletId } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const parsed = await res.json().catch(() => null);
  assert.ok(res.ok, `${method} ${pathAndQuery}: ${res.status} ${JSON.stringify(parsed)}`);
  return parsed;
}

/** A completed cash sale at the cashier's outlet, made on the server as the gateway checkout makes it. */
async function cashSale() {
  const token = await signInByEmail(cloud.apiBaseUrl, 'cashier');
  const outletId = (await send('GET', token, '/outlets')).data[0].id;
  const stock = await send('GET', token, `/inventory?outlet_id=${encodeURIComponent(outletId)}&per_page=1`, undefined, outletId);
  const txn = await send('POST', token, '/transactions', { order_type: 'takeaway' }, outletId);
  const filled = await send('POST', token, `/transactions/${txn.id}/items`, { variant_id: stock.data[0].variant_id, quantity: 2 }, outletId);
  await send('POST', token, `/transactions/${txn.id}/complete`, {}, outletId);
  await send('POST', token, '/payments', { transaction_id: txn.id, method: 'cash', amount: filled.total }, outletId);
  return filled;
}

/** The X server's windows that have a title: id, title, size and place on the screen. */
function xWindows() {
  const out = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  return [...out.matchAll(/^\s+(0x[0-9a-f]+) "([^"]*)".*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/gm)].map((m) => ({
    id: m[1],
    title: m[2],
    width: Number(m[3]),
    height: Number(m[4]),
    x: Number(m[5]),
    y: Number(m[6]),
  }));
}

async function waitForWindow(match, what, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const found = xWindows().find(match);
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`${what} did not come up; windows: ${JSON.stringify(xWindowTitles())}`);
    await sleep(200);
  }
}

/** The X screen only (a print dialog holds the page, so the page's own picture would wait). */
function screenOnly(name) {
  const file = path.join(shots, `${name}-screen.png`);
  execFileSync('/usr/bin/import', ['-window', 'root', file]);
  return file;
}

async function spotOf(element) {
  const r = await element.getRect();
  return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };
}

/** Waits until the server's log shows a request whose line matches, after `from` characters. */
async function waitForRequest(pattern, from, what, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  while (!pattern.test(cloud.log().slice(from))) {
    if (Date.now() > deadline) throw new Error(`the page made no ${what} request`);
    await sleep(200);
  }
}

before(async () => {
  cloud = await startCloud(cloudPort(), { accessLog: true });
  sale = await cashSale();
  outside = http.createServer((_, res) => {
    outsideHits += 1;
    res.end('outside');
  });
  await new Promise((r) => outside.listen(0, '127.0.0.1', r));
  dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-print-'));
  program = await startProgram({ dataHome });
  await signInCashierWithPin(program.driver);
});

after(async () => {
  if (program) await screenshot(program.driver, 'quilby-print-last').catch(() => undefined);
  await program?.stop({ keepData: true });
  if (plain && plain.exitCode === null) plain.kill('SIGKILL');
  await cloud?.stop();
  outside?.close();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

test('"Cetak" opens the receipt in a 400 × 600 window titled "Struk " + number, prints it and closes it', { timeout: 120000 }, async (t) => {
  const { driver } = program;
  const number = sale.transaction_number;
  const menuItem = await driver.findElement(By.xpath('//nav[@aria-label="Menu utama"]//*[normalize-space(.)="Riwayat Transaksi"]'));
  spots.menu = await spotOf(menuItem);
  await menuItem.click();
  const row = await driver.wait(until.elementLocated(By.css(`tr[data-testid="order-${sale.id}"]`)), 30000, 'the orders page does not list the sale');
  const detailButton = await row.findElement(byTextIn('button', 'Detail'));
  spots.detail = await spotOf(detailButton);
  await detailButton.click();
  const detail = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Detail Transaksi"]')), 20000);
  const receiptButton = await detail.findElement(byTextIn('button', 'Lihat Struk'));
  spots.receipt = await spotOf(receiptButton);
  await receiptButton.click();
  const receipt = await driver.wait(until.elementLocated(By.css(`[role="dialog"][aria-label="Struk ${number}"]`)), 10000);
  const print = await receipt.findElement(byTextIn('button', 'Cetak'));
  spots.print = await spotOf(print);
  t.diagnostic(`receipt: ${await screenshot(driver, 'quilby-print-receipt')}`);

  // What the window holds when it is printed; its closing is held back a moment so the window
  // can be seen on the screen.
  await driver.executeScript(
    `const open = window.open;
     window.__print = { printed: null, closedAfterPrint: false };
     window.open = function (...args) {
       const w = open.apply(this, args);
       if (w) {
         const print = w.print.bind(w);
         const close = w.close.bind(w);
         w.print = () => {
           const body = w.getComputedStyle(w.document.body);
           window.__print.printed = { title: w.document.title,
             text: w.document.body.innerText, font: body.fontFamily, size: body.fontSize, margin: body.margin };
           print();
         };
         w.close = () => {
           window.__print.closedAfterPrint = window.__print.printed !== null;
           setTimeout(close, 1500);
         };
       }
       return w;
     };
     window.__restoreOpen = () => { window.open = open; };`,
  );
  await print.click();
  const popup = await waitForWindow((w) => w.title === `Struk ${number}`, 'the receipt window', 5000);
  assert.deepEqual([popup.width, popup.height], [400, 600], 'the receipt window is 400 × 600');
  await sleep(700);  // drawn a moment after it is mapped
  t.diagnostic(`receipt window: ${screenOnly('quilby-print-window')}`);
  const seen = await driver.executeScript('return window.__print');
  assert.ok(seen.printed, 'the page printed the window');
  assert.equal(seen.printed.title, `Struk ${number}`);
  assert.match(seen.printed.text, new RegExp(number), 'the window holds the receipt');
  assert.match(seen.printed.font, /monospace/);
  assert.deepEqual([seen.printed.size, seen.printed.margin], ['12px', '20px']);
  assert.ok(seen.closedAfterPrint, 'the window is closed after printing');
  await driver.wait(() => !xWindowTitles().includes(`Struk ${number}`), 10000, 'the receipt window stays open');
  await driver.executeScript('window.__restoreOpen()');
  assert.equal((await driver.getAllWindowHandles()).length, 1, 'only the main window is left');
});

test('a window the page opens has no host commands, keeps the policy and goes nowhere else', { timeout: 60000 }, async () => {
  const { driver } = program;
  const outsideUrl = `http://127.0.0.1:${outside.address().port}/`;
  // A window opens only for a user's click, as "Cetak" is one: a probe button gets clicked.
  await driver.executeScript(
    `const b = document.createElement('button');
     b.id = 'popup-probe';
     b.textContent = 'probe';
     b.style.cssText = 'position:fixed;top:0;left:0;z-index:99999';
     b.addEventListener('click', () => {
       const w = window.open('', '_blank', 'width=400,height=600');
       const r = { opened: !!w };
       if (w) {
         r.bridge = typeof w.__QUILBY__;
         r.handlers = typeof (w.webkit && w.webkit.messageHandlers);
         const frame = w.document.createElement('iframe');
         w.document.body.appendChild(frame);
         r.frameHandlers = typeof (frame.contentWindow.webkit && frame.contentWindow.webkit.messageHandlers);
         const s = w.document.createElement('script');
         s.textContent = 'window.__inlineRan = true;';
         w.document.body.appendChild(s);
         r.inlineRan = w.__inlineRan === true;
         r.innerOpened = !!w.open('', '_blank', 'width=100,height=100');
         w.location.href = arguments[0];
         window.__probeWindow = w;
       }
       r.outsideOpened = !!window.open(arguments[0], '_blank');
       window.__probe = r;
     });
     document.body.appendChild(b);`,
    outsideUrl,
  );
  await driver.findElement(By.id('popup-probe')).click();
  const probe = await driver.wait(() => driver.executeScript('return window.__probe ?? null'), 10000);
  await sleep(1000);
  const still = await driver.executeScript(
    `const w = window.__probeWindow;
     let href = null;
     try { href = w.location.href; } catch (e) { href = 'unreadable: ' + e; }
     w.close();
     document.getElementById('popup-probe').remove();
     return href;`,
  );
  assert.deepEqual(probe, {
    opened: true,
    bridge: 'undefined',
    handlers: 'undefined',
    frameHandlers: 'undefined',
    inlineRan: false,
    innerOpened: false,
    outsideOpened: false,
  });
  assert.equal(still, 'about:blank', 'the window did not leave about:blank');
  assert.equal(outsideHits, 0, 'nothing reached the outside address');
  await driver.wait(async () => (await driver.getAllWindowHandles()).length === 1, 10000, 'the probe window did not close');
  // The page that opened it keeps its own way to the host.
  assert.deepEqual(await invokeFromPage(driver, 'get_app_version'), { ok: '0.2.6' });
});

test('as users run the program, "Cetak" brings up the print dialog, and closing it closes the receipt window', { timeout: 150000 }, async (t) => {
  assert.ok(spots.print, 'the driven run found the buttons');
  await program.stop({ keepData: true });
  program = undefined;
  const logFrom = cloud.log().length;
  plain = spawn(programPath, [], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, XDG_CONFIG_HOME: path.join(dataHome, 'config') },
    stdio: 'ignore',
  });
  const main = await waitForWindow((w) => w.title === MAIN_TITLE && w.width > 100, 'the main window');
  const click = async ({ x, y }) => execFileSync('xdotool', ['mousemove', '--sync', String(main.x + x), String(main.y + y), 'click', '1']);

  // The session is kept: the shell comes up and syncs without a sign-in.
  await waitForRequest(/GET \/api\/v1\/sync\/pull/, logFrom, 'sync');
  await sleep(1500);
  let from = cloud.log().length;
  await click(spots.menu);
  await waitForRequest(/GET \/api\/v1\/transactions\?/, from, 'transaction list');
  await sleep(1500);
  from = cloud.log().length;
  await click(spots.detail);
  await waitForRequest(new RegExp(`GET /api/v1/transactions/${sale.id}`), from, 'transaction detail');
  await sleep(1000);
  await click(spots.receipt);
  await sleep(1000);
  t.diagnostic(`receipt: ${screenOnly('quilby-print-plain-receipt')}`);
  await click(spots.print);

  const dialog = await waitForWindow((w) => isPrintDialog(w.title), 'the print dialog', 30000);
  await sleep(500);
  t.diagnostic(`print dialog: ${screenOnly('quilby-print-dialog')}`);
  // The page waits inside print(), so the window under the dialog has not been drawn or named
  // yet; it is the one of the size the page asked for.
  const receiptWindow = (w) => w.width === 400 && w.height === 600;
  assert.ok(xWindows().some(receiptWindow), `the receipt window is open under the dialog: ${JSON.stringify(xWindows())}`);

  // The user cancels; the page then closes its window, and the program carries on.
  execFileSync('xdotool', ['windowfocus', '--sync', String(Number(dialog.id)), 'key', 'Escape']);
  const deadline = Date.now() + 15000;
  while (xWindows().some((w) => isPrintDialog(w.title) || receiptWindow(w))) {
    if (Date.now() > deadline) throw new Error(`the dialog or the receipt window stays: ${JSON.stringify(xWindowTitles())}`);
    await sleep(200);
  }
  assert.equal(plain.exitCode, null, 'the program is still running');
  assert.ok(xWindowTitles().includes(MAIN_TITLE));
  t.diagnostic(`after printing: ${screenOnly('quilby-print-after')}`);
  plain.kill('SIGTERM');
});
