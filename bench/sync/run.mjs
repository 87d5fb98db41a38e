// Page-side sync throughput: 10,000 outbox rows (sales with lines, stock deltas and payments)
// pushed through the page's engine to quilby-server, and 10,000 changes pulled by the engine
// into a fresh local store. Floors measured in the same run: the server taking the same number
// of changes from a plain client in 500-change posts, and the store's raw db_tx rate.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startServer } from '../lib/server.mjs';

const ROWS = 10_000;
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = path.join(root, 'web');
const build = path.resolve(root, process.argv[2] ?? 'build');
const serverBinary = process.env.QUILBY_SERVER ?? path.join(build, 'server', 'quilby-server');
process.env.QUILBY_BRIDGE ??= path.join(build, 'tools', 'quilby-bridge');

// The page's modules expect a window with local storage; Node gives neither.
const storage = new Map();
globalThis.window = globalThis;
globalThis.localStorage = {
  getItem: (k) => (storage.has(k) ? storage.get(k) : null),
  setItem: (k, v) => storage.set(k, String(v)),
  removeItem: (k) => storage.delete(k),
  clear: () => storage.clear(),
};

const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const rate = (n, s) => Math.round(n / s);

async function main() {
  const server = await startServer(serverBinary, 'quilby-bench-sync-');
  process.env.API_BASE_URL = server.api;
  const require = createRequire(path.join(webDir, 'package.json'));
  const { createServer } = await import(pathToFileURL(require.resolve('vite')).href);
  const vite = await createServer({ root: webDir, configFile: path.join(webDir, 'vite.config.ts'), logLevel: 'silent', appType: 'custom', server: { middlewareMode: true, hmr: false } });
  const load = (p) => vite.ssrLoadModule(path.join(webDir, p));
  const stores = [];
  try {
    const bridge = await load('test/bridge.ts');
    const { setApiBaseUrl } = await load('cloud/base_url.ts');
    setApiBaseUrl(server.api);
    const { useConnectivityStore } = await load('cloud/connectivity.ts');
    const ld = await load('local-data/local_db.ts');
    const seeder = await load('local-data/data_seeder.ts');
    const engine = await load('local-data/sync_engine.ts');
    const { useSyncStore } = await load('local-data/sync_store.ts');
    const { initDeviceClock } = await load('local-data/device_clock.ts');
    const { writeTestSale } = await load('test/local_rows.ts');
    const { stringifyExact } = await load('local-data/exact_json.ts');
    const { getClock } = await load('local-data/hlc.ts');
    const LocalDb = ld.LocalDb;

    // Sign in as the demo owner.
    const demo = JSON.parse(readFileSync(path.join(root, 'server/seed/demo.json'), 'utf8'));
    const owner = demo.users.find((u) => u.key === 'owner');
    const login = await (await fetch(`${server.api}/auth/login`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email: owner.email, password: owner.password }) })).json();
    const auth = { Authorization: `Bearer ${login.access_token}`, 'X-Org-ID': login.user.org_id, 'Content-Type': 'application/json' };
    const outlets = await (await fetch(`${server.api}/outlets`, { headers: auth })).json();
    const outletId = outlets.data[0].id;
    localStorage.setItem('quilby_token', login.access_token);
    localStorage.setItem('quilby_org_id', login.user.org_id);
    localStorage.setItem('quilby_outlet', outletId);
    useConnectivityStore.setState({ isOnline: true, serverReachable: true, isConnected: true });

    // Floor of the pull: the store's raw db_tx rate for the same number of rows.
    const raw = await bridge.openLocalStore();
    stores.push(raw);
    const statements = [['INSERT INTO transactions (id, org_id, outlet_id, user_id, transaction_number) VALUES (?, ?, ?, ?, ?)', ['floor-txn', 'o', 'o', 'u', 'n']]];
    for (let i = 1; i < ROWS; i++) {
      statements.push(['INSERT INTO transaction_items (id, transaction_id, product_name, quantity, unit_price, total, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?)', [`floor-${i}`, 'floor-txn', 'Kopi', 1, 15000, 15000, i]]);
    }
    let t0 = process.hrtime.bigint();
    await LocalDb.tx(statements);
    const dbTxRate = rate(ROWS, seconds(t0));

    const probe = await fetch(`${server.api}/sync/register`, { method: 'POST', headers: auth, body: JSON.stringify({ device_name: 'bench', device_type: 'desktop', app_version: '0.2.6' }) });
    if (probe.status === 404) {
      console.log(`store db_tx floor: ${dbTxRate} rows/s`);
      console.log('sync push/pull: skipped, quilby-server has no /sync endpoints yet');
      return;
    }

    // Device A: seeded, then 10,000 outbox rows of sales (two lines, two stock deltas, a payment).
    const a = await bridge.openLocalStore();
    stores.push(a);
    await initDeviceClock();
    await seeder.runSeeding();
    const deviceA = await LocalDb.scalar("SELECT value FROM device_info WHERE key = 'device_id'");
    useSyncStore.setState({ deviceId: deviceA });
    const variants = (await LocalDb.query('SELECT variant_id FROM inventory_items WHERE outlet_id = ? LIMIT 2', [outletId])).map((r) => r.variant_id);
    const watermark = await LocalDb.scalar('SELECT MIN(last_pull_hlc) FROM sync_metadata WHERE needs_full_sync = 0');
    let rows = 0;
    while (rows < ROWS) {
      await writeTestSale({ orgId: login.user.org_id, outletId, userId: login.user.id, variants });
      rows += 6;
    }
    t0 = process.hrtime.bigint();
    while (Number(await LocalDb.scalar('SELECT COUNT(*) FROM sync_changelog WHERE is_synced = 0')) > 0) await engine.pushChanges();
    const pushRate = rate(rows, seconds(t0));

    // Device B: registered, its tables marked at the watermark before A's sales; pulls them all.
    const b = await bridge.openLocalStore();
    stores.push(b);
    await initDeviceClock();
    const deviceB = await seeder.registerDevice();
    await LocalDb.execute('UPDATE sync_metadata SET needs_full_sync = 0, last_pull_hlc = ?', [watermark]);
    useSyncStore.setState({ deviceId: deviceB });
    const pulled = () => LocalDb.scalar("SELECT (SELECT COUNT(*) FROM transactions) + (SELECT COUNT(*) FROM transaction_items) + (SELECT COUNT(*) FROM payments) + (SELECT COUNT(*) FROM inventory_items) AS n");
    t0 = process.hrtime.bigint();
    let before = -1;
    for (let n = Number(await pulled()); n !== before; n = Number(await pulled())) {
      before = n;
      await engine.pullChanges();
    }
    const pullSeconds = seconds(t0);
    const pulledChanges = Number(await pulled());

    // Floor of the push: the server taking the same changes from a plain client.
    const changes = [];
    for (let i = 0; i < ROWS; i++) {
      const hlc = getClock().now();
      const id = `floor-sale-${i}`;
      changes.push({ table_name: 'transactions', record_id: id, operation: 'insert', change_data: JSON.stringify({ id, org_id: login.user.org_id, outlet_id: outletId, user_id: login.user.id, transaction_number: id, status: 'completed', type: 'sale', subtotal: 0, discount_amount: 0, tax_amount: 0, total: 0, source: 'pos' }), crdt_clock: hlc, hlc_timestamp: hlc });
    }
    t0 = process.hrtime.bigint();
    for (let i = 0; i < ROWS; i += 500) {
      const res = await fetch(`${server.api}/sync/push`, { method: 'POST', headers: auth, body: stringifyExact({ device_id: deviceA, changes: changes.slice(i, i + 500) }) });
      if (!res.ok) throw new Error(`floor push: ${res.status} ${await res.text()}`);
    }
    const serverRate = rate(ROWS, seconds(t0));
    const pullRate = rate(pulledChanges, pullSeconds);

    console.log(`push: ${rows} rows, ${pushRate} rows/s; server floor ${serverRate} rows/s; ratio ${(pushRate / serverRate).toFixed(2)} (target >= 0.3)`);
    console.log(`pull: ${pulledChanges} rows, ${pullRate} rows/s; store db_tx floor ${dbTxRate} rows/s; ratio ${(pullRate / dbTxRate).toFixed(2)} (target >= 0.3)`);
  } finally {
    for (const s of stores) await s.stop();
    await vite.close();
    server.stop();
  }
}

main().catch((error) => {
  console.error(`bench/sync failed: ${error?.stack ?? error}`);
  process.exitCode = 1;
});
