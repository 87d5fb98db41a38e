import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startProgram, invokeFromPage, xWindowTitles } from './lib/program.mjs';

let program;
let outside;
let outsidePort;

before(async () => {
  // A script host that is not ours: the policy must keep its script out.
  outside = http.createServer((_, res) => {
    res.writeHead(200, { 'Content-Type': 'text/javascript' });
    res.end('window.__outsideRan = true;');
  });
  await new Promise((r) => outside.listen(0, '127.0.0.1', r));
  outsidePort = outside.address().port;
  program = await startProgram();
});

after(async () => {
  await program?.stop();
  outside?.close();
});

test('the window shows the embedded interface under its title', async () => {
  const { driver } = program;
  await driver.wait(async () => (await driver.executeScript(
    'return document.querySelector("[data-testid=app-version]")?.textContent ?? null')) === 'v0.2.6', 10000);
  assert.match(await driver.getCurrentUrl(), /^quilby:\/\/localhost\//);
  await driver.wait(() => xWindowTitles().includes('Quilby v0.2.6'), 5000);
});

test('the page reaches the host commands', async () => {
  const { driver } = program;
  assert.deepEqual(await invokeFromPage(driver, 'get_app_version'), { ok: '0.2.6' });
  const host = await invokeFromPage(driver, 'get_hostname');
  assert.equal(typeof host.ok, 'string');
  assert.ok(host.ok.length > 0);
  const unknown = await invokeFromPage(driver, 'DB_QUERY');
  assert.match(unknown.error, /not found/);
  const badRate = await invokeFromPage(driver, 'print_thermal', { text: 'x', port: 'COM1', baudRate: '9600' });
  assert.match(badRate.error, /baudRate/);
});

test('the policy refuses inline and outside scripts', async () => {
  const { driver } = program;
  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const violations = [];
     document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
     const inline = document.createElement('script');
     inline.textContent = 'window.__inlineRan = true;';
     document.head.appendChild(inline);
     const remote = document.createElement('script');
     remote.src = 'http://127.0.0.1:' + arguments[0] + '/x.js';
     remote.onerror = () => setTimeout(() => done({
       inline: window.__inlineRan === true, outside: window.__outsideRan === true, violations }), 200);
     remote.onload = () => done({ inline: window.__inlineRan === true, outside: true, violations });
     document.head.appendChild(remote);`,
    outsidePort,
  );
  assert.equal(result.inline, false);
  assert.equal(result.outside, false);
  assert.ok(result.violations.some((d) => d.startsWith('script-src')), JSON.stringify(result.violations));
});
