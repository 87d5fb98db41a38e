// CSV text as spreadsheet programs on Windows read it: a byte-order mark so Excel picks UTF-8,
// comma separators, line-feed line ends and no line end after the last row.
export type CsvCell = string | number | boolean | bigint | null | undefined;

const NEEDS_QUOTES = /[",\n\r]/;

export function csvCell(value: CsvCell): string {
  if (value === null || value === undefined) return '';
  const text = String(value);
  // A carriage return on its own is a line break to most readers, so it is quoted as well.
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function buildCsv(headers: readonly CsvCell[], rows: readonly (readonly CsvCell[])[]): string {
  const lines = [headers, ...rows].map((row) => Array.from(row, csvCell).join(','));
  return '\uFEFF' + lines.join('\n');
}
