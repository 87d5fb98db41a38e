// Data import: 2,000 product rows read and mapped by the page's own reader (XLSX and CSV), against
// ExcelJS reading the same file alone; and 2,000 rows imported through POST /import/products,
// against the server taking 2,000 plain inserts from a device's push in the same run. Rounds
// alternate so both sides see the same machine.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { Readable } from 'node:stream';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startServer } from '../lib/server.mjs';

const ROWS = 2_000;
const ROUNDS = 3;
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = path.join(root, 'web');
const build = path.resolve(root, process.argv[2] ?? 'build');
const serverBinary = process.env.QUILBY_SERVER ?? path.join(build, 'server', 'quilby-server');

const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const HEADERS = ['Nama Produk *', 'Harga Jual *', 'SKU', 'Harga Modal', 'Barcode', 'Kategori', 'Stok Awal'];
const row = (i, tag) => [`Produk ${tag} ${i}`, String(10_000 + i), `${tag}-${i}`, String(5_000 + i), `899${String(i).padStart(9, '0')}`, `Kategori ${i % 12}`, String(i % 50)];

async function pageSide(require) {
  const { createServer } = await import(pathToFileURL(require.resolve('vite')).href);
  const vite = await createServer({ root: webDir, configFile: path.join(webDir, 'vite.config.ts'), logLevel: 'silent', appType: 'custom', server: { middlewareMode: true, hmr: false } });
  try {
    const { parseCsvText, parseXlsxBytes } = await vite.ssrLoadModule(path.join(webDir, 'catalogue/import/parse_file.ts'));
    const { autoMap, mappedRows } = await vite.ssrLoadModule(path.join(webDir, 'catalogue/import/mapping.ts'));
    const { IMPORT_FIELDS } = await vite.ssrLoadModule(path.join(webDir, 'catalogue/import/import_fields.ts'));
    // The library the page's reader loads (its import of "exceljs" resolves here too).
    const ExcelJS = (await import(pathToFileURL(require.resolve('exceljs')).href)).default;

    const data = Array.from({ length: ROWS }, (_, i) => row(i, 'B'));
    const wb = new ExcelJS.Workbook();
    const ws = wb.addWorksheet('Produk');
    ws.addRow(HEADERS);
    for (const r of data) ws.addRow(r);
    const xlsx = new Uint8Array(await wb.xlsx.writeBuffer());
    const csv = [HEADERS, ...data].map((r) => r.map((v) => (/[",\n]/.test(v) ? `"${v.replace(/"/g, '""')}"` : v)).join(',')).join('\n');
    const fields = IMPORT_FIELDS.products;

    const readAndMap = (parsed) => {
      const mapped = mappedRows(parsed.rows, autoMap(parsed.headers, fields));
      if (mapped.length !== ROWS) throw new Error(`mapped ${mapped.length} rows`);
      return mapped;
    };
    const cases = {
      xlsx: {
        page: async () => readAndMap(await parseXlsxBytes(xlsx.slice().buffer)),
        floor: async () => new ExcelJS.Workbook().xlsx.load(xlsx.slice().buffer),
      },
      csv: {
        page: async () => readAndMap(parseCsvText(csv)),
        floor: async () => new ExcelJS.Workbook().csv.read(Readable.from([csv])),
      },
    };
    for (const [name, c] of Object.entries(cases)) {
      await c.page();
      await c.floor();
      const pageTimes = [];
      const floorTimes = [];
      const timed = async (f, into) => {
        const t0 = process.hrtime.bigint();
        await f();
        into.push(seconds(t0));
      };
      // Each side goes first in every other round.
      for (let round = 0; round < ROUNDS * 2; round++) {
        if (round % 2) {
          await timed(c.floor, floorTimes);
          await timed(c.page, pageTimes);
        } else {
          await timed(c.page, pageTimes);
          await timed(c.floor, floorTimes);
        }
      }
      const p = median(pageTimes);
      const f = median(floorTimes);
      console.log(`${name}: ${ROWS} rows read and mapped ${(p * 1000).toFixed(0)} ms; ExcelJS reading it alone ${(f * 1000).toFixed(0)} ms; ratio ${(p / f).toFixed(2)} (target <= 2)`);
    }
  } finally {
    await vite.close();
  }
}

async function serverSide() {
  const server = await startServer(serverBinary, 'quilby-bench-import-');
  try {
    const demo = JSON.parse(readFileSync(path.join(root, 'server/seed/demo.json'), 'utf8'));
    const owner = demo.users.find((u) => u.key === 'owner');
    const login = await (await fetch(`${server.api}/auth/login`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email: owner.email, password: owner.password }) })).json();
    const auth = { Authorization: `Bearer ${login.access_token}`, 'X-Org-ID': login.user.org_id, 'Content-Type': 'application/json' };
    const outletId = (await (await fetch(`${server.api}/outlets`, { headers: auth })).json()).data[0].id;
    const device = (await (await fetch(`${server.api}/sync/register`, { method: 'POST', headers: auth, body: JSON.stringify({ device_name: 'bench', device_type: 'desktop', app_version: '0.2.6' }) })).json()).device_id;
    const keys = ['name', 'price', 'sku', 'cost', 'barcode', 'category', 'stock'];

    // The page's body: every row its mapped texts, opening stock at the outlet.
    const importRound = async (round) => {
      const rows = Array.from({ length: ROWS }, (_, i) => Object.fromEntries(row(i, `R${round}`).map((v, k) => [keys[k], v])));
      const res = await fetch(`${server.api}/import/products`, { method: 'POST', headers: auth, body: JSON.stringify({ outlet_id: outletId, dry_run: false, rows }) });
      const body = await res.json();
      if (!res.ok || body.created !== ROWS) throw new Error(`import: ${res.status} ${JSON.stringify(body).slice(0, 300)}`);
    };
    // The floor: the same number of plain sale rows pushed by a device, 500 a post.
    let hlc = Date.now() * 65_536;
    const floorRound = async (round) => {
      for (let i = 0; i < ROWS; i += 500) {
        const changes = [];
        for (let j = i; j < Math.min(i + 500, ROWS); j++) {
          const id = `floor-${round}-${j}`;
          hlc += 1;
          changes.push({ table_name: 'transactions', record_id: id, operation: 'insert', change_data: JSON.stringify({ id, org_id: login.user.org_id, outlet_id: outletId, user_id: login.user.id, transaction_number: id, status: 'completed', type: 'sale', subtotal: 0, discount_amount: 0, tax_amount: 0, total: 0, source: 'pos' }), crdt_clock: hlc, hlc_timestamp: hlc });
        }
        const res = await fetch(`${server.api}/sync/push`, { method: 'POST', headers: auth, body: JSON.stringify({ device_id: device, changes }) });
        if (!res.ok) throw new Error(`floor push: ${res.status} ${await res.text()}`);
      }
    };
    await importRound('warm');
    await floorRound('warm');
    const importTimes = [];
    const floorTimes = [];
    for (let round = 0; round < ROUNDS; round++) {
      let t0 = process.hrtime.bigint();
      await floorRound(round);
      floorTimes.push(seconds(t0));
      t0 = process.hrtime.bigint();
      await importRound(round);
      importTimes.push(seconds(t0));
    }
    const importRate = Math.round(ROWS / median(importTimes));
    const floorRate = Math.round(ROWS / median(floorTimes));
    console.log(`import: ${ROWS} new products with opening stock, ${importRate} rows/s; server push floor ${floorRate} rows/s; ratio ${(importRate / floorRate).toFixed(2)} (target >= 0.3)`);
  } finally {
    server.stop();
  }
}

async function main() {
  const require = createRequire(path.join(webDir, 'package.json'));
  await pageSide(require);
  await serverSide();
}

main().catch((error) => {
  console.error(`bench/import failed: ${error?.stack ?? error}`);
  process.exitCode = 1;
});
