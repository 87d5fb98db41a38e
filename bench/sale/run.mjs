// Page-side sale throughput: writeLocalSale plus writeLocalPayment through the real local store
// (quilby-bridge), in sales per second. Floor measured in the same run: the same statements sent
// as two raw db_tx commands per sale, prepared in advance, so the ratio is what the writers add
// (ids, clock, hash, JSON encoding) on top of the store itself.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const SALES = 2_000;
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = path.join(root, 'web');
const build = path.resolve(root, process.argv[2] ?? 'build');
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

// Three lines, one variant twice: the shape of an ordinary café sale.
const item = (variantId, qty, price) => ({ variantId, productId: `p-${variantId}`, categoryId: null, name: `Produk ${variantId}`, variantName: '', price, qty });
const ITEMS = [item('v-kopi', 2, 18000), item('v-roti', 1, 12500), item('v-kopi', 1, 18000)];
const SUBTOTAL = 66500;
const sale = (i) => ({
  orgId: 'org-bench',
  outletId: 'o1',
  userId: 'u1',
  outletCode: 'BNC',
  customerId: null,
  orderType: 'takeaway',
  items: ITEMS,
  subtotal: SUBTOTAL,
  discountAmount: 0,
  taxAmount: 7315,
  total: SUBTOTAL + 7315,
  notes: i % 10 === 0 ? 'tanpa gula' : '',
});

async function main() {
  const require = createRequire(path.join(webDir, 'package.json'));
  const { createServer } = await import(pathToFileURL(require.resolve('vite')).href);
  const vite = await createServer({ root: webDir, configFile: path.join(webDir, 'vite.config.ts'), logLevel: 'silent', appType: 'custom', server: { middlewareMode: true, hmr: false } });
  const load = (p) => vite.ssrLoadModule(path.join(webDir, p));
  const stores = [];
  try {
    const bridge = await load('test/bridge.ts');
    const { LocalDb } = await load('local-data/local_db.ts');
    const { stringifyExact } = await load('local-data/exact_json.ts');
    const { getClock } = await load('local-data/hlc.ts');
    const engine = await load('local-data/sync_engine.ts');
    const { writeLocalSale, saleStatements } = await load('pos/writers/sale_writer.ts');
    const { writeLocalPayment } = await load('pos/writers/payment_writer.ts');

    const prepare = async () => {
      const store = await bridge.openLocalStore();
      stores.push(store);
      await LocalDb.batch([
        ["INSERT INTO device_info (key, value) VALUES ('device_id', 'bench-device')", []],
        ["INSERT INTO inventory_items (id, variant_id, outlet_id, quantity) VALUES ('i1', 'v-kopi', 'o1', 1000000), ('i2', 'v-roti', 'o1', 1000000)", []],
        ["INSERT INTO shifts (id, outlet_id, user_id, status) VALUES ('s1', 'o1', 'u1', 'open')", []],
      ]);
      return store;
    };

    // Floor: the same two transactions per sale, their command texts made before the clock starts.
    const raw = await prepare();
    const texts = [];
    for (let i = 0; i < SALES; i++) {
      const id = `floor-${i}`;
      const clock = getClock().now();
      const now = new Date().toISOString();
      const statements = saleStatements(sale(i), { id, clock, number: `TRX-BNC-20250101-${i}`, now, lineIds: ITEMS.map((_, j) => `${id}-${j}`), deviceId: 'bench-device', hash: 'f'.repeat(64) });
      const payment = { id: `${id}-pay`, transaction_id: id, method: 'cash', amount: SUBTOTAL + 7315, received_amount: 80000, change_amount: 6185, status: 'completed', created_at: now };
      texts.push([
        stringifyExact({ statements }),
        stringifyExact({
          statements: [
            ['INSERT INTO payments (id, transaction_id, method, amount, received_amount, change_amount, reference_id, approval_code, status, card_last_four, card_brand, created_at) VALUES (?, ?, ?, ?, ?, ?, NULL, NULL, ?, NULL, NULL, ?)', [payment.id, id, 'cash', payment.amount, 80000, 6185, 'completed', now]],
            ['INSERT INTO sync_changelog (table_name, record_id, operation, change_data, hlc_timestamp) VALUES (?, ?, ?, ?, ?)', ['payments', payment.id, 'insert', JSON.stringify(payment), getClock().now()]],
          ],
        }),
      ]);
    }
    let t0 = process.hrtime.bigint();
    for (const [saleText, paymentText] of texts) {
      await raw.invokeRaw('db_tx', saleText);
      await raw.invokeRaw('db_tx', paymentText);
    }
    const floorRate = SALES / seconds(t0);

    // The writers, as the checkout calls them.
    await prepare();
    t0 = process.hrtime.bigint();
    for (let i = 0; i < SALES; i++) {
      const id = await writeLocalSale(sale(i));
      await writeLocalPayment({ transactionId: id, method: 'cash', amount: SUBTOTAL + 7315, receivedAmount: 80000, changeAmount: 6185 });
    }
    const writerRate = SALES / seconds(t0);
    engine.stopSyncLoop();

    const written = Number(await LocalDb.scalar('SELECT COUNT(*) FROM transactions'));
    if (written !== SALES) throw new Error(`expected ${SALES} sales, found ${written}`);
    const statementsPerSale = saleStatements(sale(1), { id: 'x', clock: 1n, number: 'n', now: 'n', lineIds: ['a', 'b', 'c'], deviceId: null, hash: 'h' }).length + 2;
    console.log(`sale: ${SALES} sales (${statementsPerSale} statements each, in 2 db_tx)`);
    console.log(`  writeLocalSale + writeLocalPayment: ${Math.round(writerRate)} sales/s`);
    console.log(`  raw db_tx floor:                    ${Math.round(floorRate)} sales/s`);
    console.log(`  ratio ${(writerRate / floorRate).toFixed(2)} (target >= 0.5)`);
  } finally {
    for (const s of stores) await s.stop();
    await vite.close();
  }
}

main().catch((error) => {
  console.error(`bench/sale failed: ${error?.stack ?? error}`);
  process.exitCode = 1;
});
