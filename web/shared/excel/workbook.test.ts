import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import {
  columnLetter,
  EXCEL_PALETTE,
  excelCellValue,
  excelWorkbookBytes,
  formatExcelDate,
  type ExcelSheetSpec,
} from '.';

process.env.TZ = 'Asia/Jakarta';

async function readBack(sheets: ExcelSheetSpec[]): Promise<ExcelJS.Workbook> {
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load((await excelWorkbookBytes(sheets, new Date('2025-03-01T03:30:00Z'))).buffer as ArrayBuffer);
  return wb;
}

const argb = (fill: ExcelJS.Fill | undefined) => (fill as ExcelJS.FillPattern | undefined)?.fgColor?.argb;

const sales = [
  { name: 'Kopi Susu', price: 18000, qty: '2', sold_at: '2025-01-05T02:00:00Z' },
  { name: 'Teh', price: '12.5', qty: 'abc', sold_at: 'kemarin' },
  { name: 'Roti', price: '', qty: null, sold_at: '' },
];
const salesColumns: ExcelSheetSpec['columns'] = [
  { key: 'name', header: 'Produk', width: 24 },
  { key: 'price', header: 'Harga', fmt: 'currency', align: 'right' },
  { key: 'qty', header: 'Qty', fmt: 'number', align: 'center' },
  { key: 'sold_at', header: 'Tanggal', fmt: 'date' },
];
const thirty = Array.from({ length: 30 }, (_, i) => ({
  key: `c${i}`,
  header: `Kolom ${i + 1}`,
  fmt: 'number' as const,
}));

interface SheetCase {
  name: string;
  spec: ExcelSheetSpec;
  header: number;
  totals: number | null;
  formulas: Record<string, string>;
}

const cases: SheetCase[] = [
  {
    name: 'titled, several records',
    spec: { name: 'Penjualan', title: 'Penjualan — Quilby', columns: salesColumns, data: sales },
    header: 4,
    totals: 8,
    formulas: { B8: 'SUBTOTAL(9,B5:B7)', C8: 'SUBTOTAL(9,C5:C7)' },
  },
  {
    name: 'untitled, one record',
    spec: { name: 'Satu', columns: salesColumns, data: sales.slice(0, 1) },
    header: 1,
    totals: null,
    formulas: {},
  },
  {
    name: 'all-text columns, totals asked for',
    spec: { name: 'Teks', columns: [salesColumns[0]], data: sales, showTotals: true },
    header: 1,
    totals: null,
    formulas: {},
  },
  {
    name: 'totals turned off',
    spec: { name: 'Tanpa', columns: salesColumns, data: sales, showTotals: false },
    header: 1,
    totals: null,
    formulas: {},
  },
  {
    name: 'numeric first column',
    spec: { name: 'Angka', title: 'Angka', columns: [salesColumns[2], salesColumns[1]], data: sales },
    header: 4,
    totals: 8,
    formulas: { B8: 'SUBTOTAL(9,B5:B7)' },
  },
  {
    name: '30 columns',
    spec: {
      name: 'Lebar',
      columns: thirty,
      data: [Object.fromEntries(thirty.map((c, i) => [c.key, i])), Object.fromEntries(thirty.map((c) => [c.key, 1]))],
    },
    header: 1,
    totals: 4,
    formulas: { B4: 'SUBTOTAL(9,B2:B3)', AD4: 'SUBTOTAL(9,AD2:AD3)' },
  },
];

describe('workbook layout read back', () => {
  it.each(cases)('$name', async ({ spec, header, totals, formulas }) => {
    const ws = (await readBack([spec])).getWorksheet(spec.name)!;
    const n = spec.columns.length;
    const last = columnLetter(n);

    if (spec.title !== undefined) {
      expect(ws.getCell('A1').value).toBe(spec.title);
      expect(ws.getCell('A1').font).toMatchObject({ bold: true, size: 14, color: { argb: EXCEL_PALETTE.dark } });
      expect(ws.getRow(1).height).toBe(36);
      expect(String(ws.getCell('A2').value)).toMatch(/^Diekspor: Sabtu, 1 Maret 2025 pukul 10[.:]30$/);
      expect(ws.getCell('A2').font).toMatchObject({ italic: true, size: 9, color: { argb: EXCEL_PALETTE.muted } });
      if (n > 1) expect(ws.model.merges).toEqual(expect.arrayContaining([`A1:${last}1`, `A2:${last}2`]));
      expect(ws.getCell('A3').value).toBeNull();
    }

    const head = ws.getRow(header);
    expect(head.height).toBe(30);
    spec.columns.forEach((c, i) => {
      const cell = head.getCell(i + 1);
      expect(cell.value).toBe(c.header);
      expect(cell.font).toMatchObject({ bold: true, size: 10, color: { argb: EXCEL_PALETTE.white } });
      expect(argb(cell.fill)).toBe(EXCEL_PALETTE.dark);
      expect(cell.alignment).toMatchObject({ vertical: 'middle', horizontal: c.align ?? 'left' });
      expect(cell.border.bottom).toEqual({ style: 'medium', color: { argb: EXCEL_PALETTE.accent } });
      expect(cell.border.top).toEqual({ style: 'thin', color: { argb: EXCEL_PALETTE.dark } });
      expect(ws.getColumn(i + 1).width).toBe(c.width ?? 16);
    });
    expect(ws.autoFilter).toBe(`A${header}:${last}${header}`);
    expect(ws.views[0]).toMatchObject({ state: 'frozen', xSplit: 0, ySplit: header });

    // Zebra rows: the first data row filled, the next white.
    expect(argb(ws.getCell(header + 1, 1).fill)).toBe(EXCEL_PALETTE.bg);
    if (spec.data.length > 1) expect(argb(ws.getCell(header + 2, 1).fill)).toBe(EXCEL_PALETTE.white);
    expect(ws.getRow(header + 1).height).toBe(24);
    expect(ws.getCell(header + 1, 1).border.bottom).toEqual({ style: 'hair', color: { argb: EXCEL_PALETTE.border } });

    const afterData = header + spec.data.length + 1;
    if (totals === null) {
      expect(ws.getCell(afterData, 1).value).not.toBe('TOTAL');
    } else {
      expect(totals).toBe(afterData);
      const row = ws.getRow(totals);
      expect(row.getCell(1).value).toBe('TOTAL');
      expect(row.height).toBe(28);
      expect(argb(row.getCell(1).fill)).toBe(EXCEL_PALETTE.bgAlt);
      expect(row.getCell(1).font).toMatchObject({ bold: true, size: 10 });
      expect(row.getCell(1).border.top).toEqual({ style: 'medium', color: { argb: EXCEL_PALETTE.dark } });
      for (const [address, formula] of Object.entries(formulas)) {
        expect((ws.getCell(address).value as ExcelJS.CellFormulaValue).formula).toBe(formula);
      }
    }
    const noteRow = (totals ?? afterData - 1) + 2;
    expect(ws.getCell(noteRow, 1).value).toBe(`${spec.data.length} data — Quilby`);
    expect(ws.getCell(noteRow, 1).font).toMatchObject({ italic: true, size: 8 });

    expect(ws.pageSetup).toMatchObject({
      orientation: 'landscape',
      fitToPage: true,
      fitToWidth: 1,
      fitToHeight: 0,
      margins: { left: 0.4, right: 0.4, top: 0.5, bottom: 0.5, header: 0.3, footer: 0.3 },
    });
    expect(ws.headerFooter.oddFooter).toBe('&L&8Quilby&C&8Halaman &P dari &N&R&8&D');
  });

  it('writes the cells by their column: numbers parsed, dates as text, empties empty', async () => {
    const wb = await readBack([cases[0].spec]);
    const ws = wb.getWorksheet('Penjualan')!;
    expect(wb.creator).toBe('Quilby');
    const rows = [5, 6, 7].map((r) => [1, 2, 3, 4].map((c) => ws.getCell(r, c).value));
    expect(rows).toEqual([
      ['Kopi Susu', 18000, 2, '05 Jan 2025'],
      ['Teh', 12.5, 0, 'kemarin'],
      ['Roti', null, null, null],
    ]);
    expect(ws.getCell('B5').numFmt).toBe('"Rp "#,##0');
    expect(ws.getCell('B5').font).toMatchObject({ name: 'Consolas', size: 10, color: { argb: EXCEL_PALETTE.text } });
    expect(ws.getCell('C5').numFmt).toBe('#,##0.##');
    expect(ws.getCell('C5').alignment).toMatchObject({ horizontal: 'center', wrapText: true });
    expect(ws.getCell('A5').font.name).toBeUndefined();
    expect(ws.getCell('B8').numFmt).toBe('"Rp "#,##0');
  });

  it('holds one worksheet per description, in order', async () => {
    const wb = await readBack([cases[1].spec, cases[2].spec, cases[5].spec]);
    expect(wb.worksheets.map((w) => w.name)).toEqual(['Satu', 'Teks', 'Lebar']);
  });
});

describe('cell rules', () => {
  const numeric = { key: 'x', header: 'X', fmt: 'number' as const };
  const plain = { key: 'x', header: 'X' };
  it.each([
    [numeric, '12.5', 12.5],
    [numeric, 'abc', 0],
    [numeric, '', null],
    [numeric, null, null],
    [numeric, undefined, null],
    [numeric, 7, 7],
    [plain, 7, '7'],
    [plain, false, 'false'],
    [plain, '', null],
  ])('%o %o → %o', (column, value, cell) => expect(excelCellValue(column, value)).toBe(cell));

  it.each([
    ['2025-01-05T02:00:00Z', '05 Jan 2025'],
    ['2024-12-31T18:00:00Z', '01 Jan 2025'],
    ['bukan tanggal', 'bukan tanggal'],
    ['', ''],
    [null, ''],
  ])('formatExcelDate(%o) is %o', (value, text) => expect(formatExcelDate(value)).toBe(text));

  it.each([
    [1, 'A'],
    [26, 'Z'],
    [27, 'AA'],
    [30, 'AD'],
    [52, 'AZ'],
    [703, 'AAA'],
  ])('column %i is %s', (n, letters) => expect(columnLetter(n)).toBe(letters));
});
