// A kitchen order lives on the cloud service as a pending transaction. The checkout copies it
// into the local store to pay it there, and completes it locally when the service cannot.
import { api } from '../../cloud/api';
import { getClock } from '../../local-data/hlc';
import { LocalDb, type SqlParam, type Statement } from '../../local-data/local_db';
import { parseExact, stringifyExact } from '../../local-data/exact_json';
import { schedulePush } from '../../local-data/sync_engine';
import { pulledColumns } from '../../local-data/tables';

type Rec = Record<string, unknown>;

// The service sends what a pull would carry; the device keeps the rest of its own.
const TXN_COLUMNS = pulledColumns('transactions');
const TXN_UPDATED = [
  'status',
  'subtotal',
  'discount_amount',
  'tax_amount',
  'total',
  'completed_at',
  'voided_at',
  'void_reason',
] as const;
const ITEM_COLUMNS = pulledColumns('transaction_items');
const PAYMENT_COLUMNS = pulledColumns('payments');

function param(value: unknown): SqlParam {
  if (value === undefined) return null;
  if (value !== null && typeof value === 'object') return JSON.stringify(value);
  return value as SqlParam;
}

function transactionRow(t: Rec): Rec {
  const zero = (k: string) => t[k] ?? 0;
  return {
    ...Object.fromEntries(TXN_COLUMNS.map((c) => [c, t[c] ?? null])),
    type: t.type ?? 'sale',
    subtotal: zero('subtotal'),
    discount_amount: zero('discount_amount'),
    tax_amount: zero('tax_amount'),
    service_charge: zero('service_charge'),
    rounding: zero('rounding'),
    total: zero('total'),
    source: t.source ?? 'pos',
    crdt_clock: t.crdt_clock ?? 0,
    hlc_timestamp: t.hlc_timestamp ?? 0,
    is_synced: 1,
  };
}

/** The statements that put the service's transaction, its lines and payments into the store. */
export function kitchenOrderStatements(t: Rec): Statement[] {
  const row = transactionRow(t);
  const placeholders = TXN_COLUMNS.map(() => '?').join(', ');
  const updates = TXN_UPDATED.map((c) => `${c} = excluded.${c}`).join(', ');
  const statements: Statement[] = [
    [
      `INSERT INTO transactions (${TXN_COLUMNS.join(', ')}) VALUES (${placeholders}) ON CONFLICT(id) DO UPDATE SET ${updates}, is_synced = 1`,
      TXN_COLUMNS.map((c) => param(row[c])),
    ],
  ];
  const items = Array.isArray(t.items) ? (t.items as Rec[]) : [];
  items.forEach((item, i) => {
    const r: Rec = {
      ...item,
      transaction_id: item.transaction_id ?? t.id,
      applied_modifiers: item.applied_modifiers ?? [],
      discount_amount: item.discount_amount ?? 0,
      tax_amount: item.tax_amount ?? 0,
      sort_order: item.sort_order ?? i,
    };
    statements.push([
      `INSERT OR REPLACE INTO transaction_items (${ITEM_COLUMNS.join(', ')}) VALUES (${ITEM_COLUMNS.map(() => '?').join(', ')})`,
      ITEM_COLUMNS.map((c) => param(r[c])),
    ]);
  });
  const payments = Array.isArray(t.payments) ? (t.payments as Rec[]) : [];
  for (const p of payments) {
    const r: Rec = { ...p, transaction_id: p.transaction_id ?? t.id };
    statements.push([
      `INSERT OR REPLACE INTO payments (${PAYMENT_COLUMNS.join(', ')}) VALUES (${PAYMENT_COLUMNS.map(() => '?').join(', ')})`,
      PAYMENT_COLUMNS.map((c) => param(r[c])),
    ]);
  }
  return statements;
}

export function transactionFromAnswer(body: unknown): Rec | null {
  if (body === null || typeof body !== 'object') return null;
  const b = body as Rec;
  const inner = b.data && typeof b.data === 'object' && !Array.isArray(b.data) ? (b.data as Rec) : b;
  return inner.id ? inner : null;
}

/** Copies the service's kitchen order into the store; false when it was not copied. */
export async function copyKitchenOrder(id: string): Promise<boolean> {
  try {
    // Read as text: the clock values must reach the store digit for digit.
    const res = await api.get<string>(`/transactions/${encodeURIComponent(id)}`, {
      params: {},
      responseType: 'text',
      transformResponse: [(data: unknown) => data],
    });
    const txn = transactionFromAnswer(typeof res.data === 'string' ? parseExact(res.data) : res.data);
    if (!txn) return false;
    await LocalDb.tx(kitchenOrderStatements(txn));
    return true;
  } catch {
    return false;
  }
}

/** Completes the order here, with its outbox row in the same database transaction. The new clock
 *  value and the unsynced flag keep a later pull of the still-pending server copy from undoing it. */
export async function completeKitchenOrderLocally(id: string): Promise<void> {
  const clock = getClock().now();
  const completedAt = new Date().toISOString();
  await LocalDb.tx([
    [
      "UPDATE transactions SET status = 'completed', completed_at = ?, is_synced = 0, hlc_timestamp = ?, crdt_clock = ? WHERE id = ?",
      [completedAt, clock, clock, id],
    ],
    [
      'INSERT INTO sync_changelog (table_name, record_id, operation, change_data, hlc_timestamp) VALUES (?, ?, ?, ?, ?)',
      ['transactions', id, 'update', stringifyExact({ id, status: 'completed', completed_at: completedAt }), clock],
    ],
  ]);
  schedulePush();
}
