// Rows that local changes still wait to send, or that the server refused and the user has not
// decided on yet. A full download must neither overwrite nor remove them, nor the lines and
// payments of a sale that is still waiting.
import { LocalDb } from './local_db';
import type { SyncedTable } from './tables';

const UNSYNCED = (table: string) =>
  `SELECT record_id FROM sync_changelog WHERE is_synced <> 1 AND table_name = '${table}'`;

const WAITING_SALES = `${UNSYNCED('transactions')}
  UNION SELECT transaction_id FROM transaction_items WHERE id IN (${UNSYNCED('transaction_items')})
  UNION SELECT transaction_id FROM payments WHERE id IN (${UNSYNCED('payments')})`;

// Stock changes travel under "<variant>_<outlet>", not under the row's id.
const WAITING_STOCK = `SELECT id FROM inventory_items
  WHERE id IN (${UNSYNCED('inventory_items')}) OR (variant_id || '_' || outlet_id) IN (${UNSYNCED('inventory_items')})`;

function waitingSql(table: SyncedTable): string {
  switch (table) {
    case 'transactions':
      return `SELECT record_id AS id FROM (${WAITING_SALES})`;
    case 'transaction_items':
    case 'payments':
      return `SELECT id FROM ${table} WHERE id IN (${UNSYNCED(table)}) OR transaction_id IN (${WAITING_SALES})`;
    case 'inventory_items':
      return WAITING_STOCK;
    default:
      return `SELECT record_id AS id FROM (${UNSYNCED(table)})`;
  }
}

/** Ids of the table's rows that have unsent outbox rows, directly or through their sale. */
export async function waitingIds(table: SyncedTable): Promise<Set<string>> {
  const rows = await LocalDb.query(waitingSql(table));
  return new Set(rows.map((r) => String(r.id)));
}

/** The SQL condition "this row is not waiting" for bulk deletes of a table. */
export function notWaitingCondition(table: SyncedTable): string {
  return `id NOT IN (${waitingSql(table)})`;
}

export async function countUnsynced(): Promise<number> {
  const n = await LocalDb.scalar('SELECT COUNT(*) FROM sync_changelog WHERE is_synced = 0');
  return Number(n ?? 0);
}
