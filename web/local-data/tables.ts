// The local tables that seeding and sync write, from their one declaration, which the server
// and the store's schema test read too: a column is added or dropped there, once.
import declaration from '../../config/synced_tables.json';
import type { SqlParam, Statement } from './local_db';

export type ColumnType = 'text' | 'integer' | 'real' | 'flag' | 'json';

export interface ColumnDeclaration {
  name: string;
  type: ColumnType;
  required?: boolean;
  default?: string | number;
  default_now?: boolean;
  /** False: a pulled change never writes it. */
  pull?: boolean;
}

export interface TableDeclaration {
  name: string;
  /** snapshot: seeded and pulled; pull: pulled only; local: written by seeding from other answers. */
  sync: 'snapshot' | 'pull' | 'local';
  seed_label?: string;
  columns: ColumnDeclaration[];
}

export const TABLES: readonly TableDeclaration[] = declaration.tables as TableDeclaration[];

const BY_NAME = new Map(TABLES.map((t) => [t.name, t]));

export function tableDeclaration(table: string): TableDeclaration {
  const t = BY_NAME.get(table);
  if (!t) throw new Error(`Tabel ${table} tidak dideklarasikan`);
  return t;
}

/** Every column of each declared table, in the store's column order. */
export const COLUMNS: Readonly<Record<string, readonly string[]>> = Object.fromEntries(
  TABLES.map((t) => [t.name, t.columns.map((c) => c.name)]),
);

/** The columns a pulled change (and the service's copy of a sale) writes. */
export function pulledColumns(table: string): readonly string[] {
  return tableDeclaration(table)
    .columns.filter((c) => c.pull !== false)
    .map((c) => c.name);
}

export type LocalTable = string;
export type SyncedTable = string;

/** The tables the engine keeps in step, parents before their children. */
export const SYNCED_TABLES: readonly SyncedTable[] = TABLES.filter((t) => t.sync !== 'local').map((t) => t.name);

export interface SeedTableEntry {
  table: SyncedTable;
  label: string;
  columns: readonly string[];
}

/** Seeded from snapshots in this order: parents before their children. */
export const SEED_TABLES: readonly SeedTableEntry[] = TABLES.filter((t) => t.sync === 'snapshot').map((t) => ({
  table: t.name,
  label: t.seed_label ?? t.name,
  columns: COLUMNS[t.name],
}));

/** The six accounting and tax copies. */
export const ACCOUNTING_TABLES: readonly LocalTable[] = [
  'journal_entry_lines',
  'journal_entries',
  'chart_of_accounts',
  'cash_transactions',
  'fiscal_periods',
  'tax_summaries',
];

/** An INSERT of `row`'s columns, each of which the table must declare, in the table's order. */
export function insertStatement(
  table: string,
  row: Readonly<Record<string, SqlParam>>,
  verb: 'INSERT' | 'INSERT OR REPLACE' = 'INSERT',
  suffix = '',
): Statement {
  const declared = COLUMNS[tableDeclaration(table).name];
  const unknown = Object.keys(row).filter((k) => !declared.includes(k));
  if (unknown.length > 0) throw new Error(`Kolom ${unknown.join(', ')} tidak ada di tabel ${table}`);
  const names = declared.filter((c) => c in row);
  const sql = `${verb} INTO ${table} (${names.join(', ')}) VALUES (${names.map(() => '?').join(', ')})${suffix}`;
  return [sql, names.map((c) => row[c])];
}
