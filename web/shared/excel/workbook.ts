// Lists of records as XLSX workbooks in the house style: a dark header band, zebra rows,
// rupiah formats, a totals row of SUBTOTAL formulas and a print layout one page wide.
import type { Alignment, Borders, Fill, Font, Style, Workbook, Worksheet } from 'exceljs';

export type ExcelAlign = 'left' | 'center' | 'right';
export type ExcelFormat = 'currency' | 'number' | 'date';

export interface ExcelColumn {
  /** The record field shown. */
  key: string;
  header: string;
  /** Character width; 16 when absent. */
  width?: number;
  align?: ExcelAlign;
  fmt?: ExcelFormat;
}

export type ExcelRecord = Record<string, unknown>;

export interface ExcelSheetSpec {
  /** The tab name. */
  name: string;
  /** A heading above the table. */
  title?: string;
  columns: readonly ExcelColumn[];
  data: readonly ExcelRecord[];
  /** A totals row is written unless this is false. */
  showTotals?: boolean;
}

export const EXCEL_PALETTE = {
  dark: 'FF1A1A1A',
  darkSoft: 'FF374151',
  accent: 'FF3B82F6',
  bg: 'FFF8FAFC',
  bgAlt: 'FFF1F5F9',
  border: 'FFE2E8F0',
  borderLight: 'FFF1F5F9',
  white: 'FFFFFFFF',
  muted: 'FF94A3B8',
  text: 'FF1E293B',
} as const;

const CURRENCY_FORMAT = '"Rp "#,##0';
const NUMBER_FORMAT = '#,##0.##';
const FOOTER = '&L&8Quilby&C&8Halaman &P dari &N&R&8&D';
const DEFAULT_WIDTH = 16;

// Made at first use, in the computer's zone of that moment.
let shortDate: Intl.DateTimeFormat | undefined;
let exportedAt: Intl.DateTimeFormat | undefined;

function shortDateFormat(): Intl.DateTimeFormat {
  shortDate ??= new Intl.DateTimeFormat('id-ID', { day: '2-digit', month: 'short', year: 'numeric' });
  return shortDate;
}

function exportedAtFormat(): Intl.DateTimeFormat {
  exportedAt ??= new Intl.DateTimeFormat('id-ID', {
    weekday: 'long',
    day: 'numeric',
    month: 'long',
    year: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
  return exportedAt;
}

function isEmpty(value: unknown): boolean {
  return value === null || value === undefined || value === '';
}

/** "05 Jan 2025"; an empty text for an empty value, and the value itself when it is no date. */
export function formatExcelDate(value: unknown): string {
  if (isEmpty(value)) return '';
  try {
    const date = value instanceof Date ? value : new Date(value as string | number);
    if (Number.isNaN(date.getTime())) return String(value);
    return shortDateFormat().format(date);
  } catch {
    return String(value);
  }
}

/** Spreadsheet column letters of a 1-based column number: 1 "A", 26 "Z", 27 "AA". */
export function columnLetter(n: number): string {
  let letters = '';
  let rest = Math.floor(n);
  while (rest > 0) {
    rest -= 1;
    letters = String.fromCharCode(65 + (rest % 26)) + letters;
    rest = Math.floor(rest / 26);
  }
  return letters;
}

function isNumeric(column: ExcelColumn): boolean {
  return column.fmt === 'currency' || column.fmt === 'number';
}

/** A number as it stands, any other value by its decimal parse; 0 when that fails. */
export function excelNumber(value: unknown): number {
  if (typeof value === 'number') return value;
  const parsed = Number.parseFloat(String(value));
  return Number.isNaN(parsed) ? 0 : parsed;
}

/** What a record's field puts in its cell: amounts and counts as numbers, dates as text. */
export function excelCellValue(column: ExcelColumn, value: unknown): string | number | null {
  if (isEmpty(value)) return null;
  if (isNumeric(column)) return excelNumber(value);
  if (column.fmt === 'date') return formatExcelDate(value);
  return String(value);
}

const thin = (argb: string) => ({ style: 'thin' as const, color: { argb } });
const hair = (argb: string) => ({ style: 'hair' as const, color: { argb } });
const medium = (argb: string) => ({ style: 'medium' as const, color: { argb } });
const solid = (argb: string): Fill => ({ type: 'pattern', pattern: 'solid', fgColor: { argb } });

function formatOf(column: ExcelColumn): string | undefined {
  if (column.fmt === 'currency') return CURRENCY_FORMAT;
  if (column.fmt === 'number') return NUMBER_FORMAT;
  return undefined;
}

/** Every style a sheet uses, made once per column: cells share the objects, so the writer
 *  recognises a style it has already stored instead of comparing it again. */
interface ColumnStyles {
  header: Partial<Style>;
  /** [filled row, white row], for text and for numbers. */
  text: [Partial<Style>, Partial<Style>];
  numeric: [Partial<Style>, Partial<Style>];
  total: Partial<Style>;
}

function columnStyles(column: ExcelColumn): ColumnStyles {
  const horizontal = column.align ?? 'left';
  const font: Partial<Font> = { size: 10, color: { argb: EXCEL_PALETTE.text } };
  const numberFont: Partial<Font> = { ...font, name: 'Consolas' };
  const alignment: Partial<Alignment> = { vertical: 'middle', horizontal, wrapText: true };
  const border: Partial<Borders> = {
    bottom: hair(EXCEL_PALETTE.border),
    left: hair(EXCEL_PALETTE.borderLight),
    right: hair(EXCEL_PALETTE.borderLight),
  };
  const format = formatOf(column);
  const row = (fill: Fill, numeric: boolean): Partial<Style> =>
    numeric && format
      ? { font: numberFont, alignment, border, fill, numFmt: format }
      : { font, alignment, border, fill };
  const filled = solid(EXCEL_PALETTE.bg);
  const white = solid(EXCEL_PALETTE.white);
  return {
    header: {
      font: { bold: true, size: 10, color: { argb: EXCEL_PALETTE.white } },
      fill: solid(EXCEL_PALETTE.dark),
      alignment: { vertical: 'middle', horizontal },
      border: {
        top: thin(EXCEL_PALETTE.dark),
        bottom: medium(EXCEL_PALETTE.accent),
        left: thin(EXCEL_PALETTE.darkSoft),
        right: thin(EXCEL_PALETTE.darkSoft),
      },
    },
    text: [row(filled, false), row(white, false)],
    numeric: [row(filled, true), row(white, true)],
    total: {
      font: { bold: true, size: 10, color: { argb: EXCEL_PALETTE.dark } },
      fill: solid(EXCEL_PALETTE.bgAlt),
      alignment: { vertical: 'middle', horizontal },
      border: { top: medium(EXCEL_PALETTE.dark), bottom: medium(EXCEL_PALETTE.dark) },
      ...(format ? { numFmt: format } : {}),
    },
  };
}

function writeSheet(ws: Worksheet, sheet: ExcelSheetSpec, now: Date): void {
  const columns = sheet.columns;
  const count = columns.length;
  ws.columns = columns.map((c) => ({ width: c.width ?? DEFAULT_WIDTH }));
  const styles = columns.map(columnStyles);

  let headerRow = 1;
  if (sheet.title !== undefined) {
    const title = ws.getRow(1);
    title.height = 36;
    const t = title.getCell(1);
    t.value = sheet.title;
    t.style = {
      font: { bold: true, size: 14, color: { argb: EXCEL_PALETTE.dark } },
      alignment: { vertical: 'middle' },
    };
    const stamp = ws.getRow(2);
    stamp.height = 20;
    const s = stamp.getCell(1);
    s.value = `Diekspor: ${exportedAtFormat().format(now)}`;
    s.style = { font: { italic: true, size: 9, color: { argb: EXCEL_PALETTE.muted } } };
    if (count > 1) {
      ws.mergeCells(1, 1, 1, count);
      ws.mergeCells(2, 1, 2, count);
    }
    headerRow = 4;
  }

  const header = ws.getRow(headerRow);
  header.height = 30;
  columns.forEach((c, i) => {
    const cell = header.getCell(i + 1);
    cell.value = c.header;
    cell.style = styles[i].header;
  });
  if (count > 0) ws.autoFilter = { from: { row: headerRow, column: 1 }, to: { row: headerRow, column: count } };
  ws.views = [{ state: 'frozen', xSplit: 0, ySplit: headerRow }];

  const first = headerRow + 1;
  sheet.data.forEach((record, r) => {
    const row = ws.getRow(first + r);
    row.height = 24;
    const zebra = r % 2 === 0 ? 0 : 1;
    columns.forEach((c, i) => {
      const cell = row.getCell(i + 1);
      const value = excelCellValue(c, record[c.key]);
      cell.value = value;
      cell.style = typeof value === 'number' ? styles[i].numeric[zebra] : styles[i].text[zebra];
    });
  });

  let next = first + sheet.data.length;
  const last = next - 1;
  if (sheet.showTotals !== false && columns.some(isNumeric) && sheet.data.length > 1) {
    const totals = ws.getRow(next);
    totals.height = 28;
    columns.forEach((c, i) => {
      const cell = totals.getCell(i + 1);
      if (i === 0) cell.value = 'TOTAL';
      else if (isNumeric(c)) {
        const letter = columnLetter(i + 1);
        cell.value = { formula: `SUBTOTAL(9,${letter}${first}:${letter}${last})` };
      }
      cell.style = styles[i].total;
    });
    next += 1;
  }

  const note = ws.getRow(next + 1).getCell(1);
  note.value = `${sheet.data.length} data — Quilby`;
  note.style = { font: { italic: true, size: 8, color: { argb: EXCEL_PALETTE.muted } } };
}

async function newWorkbook(): Promise<Workbook> {
  // The writer is large; it loads with the first export.
  const ExcelJS = (await import('exceljs')).default;
  return new ExcelJS.Workbook();
}

/** The workbook's XLSX bytes; a failure while building rejects. */
export async function excelWorkbookBytes(sheets: readonly ExcelSheetSpec[], now = new Date()): Promise<Uint8Array> {
  const wb = await newWorkbook();
  wb.creator = 'Quilby';
  wb.created = now;
  for (const sheet of sheets) {
    const ws = wb.addWorksheet(sheet.name, {
      pageSetup: {
        orientation: 'landscape',
        fitToPage: true,
        fitToWidth: 1,
        fitToHeight: 0,
        margins: { left: 0.4, right: 0.4, top: 0.5, bottom: 0.5, header: 0.3, footer: 0.3 },
      },
      headerFooter: { oddFooter: FOOTER },
    });
    writeSheet(ws, sheet, now);
  }
  return new Uint8Array(await wb.xlsx.writeBuffer());
}
