// Writes the changes pulled from the server into their local tables, by each table's rule: one
// change at a time, or a whole page as a few statements of one transaction.
import { type ExactJson, parseExact, stringifyExact, toClockValue } from './exact_json';
import { LocalDb, type SqlParam, type Statement } from './local_db';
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

/** What one pulled change does to its table, before it becomes SQL. */
type Write =
  { table: string; delete: true; id: string } | { table: string; delete: false; rule: Rule; values: SqlParam[] };

function writeOf(change: PulledChange, record: Record<string, ExactJson> | null, flags: PullRunFlags): Write | null {
  const table = change.table_name;
  if (!SYNCED.has(table)) return null;
  const hlc = toClockValue(change.hlc_timestamp) ?? 0n;
  if (CATALOG_TABLES.has(table) && hlc > flags.publishedCatalogClock) {
    flags.catalogChanged = true;
    if (hlc > flags.highestCatalogClock) flags.highestCatalogClock = hlc;
  }
  if (change.operation === 'delete') {
    // The record id is all a delete needs, so one sent without data still deletes.
    return unreadableText(change.change_data) ? null : { table, delete: true, id: change.record_id };
  }
  if (record === null) return null;

  const synced = table as SyncedTable;
  const rule = RULES.get(synced);
  if (!rule) return null;
  const values = rule.columns.map((column) => columnValue(rule, column, record));
  if (rule.mode === 'clock-guarded') {
    const set = (column: string, value: SqlParam) => {
      values[rule.columns.indexOf(column)] = value;
    };
    set('hlc_timestamp', hlc);
    set('is_synced', 1);
    if (synced === 'transactions') set('crdt_clock', toClockValue(record.crdt_clock) ?? hlc);
  }
  if (synced === 'inventory_items') flags.stockChanged = true;
  return { table, delete: false, rule, values };
}

/** A foreign key of the store's schema: `column` of `table` holds `parentColumn` of a `parent` row. */
export interface ForeignKey {
  table: string;
  column: string;
  parent: string;
  parentColumn: string;
}

/** The statement writing `rows` of `table` in order. With `parents`, a row whose parent is
 *  missing is left out instead of failing the statement. */
function writeStatement(
  table: string,
  rule: Rule,
  rows: readonly SqlParam[][],
  parents: readonly ForeignKey[] = [],
): Statement {
  const column = (name: string) => `v.column${rule.columns.indexOf(name) + 1}`;
  const names = rule.columns.join(', ');
  const marks = `(${rule.columns.map(() => '?').join(', ')})`;
  const values = `(VALUES ${rows.map(() => marks).join(', ')}) AS v`;
  const present = parents.map(
    (key) =>
      `(${column(key.column)} IS NULL OR EXISTS (SELECT 1 FROM ${key.parent} WHERE ${key.parent}.${key.parentColumn} = ${column(key.column)}))`,
  );
  const where = (conditions: string[]) => (conditions.length > 0 ? ` WHERE ${conditions.join(' AND ')}` : ' WHERE 1');
  const params = rows.flat();
  if (rule.mode === 'replace') {
    return [`INSERT OR REPLACE INTO ${table} (${names}) SELECT * FROM ${values}${where(present)}`, params];
  }
  // A locally written sale not yet confirmed is replaced only by a later server version; one that
  // stays is not written at all, so a server copy short of a required field is no error then.
  // The rows of one statement have distinct ids, as the guard reads the table as it was before it.
  const kept =
    rule.mode === 'clock-guarded'
      ? [
          `NOT EXISTS (SELECT 1 FROM ${table} WHERE ${table}.id = ${column('id')} AND ${table}.is_synced IS NOT 1 AND ${column('hlc_timestamp')} <= COALESCE(${table}.hlc_timestamp, 0))`,
        ]
      : [];
  // The WHERE keeps the ON CONFLICT clause from reading as a join.
  const updates = without(rule.columns, rule.keep ?? ['id'])
    .map((c) => `${c} = excluded.${c}`)
    .join(', ');
  return [
    `INSERT INTO ${table} (${names}) SELECT * FROM ${values}${where([...kept, ...present])} ON CONFLICT(id) DO UPDATE SET ${updates}`,
    params,
  ];
}

/** The deletes of `ids` of `table`. A variant's outlet prices are seeded, never pulled: they go
 *  with it, or the device's foreign key would refuse its delete (and then its product's). */
function deleteStatements(table: string, ids: string[]): Statement[] {
  const marks = ids.map(() => '?').join(', ');
  const own: Statement = [`DELETE FROM ${table} WHERE id IN (${marks})`, ids];
  if (table !== 'product_variants') return [own];
  return [[`DELETE FROM outlet_products WHERE variant_id IN (${marks})`, ids], own];
}

/** Applies one pulled change; rejects with the store's text when its statement fails (a missing
 *  parent fails it). */
export async function applyRemoteChange(change: PulledChange, flags: PullRunFlags): Promise<void> {
  const write = writeOf(change, recordOf(change), flags);
  if (write === null) return;
  if (!write.delete) {
    await LocalDb.execute(...writeStatement(write.table, write.rule, [write.values]));
    return;
  }
  const deletes = deleteStatements(write.table, [write.id]);
  if (deletes.length === 1) await LocalDb.execute(...deletes[0]);
  else await LocalDb.batch(deletes);
}

let foreignKeys: ForeignKey[] | null = null;

/** The store's foreign keys, read once: the schema is fixed once the store is open. */
export async function readForeignKeys(): Promise<readonly ForeignKey[]> {
  if (foreignKeys !== null) return foreignKeys;
  const rows = await LocalDb.query(
    `SELECT m.name AS child, f."from" AS child_column, f."table" AS parent,
       COALESCE(f."to", (SELECT p.name FROM pragma_table_info(f."table") p WHERE p.pk = 1)) AS parent_column
     FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE m.type = 'table'`,
  );
  const keys = rows.map((r) => ({
    table: String(r.child),
    column: String(r.child_column),
    parent: String(r.parent),
    parentColumn: String(r.parent_column),
  }));
  // No answer at all means no store behind the page yet.
  if (keys.length > 0) foreignKeys = keys;
  return keys;
}

// Below SQLite's limit on parameters in one statement.
const MAX_PARAMS = 30_000;
const TABLE_ORDER: ReadonlyMap<string, number> = new Map(SYNCED_TABLES.map((t, i) => [t, i]));

/**
 * The statements of one pull page, for one transaction. The page's changes go table by table,
 * parents first, each table's in the page's order, consecutive writes of a table in one
 * statement. So a line whose sale comes later in the page finds it; a write whose parent is
 * missing even then is left out, as a failing change is. Foreign keys are checked at the end
 * (a sale deleted before its lines).
 */
export function pullPageStatements(
  changes: readonly PulledChange[],
  flags: PullRunFlags,
  keys: readonly ForeignKey[],
): Statement[] {
  const writes = changes
    .map((change) => writeOf(change, recordOf(change), flags))
    .filter((w): w is Write => w !== null)
    .map((write, i) => ({ write, i }))
    .sort((a, b) => TABLE_ORDER.get(a.write.table)! - TABLE_ORDER.get(b.write.table)! || a.i - b.i)
    .map((w) => w.write);

  const statements: Statement[] = [['PRAGMA defer_foreign_keys = ON', []]];
  for (let start = 0; start < writes.length;) {
    const first = writes[start];
    const perRow = first.delete ? 1 : first.rule.columns.length;
    // A sale guarded by its clock takes one row per id in a statement: its guard must see the
    // version before it.
    const ids = new Set<SqlParam>();
    const distinct = (w: Write) => {
      if (w.delete || w.rule.mode !== 'clock-guarded') return true;
      const id = w.values[w.rule.columns.indexOf('id')];
      if (ids.has(id)) return false;
      ids.add(id);
      return true;
    };
    distinct(first);
    let end = start + 1;
    while (
      end < writes.length &&
      writes[end].table === first.table &&
      writes[end].delete === first.delete &&
      (end - start + 1) * perRow <= MAX_PARAMS &&
      distinct(writes[end])
    )
      end += 1;
    const run = writes.slice(start, end);
    if (first.delete) {
      statements.push(
        ...deleteStatements(
          first.table,
          run.map((w) => (w.delete ? w.id : '')),
        ),
      );
    } else {
      const rows = run.map((w) => (w.delete ? [] : w.values));
      const parents = keys.filter((k) => k.table === first.table && first.rule.columns.includes(k.column));
      statements.push(writeStatement(first.table, first.rule, rows, parents));
    }
    start = end;
  }
  return statements;
}
