// The spreadsheet writer: 5,000 records of 12 columns turned into XLSX bytes by the house style
// (what writeExcelWorkbook builds before it saves), against ExcelJS writing the same cell values
// with no styles, title, totals or page set-up, in the same run. Rounds alternate so both see the
// same machine.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const RECORDS = 5_000;
const ROUNDS = 5;
const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(here, '../../web');

const columns = [
  { key: 'number', header: 'No. Transaksi', width: 22 },
  { key: 'date', header: 'Tanggal', width: 14, fmt: 'date' },
  { key: 'outlet', header: 'Outlet', width: 16 },
  { key: 'customer', header: 'Pelanggan', width: 18 },
  { key: 'cashier', header: 'Kasir', width: 14 },
  { key: 'items', header: 'Item', width: 8, fmt: 'number', align: 'center' },
  { key: 'subtotal', header: 'Subtotal (Rp)', fmt: 'currency', align: 'right' },
  { key: 'discount', header: 'Diskon (Rp)', fmt: 'currency', align: 'right' },
  { key: 'total', header: 'Total (Rp)', fmt: 'currency', align: 'right' },
  { key: 'weight', header: 'Berat (kg)', fmt: 'number', align: 'right' },
  { key: 'points', header: 'Poin', fmt: 'number', align: 'right' },
  { key: 'paid_at', header: 'Dibayar', width: 14, fmt: 'date' },
];
const records = Array.from({ length: RECORDS }, (_, i) => ({
  number: `TRX-KSP-20250301-${i.toString(16).padStart(4, '0')}`,
  date: new Date(Date.UTC(2025, 2, 1) - i * 3_600_000).toISOString(),
  outlet: i % 2 ? 'Kopi Senja Pusat' : 'Kopi Senja Utara',
  customer: i % 3 ? `Pelanggan ${i}` : null,
  cashier: `Kasir ${i % 7}`,
  items: (i % 5) + 1,
  subtotal: 18_000 * ((i % 5) + 1),
  discount: i % 4 ? 0 : '2500',
  total: 18_000 * ((i % 5) + 1) - (i % 4 ? 0 : 2500),
  weight: `${(i % 13) / 4}`,
  points: i % 9,
  paid_at: new Date(Date.UTC(2025, 2, 1) - i * 3_600_000 + 60_000).toISOString(),
}));
const sheet = { name: 'Transaksi', title: 'Riwayat Transaksi — Quilby', columns, data: records };

const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const require = createRequire(path.join(webDir, 'package.json'));
  const { createServer } = await import(pathToFileURL(require.resolve('vite')).href);
  const vite = await createServer({ root: webDir, configFile: path.join(webDir, 'vite.config.ts'), logLevel: 'silent', appType: 'custom', server: { middlewareMode: true, hmr: false } });
  try {
    const { excelCellValue, excelWorkbookBytes } = await vite.ssrLoadModule(path.join(webDir, 'shared/excel/workbook.ts'));
    // The floor gets the very cell values the writer puts down, converted before the clock runs.
    const cells = records.map((r) => columns.map((c) => excelCellValue(c, r[c.key])));
    const ExcelJS = (await import(pathToFileURL(require.resolve('exceljs')).href)).default;

    const floor = async () => {
      const wb = new ExcelJS.Workbook();
      const ws = wb.addWorksheet(sheet.name);
      const header = ws.getRow(1);
      columns.forEach((c, i) => (header.getCell(i + 1).value = c.header));
      cells.forEach((values, n) => {
        const row = ws.getRow(n + 2);
        values.forEach((v, i) => (row.getCell(i + 1).value = v));
      });
      return new Uint8Array(await wb.xlsx.writeBuffer());
    };
    const styled = () => excelWorkbookBytes([sheet]);

    await floor();
    await styled();
    const floorTimes = [];
    const styledTimes = [];
    let bytes = 0;
    for (let round = 0; round < ROUNDS; round++) {
      let t0 = process.hrtime.bigint();
      await floor();
      floorTimes.push(seconds(t0));
      t0 = process.hrtime.bigint();
      bytes = (await styled()).length;
      styledTimes.push(seconds(t0));
    }
    const s = median(styledTimes);
    const f = median(floorTimes);
    console.log(`excel: ${RECORDS} records x ${columns.length} columns, median of ${ROUNDS} rounds`);
    console.log(`  writeExcelWorkbook's bytes (house style): ${(s * 1000).toFixed(0)} ms, ${Math.round(bytes / 1024)} KiB`);
    console.log(`  unstyled ExcelJS floor:                   ${(f * 1000).toFixed(0)} ms`);
    console.log(`  ratio ${(s / f).toFixed(2)} (target <= 3)`);
  } finally {
    await vite.close();
  }
}

main().catch((error) => {
  console.error(`bench/excel failed: ${error?.stack ?? error}`);
  process.exitCode = 1;
});
