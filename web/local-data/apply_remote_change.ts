// Writes one change pulled from the server into its local table, by the table's rule.
import { type ExactJson, parseExact, stringifyExact, toClockValue } from './exact_json';
import { LocalDb, type SqlParam } from './local_db';
import { COLUMNS, SYNCED_TABLES, type SyncedTable } from './tables';

export interface PulledChange {
  table_name: string;
  record_id: string;
  operation: string;
  change_data: ExactJson;
  hlc_timestamp: bigint | number | null;
}

/** What one pull run has noticed so far. */
export interface PullRunFlags {
  catalogChanged: boolean;
  /** Highest catalogue clock seen in this run. */
  highestCatalogClock: bigint;
  /** Catalogue clock last published to the screens. */
  publishedCatalogClock: bigint;
  stockChanged: boolean;
}

export function newPullRunFlags(): PullRunFlags {
  return { catalogChanged: false, highestCatalogClock: 0n, publishedCatalogClock: 0n, stockChanged: false };
}

type Mode = 'replace' | 'upsert' | 'clock-guarded';

interface Rule {
  mode: Mode;
  columns: readonly string[];
  /** Not overwritten when the row exists. */
  keep?: readonly string[];
  json?: Readonly<Record<string, string>>;
  flags?: readonly string[];
  defaults?: Readonly<Record<string, SqlParam>>;
  nullWhenEmpty?: readonly string[];
}

const without = (columns: readonly string[], drop: readonly string[]) => columns.filter((c) => !drop.includes(c));

const RULES: Record<SyncedTable, Rule> = {
  products: {
    mode: 'upsert',
    columns: COLUMNS.products,
    keep: ['id', 'created_at'],
    json: { attributes: '{}' },
    flags: ['is_active'],
  },
  product_variants: {
    mode: 'replace',
    columns: COLUMNS.product_variants,
    json: { modifiers: '[]' },
    flags: ['is_default', 'is_active'],
  },
  categories: { mode: 'replace', columns: COLUMNS.categories, flags: ['is_active'] },
  customers: { mode: 'replace', columns: COLUMNS.customers, json: { preferences: '{}', tags: '[]' } },
  inventory_items: {
    mode: 'replace',
    columns: [
      'id',
      'variant_id',
      'outlet_id',
      'quantity',
      'reserved_qty',
      'min_stock',
      'max_stock',
      'unit',
      'location',
      'updated_at',
    ],
    defaults: { reserved_qty: 0, min_stock: 0, unit: 'pcs' },
  },
  transactions: {
    mode: 'clock-guarded',
    // The discount's type and reason are local only: kept on update.
    columns: without(COLUMNS.transactions, ['discount_type', 'discount_reason']),
    keep: ['id', 'created_at'],
    nullWhenEmpty: ['table_id', 'guest_count', 'integrity_hash'],
  },
  transaction_items: {
    mode: 'replace',
    columns: without(COLUMNS.transaction_items, ['is_returned', 'returned_qty']),
    json: { applied_modifiers: '[]' },
    defaults: { discount_amount: 0, tax_amount: 0, sort_order: 0 },
  },
  payments: {
    mode: 'replace',
    columns: without(COLUMNS.payments, ['gateway_response', 'settlement_status', 'settled_at']),
  },
  shifts: { mode: 'replace', columns: COLUMNS.shifts },
  fnb_tables: {
    mode: 'replace',
    columns: COLUMNS.fnb_tables,
    json: { merged_with: '[]' },
    flags: ['qr_enabled', 'is_active'],
  },
  promotions: {
    mode: 'replace',
    columns: COLUMNS.promotions,
    json: { target_ids: '[]', bundle_variant_ids: '[]', target_outlets: '[]' },
    flags: ['is_stackable', 'is_active'],
  },
  chart_of_accounts: { mode: 'replace', columns: COLUMNS.chart_of_accounts, flags: ['is_system', 'is_active'] },
  journal_entries: { mode: 'replace', columns: COLUMNS.journal_entries, flags: ['is_auto'] },
  journal_entry_lines: { mode: 'replace', columns: COLUMNS.journal_entry_lines },
  cash_transactions: {
    mode: 'clock-guarded',
    columns: COLUMNS.cash_transactions,
    keep: ['id', 'created_by', 'created_at'],
  },
  fiscal_periods: { mode: 'replace', columns: COLUMNS.fiscal_periods },
  tax_summaries: { mode: 'replace', columns: COLUMNS.tax_summaries },
};

const CATALOG_TABLES: ReadonlySet<string> = new Set(['products', 'product_variants', 'categories']);
const SYNCED: ReadonlySet<string> = new Set(SYNCED_TABLES);

function truthy(value: ExactJson | undefined): boolean {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== 0n && value !== '';
}

function jsonText(value: ExactJson | undefined, fallback: string): string {
  if (value === undefined || value === null) return fallback;
  return typeof value === 'string' ? value : stringifyExact(value);
}

function columnValue(rule: Rule, column: string, record: Record<string, ExactJson>): SqlParam {
  const value = record[column];
  if (rule.flags?.includes(column)) return truthy(value) ? 1 : 0;
  const json = rule.json?.[column];
  if (json !== undefined) return jsonText(value, json);
  if ((value === undefined || value === null) && rule.defaults && column in rule.defaults) return rule.defaults[column];
  if (rule.nullWhenEmpty?.includes(column) && (value === undefined || value === null || value === '')) return null;
  return value === undefined ? null : (value as SqlParam);
}

function recordOf(change: PulledChange): Record<string, ExactJson> | null {
  let data = change.change_data;
  if (typeof data === 'string') {
    try {
      data = parseExact(data);
    } catch {
      return null;
    }
  }
  if (data === null || typeof data !== 'object' || Array.isArray(data)) return null;
  return data.id === undefined ? { ...data, id: change.record_id } : data;
}

/** A locally written sale not yet confirmed is replaced only by a later server version. */
async function serverVersionWins(
  table: 'transactions' | 'cash_transactions',
  id: string,
  changeHlc: bigint,
): Promise<boolean> {
  const local = await LocalDb.queryOne(`SELECT is_synced, hlc_timestamp FROM ${table} WHERE id = ?`, [id]);
  if (local === null) return true;
  if (Number(local.is_synced) === 1) return true;
  return changeHlc > (toClockValue(local.hlc_timestamp) ?? 0n);
}

/** Applies one pulled change; rejects with the store's text when its statement fails. */
export async function applyRemoteChange(change: PulledChange, flags: PullRunFlags): Promise<void> {
  const table = change.table_name;
  if (!SYNCED.has(table)) return;
  const hlc = toClockValue(change.hlc_timestamp) ?? 0n;
  if (CATALOG_TABLES.has(table) && hlc > flags.publishedCatalogClock) {
    flags.catalogChanged = true;
    if (hlc > flags.highestCatalogClock) flags.highestCatalogClock = hlc;
  }
  const record = recordOf(change);
  if (record === null) return;

  if (change.operation === 'delete') {
    await LocalDb.execute(`DELETE FROM ${table} WHERE id = ?`, [change.record_id]);
    return;
  }

  const synced = table as SyncedTable;
  const rule = RULES[synced];
  const values = rule.columns.map((column) => columnValue(rule, column, record));
  if (rule.mode === 'clock-guarded') {
    const id = String(record.id ?? change.record_id);
    if (!(await serverVersionWins(synced as 'transactions' | 'cash_transactions', id, hlc))) return;
    const set = (column: string, value: SqlParam) => {
      values[rule.columns.indexOf(column)] = value;
    };
    set('hlc_timestamp', hlc);
    set('is_synced', 1);
    if (synced === 'transactions') set('crdt_clock', toClockValue(record.crdt_clock) ?? hlc);
  }
  if (synced === 'inventory_items') flags.stockChanged = true;

  const names = rule.columns.join(', ');
  const marks = rule.columns.map(() => '?').join(', ');
  if (rule.mode === 'replace') {
    await LocalDb.execute(`INSERT OR REPLACE INTO ${table} (${names}) VALUES (${marks})`, values);
    return;
  }
  const updates = without(rule.columns, rule.keep ?? ['id'])
    .map((c) => `${c} = excluded.${c}`)
    .join(', ');
  await LocalDb.execute(
    `INSERT INTO ${table} (${names}) VALUES (${marks}) ON CONFLICT(id) DO UPDATE SET ${updates}`,
    values,
  );
}
