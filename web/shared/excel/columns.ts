// Shorthands for the ready exports' column lists.
import type { ExcelColumn, ExcelRecord } from './workbook';

export const text = (header: string, key: string, width?: number): ExcelColumn => ({ header, key, width });
export const centred = (header: string, key: string, width?: number): ExcelColumn => ({
  header,
  key,
  width,
  align: 'center',
});
export const money = (header: string, key: string, width?: number): ExcelColumn => ({
  header,
  key,
  width,
  fmt: 'currency',
  align: 'right',
});
export const count = (header: string, key: string, width?: number): ExcelColumn => ({
  header,
  key,
  width,
  fmt: 'number',
  align: 'right',
});
export const date = (header: string, key: string, width?: number): ExcelColumn => ({
  header,
  key,
  width,
  fmt: 'date',
});

/** Null, missing and the empty text count as absent. */
export function present(value: unknown): boolean {
  return value !== null && value !== undefined && value !== '';
}

export function or(value: unknown, fallback: unknown): unknown {
  return present(value) ? value : fallback;
}

/** A label from the table, else the value as it came. */
export function label(labels: Readonly<Record<string, string>>, value: unknown): unknown {
  return typeof value === 'string' && Object.hasOwn(labels, value) ? labels[value] : value;
}

/** Rows of an "Info"/"Nilai" summary sheet. */
export function infoRows(pairs: readonly (readonly [string, unknown])[]): ExcelRecord[] {
  return pairs.map(([info, value]) => ({ info, value }));
}
