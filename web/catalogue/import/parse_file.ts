// Reading an import file in the page: CSV text or the first worksheet of an XLSX workbook, as
// headers (file order) and rows from header to cell text.
import type { CellValue, Workbook } from 'exceljs';

export interface ParsedFile {
  headers: string[];
  rows: Record<string, string>[];
}

/** A header without its trailing "*" (and the blanks before it). */
export const cleanHeader = (h: string) => h.trim().replace(/\s*\*$/, '');

function toRows(headers: string[], records: string[][]): Record<string, string>[] {
  const rows: Record<string, string>[] = [];
  for (const values of records) {
    if (values.every((v) => v === '')) continue;
    const row: Record<string, string> = {};
    headers.forEach((h, i) => (row[h] = values[i] ?? ''));
    rows.push(row);
  }
  return rows;
}

/**
 * CSV as spreadsheet programs write it: commas outside double quotes split values, a doubled
 * quote inside quotes stands for one, and a line break inside quotes stays in its value (our own
 * exports quote line feeds). Every value is trimmed; blank lines and rows of empty values drop.
 */
export function parseCsvText(text: string): ParsedFile {
  const src = text.replace(/\r\n?/g, '\n');
  const records: string[][] = [];
  let record: string[] = [];
  let value = '';
  let quoted = false;
  let blank = true; // the record so far is only blanks, outside any quotes
  const endValue = () => {
    record.push(value.trim());
    value = '';
  };
  const endRecord = () => {
    endValue();
    if (!blank) records.push(record);
    record = [];
    blank = true;
  };
  for (let i = 0; i < src.length; i++) {
    const c = src[i];
    if (quoted) {
      if (c === '"' && src[i + 1] === '"') {
        value += '"';
        i++;
      } else if (c === '"') quoted = false;
      else value += c;
      continue;
    }
    if (c === '"') {
      quoted = true;
      blank = false;
    } else if (c === ',') {
      endValue();
      blank = false;
    } else if (c === '\n') endRecord();
    else {
      value += c;
      if (c.trim() !== '') blank = false;
    }
  }
  endRecord();
  if (records.length === 0) return { headers: [], rows: [] };
  const headers = records[0].map(cleanHeader);
  return { headers, rows: toRows(headers, records.slice(1)) };
}

/** A cell as text: rich text as the joined text of its runs, a formula as its result. */
export function cellText(value: CellValue): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'object' && !(value instanceof Date)) {
    const v = value as unknown as Record<string, unknown>;
    if (typeof v.text === 'string') return v.text.trim();
    if (Array.isArray(v.richText))
      return v.richText
        .map((run) => String((run as { text?: unknown }).text ?? ''))
        .join('')
        .trim();
    if (v.result !== undefined && v.result !== null && typeof v.result !== 'object') return String(v.result).trim();
    if (typeof v.hyperlink === 'string') return v.hyperlink.trim();
    return '';
  }
  if (value instanceof Date) return '';
  return String(value).trim();
}

async function newWorkbook(): Promise<Workbook> {
  // The reader is large; it loads with the first workbook.
  const ExcelJS = (await import('exceljs')).default;
  return new ExcelJS.Workbook();
}

export async function parseXlsxBytes(bytes: ArrayBuffer): Promise<ParsedFile> {
  const wb = await newWorkbook();
  await wb.xlsx.load(bytes);
  const ws = wb.worksheets[0];
  if (!ws) return { headers: [], rows: [] };
  const width = ws.getRow(1).cellCount;
  const headers: string[] = [];
  for (let c = 1; c <= width; c++) headers.push(cleanHeader(cellText(ws.getRow(1).getCell(c).value)));
  const records: string[][] = [];
  ws.eachRow((row, n) => {
    if (n === 1) return;
    const values: string[] = [];
    for (let c = 1; c <= width; c++) values.push(cellText(row.getCell(c).value));
    records.push(values);
  });
  return { headers, rows: toRows(headers, records) };
}

/** The page's reading: a name ending ".csv" as UTF-8 text (without its byte-order mark), any
 *  other file as an XLSX workbook. */
export async function readImportFile(file: File): Promise<ParsedFile> {
  const bytes = await file.arrayBuffer();
  if (file.name.toLowerCase().endsWith('.csv')) {
    const text = new TextDecoder('utf-8').decode(bytes).replace(/^\uFEFF/, '');
    return parseCsvText(text);
  }
  return parseXlsxBytes(bytes);
}

export const parseXlsxFile = async (file: File) => parseXlsxBytes(await file.arrayBuffer());
