// From the file's columns to the fields of a kind: the automatic mapping, the mapped rows, what
// a run needs first, and the error report.
import type { ImportField } from './import_fields';

/** Lower case, only a–z and 0–9. */
export const norm = (x: string) => x.toLowerCase().replace(/[^a-z0-9]/g, '');

export type Mapping = Record<string, string>;

/**
 * Each field takes the first header, in file order, whose normal form equals, contains or is
 * contained in that of the field's label or key. A header with nothing left ("#", a blank cell)
 * is like no header: it would be contained in every field.
 */
export function autoMap(headers: readonly string[], fields: readonly ImportField[]): Mapping {
  const mapping: Mapping = {};
  for (const f of fields) {
    const targets = [norm(f.label), norm(f.key)];
    const header = headers.find((h) => {
      const n = norm(h);
      return n !== '' && targets.some((t) => n === t || n.includes(t) || t.includes(n));
    });
    mapping[f.key] = header ?? '';
  }
  return mapping;
}

/** For each row, every mapped field's cell (an empty text when the row lacks it). */
export function mappedRows(rows: readonly Record<string, string>[], mapping: Mapping): Record<string, string>[] {
  const pairs = Object.entries(mapping).filter(([, header]) => header !== '');
  return rows.map((row) => Object.fromEntries(pairs.map(([key, header]) => [key, row[header] ?? ''])));
}

export function unmappedRequired(fields: readonly ImportField[], mapping: Mapping): ImportField[] {
  return fields.filter((f) => f.required && !mapping[f.key]);
}

export interface ImportResultRow {
  row: number;
  name?: string | null;
  message?: string | null;
  action: string;
}

const quoted = (v: unknown) => `"${String(v ?? '').replace(/"/g, '""')}"`;

/** "baris,nama,pesan" and one line per failed row, joined by "\n", without a byte-order mark. */
export function errorReportCsv(results: readonly ImportResultRow[]): string {
  const lines = results
    .filter((r) => r.action === 'error')
    .map((r) => `${r.row},${quoted(r.name)},${quoted(r.message)}`);
  return ['baris,nama,pesan', ...lines].join('\n');
}
