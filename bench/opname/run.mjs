// The page's side of a full stock opname in the real program, with 10,000 variants at the
// outlet: the time from a click on the session to its count tab laid out, and from a keystroke
// in a count to the laid-out table, against the same views of a session of 40 variants in the
// same run (the floor). Medians over several rounds; the first round of each warms up.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
process.env.QUILBY_BUILD_DIR ??= path.resolve(root, process.argv[2] ?? 'build');
const e2e = (p) => import(pathToFileURL(path.join(root, 'e2e', p)).href);
const { By, until } = await import(pathToFileURL(createRequire(path.join(root, 'e2e', 'package.json')).resolve('selenium-webdriver')).href);
const { cloudPort, demoUser, signInByEmail, startCloud } = await e2e('lib/cloud.mjs');
const { startProgram } = await e2e('lib/program.mjs');
const { openScreen, signInAs, waitForSeeding, waitForShell } = await e2e('lib/steps.mjs');

const BIG = 10_000;
const SMALL = 40;
const ROUNDS = 5;
const KEYS = ['1', '2', '3', '\uE003', '\uE003', '\uE003']; // three digits typed and taken back

async function api(base, token, method, p, body) {
  const res = await fetch(`${base}${p}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${method} ${p}: ${res.status} ${await res.text()}`);
  return res.json();
}

/** 10,000 products of one variant each, stocked at the outlet, straight into the server's file. */
function addVariants(dbFile, orgId, outletId) {
  const q = (s) => `'${String(s).replace(/'/g, "''")}'`;
  const lines = ['BEGIN;'];
  for (let i = 0; i < BIG; i++) {
    const n = String(i).padStart(5, '0');
    lines.push(
      `INSERT INTO products (id, org_id, name, is_active) VALUES ('bench-p${i}', ${q(orgId)}, 'Produk Bench ${n}', 1);`,
      `INSERT INTO product_variants (id, product_id, sku, variant_name, price, cost, is_active, org_id) VALUES ('bench-v${i}', 'bench-p${i}', 'BN-${n}', 'Regular', 10000, ${1000 + (i % 50) * 100}, 1, ${q(orgId)});`,
      `INSERT INTO inventory_items (id, variant_id, outlet_id, quantity, org_id) VALUES ('bench-i${i}', 'bench-v${i}', ${q(outletId)}, ${5 + (i % 40)}, ${q(orgId)});`,
    );
  }
  lines.push('COMMIT;');
  const file = `${dbFile}.fill.sql`;
  writeFileSync(file, lines.join('\n'));
  execFileSync('sqlite3', [dbFile, `.read ${file}`]);
}

// From a click on the session's row to its first count row laid out.
const OPEN = `
  const [id, done] = arguments;
  const start = performance.now();
  document.querySelector('[data-testid="session-' + id + '"] td').click();
  const check = () => {
    if (document.querySelector('[data-testid^="count-row-"]')) {
      document.body.getBoundingClientRect();
      done(performance.now() - start);
    } else setTimeout(check, 2);
  };
  check();`;

// From each keystroke's keydown to a forced layout in the first task after its input event.
const INSTALL = `
  if (!window.__opnameBench) {
    const bench = (window.__opnameBench = { samples: [], start: 0 });
    document.addEventListener('keydown', (e) => { bench.start = e.timeStamp; }, true);
    window.addEventListener('input', () => {
      const start = bench.start;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        document.body.getBoundingClientRect();
        void document.body.offsetHeight;
        bench.samples.push(performance.now() - start);
      };
      channel.port2.postMessage(null);
    });
  }
  window.__opnameBench.samples = [];`;

async function timeSession(driver, id) {
  const opens = [];
  for (let round = 0; round < ROUNDS + 1; round++) {
    await driver.wait(until.elementLocated(By.css(`[data-testid="session-${id}"]`)), 60000);
    const ms = await driver.executeAsyncScript(OPEN, id);
    if (round > 0) opens.push(ms);
    if (round < ROUNDS) await driver.findElement(By.xpath('//nav[@aria-label="Breadcrumb"]/button')).click();
  }
  const input = await driver.wait(until.elementLocated(By.css('input[data-count-index="0"]')), 10000);
  await driver.executeScript(INSTALL);
  let expected = 0;
  for (let round = 0; round < ROUNDS + 1; round++)
    for (const key of KEYS) {
      await input.sendKeys(key);
      expected += 1;
      await driver.wait(async () => (await driver.executeScript('return window.__opnameBench.samples.length')) >= expected, 30000, 'a keystroke never reached the table');
    }
  const typed = (await driver.executeScript('return window.__opnameBench.samples')).slice(KEYS.length);
  const rows = await driver.executeScript('return document.querySelectorAll("[data-testid^=count-row-]").length');
  await driver.findElement(By.xpath('//nav[@aria-label="Breadcrumb"]/button')).click();
  return { opens, typed, rows };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'quilby-bench-opname-cloud-'));
  const dataHome = mkdtempSync(path.join(os.tmpdir(), 'quilby-bench-opname-'));
  const port = cloudPort();
  let cloud = await startCloud(port, { dataDir });
  let program;
  try {
    let token = await signInByEmail(cloud.apiBaseUrl, 'owner');
    const me = await api(cloud.apiBaseUrl, token, 'GET', '/users/me');
    const outlet = (await api(cloud.apiBaseUrl, token, 'GET', '/outlets')).data.find((o) => o.code === 'KSP');
    await cloud.stop();
    addVariants(path.join(dataDir, 'server.db'), me.org_id, outlet.id);
    cloud = await startCloud(port, { dataDir });
    token = await signInByEmail(cloud.apiBaseUrl, 'owner');
    const create = (body) => api(cloud.apiBaseUrl, token, 'POST', '/inventory/opname', { outlet_id: outlet.id, ...body });
    const small = await create({ scope: 'custom', variant_ids: Array.from({ length: SMALL }, (_, i) => `bench-v${i}`) });
    const big = await create({ scope: 'full' });

    program = await startProgram({ dataHome });
    const { driver } = program;
    const owner = demoUser('owner');
    await signInAs(driver, { email: owner.email, password: owner.password });
    await waitForShell(driver);
    await waitForSeeding(driver, 180000);
    await openScreen(driver, 'catalog', 'stockOpname');
    const floor = await timeSession(driver, small.id);
    const full = await timeSession(driver, big.id);

    const line = (n, r) =>
      `${String(n).padStart(6)} items: count tab shown ${median(r.opens).toFixed(0)} ms, a typed count ${median(r.typed).toFixed(1)} ms; ${r.rows} rows in the page`;
    console.log(`opname: the count tab of a session, opened ${ROUNDS} times, and ${KEYS.length * ROUNDS} keystrokes in a count`);
    console.log(`  ${line(small.total_items, floor)}`);
    console.log(`  ${line(big.total_items, full)}`);
    console.log(
      `  ratios ${(median(full.opens) / median(floor.opens)).toFixed(2)} shown, ${(median(full.typed) / median(floor.typed)).toFixed(2)} typed; ${median(full.opens).toFixed(0)} ms (goal < 1000 ms), ${median(full.typed).toFixed(1)} ms (goal < 50 ms)`,
    );
  } finally {
    await program?.stop();
    await cloud.stop();
    rmSync(dataHome, { recursive: true, force: true });
    rmSync(dataDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`bench/opname failed: ${error?.stack ?? error}`);
  process.exitCode = 1;
});
