// Writes one change pulled from the server into its local table, by the table's rule.
import { type ExactJson, parseExact, stringifyExact, toClockValue } from './exact_json';
import { LocalDb, type SqlParam } from './local_db';
import { pulledColumns, SYNCED_TABLES, type SyncedTable, tableDeclaration } from './tables';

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

/** How a table takes a pulled change; its columns, flags and JSON texts come from the table's declaration. */
interface TableRule {
  mode: Mode;
  /** Not overwritten when the row exists. */
  keep?: readonly string[];
  /** Columns that take their declared default when the change leaves them out. */
  defaults?: readonly string[];
  nullWhenEmpty?: readonly string[];
}

interface Rule {
  mode: Mode;
  columns: readonly string[];
  keep?: readonly string[];
  json: Readonly<Record<string, string>>;
  flags: readonly string[];
  defaults: Readonly<Record<string, SqlParam>>;
  nullWhenEmpty?: readonly string[];
}

const without = (columns: readonly string[], drop: readonly string[]) => columns.filter((c) => !drop.includes(c));

/** Tables not named here replace their row. */
const TABLE_RULES: Readonly<Record<string, TableRule>> = {
  products: { mode: 'upsert', keep: ['id', 'created_at'] },
  inventory_items: { mode: 'replace', defaults: ['reserved_qty', 'min_stock', 'unit'] },
  transactions: {
    mode: 'clock-guarded',
    keep: ['id', 'created_at'],
    nullWhenEmpty: ['table_id', 'guest_count', 'integrity_hash'],
  },
  transaction_items: { mode: 'replace', defaults: ['discount_amount', 'tax_amount', 'sort_order'] },
  cash_transactions: { mode: 'clock-guarded', keep: ['id', 'created_by', 'created_at'] },
};

function ruleOf(table: string): Rule {
  const rule = TABLE_RULES[table] ?? { mode: 'replace' };
  const pulled = new Set(pulledColumns(table));
  const declared = tableDeclaration(table).columns.filter((c) => pulled.has(c.name));
  const declaredDefault = (name: string) => declared.find((c) => c.name === name)?.default ?? null;
  return {
    mode: rule.mode,
    columns: declared.map((c) => c.name),
    keep: rule.keep,
    json: Object.fromEntries(
      declared.filter((c) => c.type === 'json').map((c) => [c.name, String(c.default ?? 'null')]),
    ),
    flags: declared.filter((c) => c.type === 'flag').map((c) => c.name),
    defaults: Object.fromEntries((rule.defaults ?? []).map((name) => [name, declaredDefault(name)])),
    nullWhenEmpty: rule.nullWhenEmpty,
  };
}

const RULES: ReadonlyMap<string, Rule> = new Map(SYNCED_TABLES.map((t) => [t, ruleOf(t)]));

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
  if (rule.flags.includes(column)) return truthy(value) ? 1 : 0;
  const json = rule.json[column];
  if (json !== undefined) return jsonText(value, json);
  if ((value === undefined || value === null) && column in rule.defaults) return rule.defaults[column];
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

function unreadableText(data: ExactJson): boolean {
  if (typeof data !== 'string') return false;
  try {
    parseExact(data);
    return false;
  } catch {
    return true;
  }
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
  if (change.operation === 'delete') {
    // The record id is all a delete needs, so one sent without data still deletes.
    if (unreadableText(change.change_data)) return;
    // A variant's outlet prices are seeded, never pulled: they go with it, or the device's
    // foreign key would refuse its delete (and then its product's).
    if (table === 'product_variants') {
      await LocalDb.batch([
        ['DELETE FROM outlet_products WHERE variant_id = ?', [change.record_id]],
        ['DELETE FROM product_variants WHERE id = ?', [change.record_id]],
      ]);
      return;
    }
    await LocalDb.execute(`DELETE FROM ${table} WHERE id = ?`, [change.record_id]);
    return;
  }
  const record = recordOf(change);
  if (record === null) return;

  const synced = table as SyncedTable;
  const rule = RULES.get(synced);
  if (!rule) return;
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
