// Keeps the local store from growing without bound: once a UTC day it removes outbox rows the
// server has taken, old sales the server has confirmed, and stale draft carts. Nothing that
// still waits to be sent is removed.
import { LocalDb, type Statement } from './local_db';
import { notWaitingCondition } from './unsynced_rows';

export const LAST_CLEANUP_KEY = 'last_retention_cleanup';
export const DELETE_CHUNK = 200;

const todayUtc = () => new Date().toISOString().slice(0, 10);

// Rejects at the first failure, leaving the later steps undone.
async function cleanup(): Promise<void> {
  await LocalDb.execute("DELETE FROM sync_changelog WHERE is_synced = 1 AND created_at < datetime('now', '-7 days')");
  // A confirmed sale whose lines or payments still wait in the outbox stays until they are sent.
  const rows = await LocalDb.query(
    `SELECT id FROM transactions WHERE is_synced = 1 AND created_at < datetime('now', '-90 days') AND ${notWaitingCondition('transactions')}`,
  );
  const ids = rows.map((r) => String(r.id));
  for (let i = 0; i < ids.length; i += DELETE_CHUNK) {
    const chunk = ids.slice(i, i + DELETE_CHUNK);
    const marks = chunk.map(() => '?').join(', ');
    // Lines and payments first: the foreign keys refuse a transaction that still has them.
    const statements: Statement[] = [
      [`DELETE FROM transaction_items WHERE transaction_id IN (${marks})`, chunk],
      [`DELETE FROM payments WHERE transaction_id IN (${marks})`, chunk],
      [`DELETE FROM transactions WHERE id IN (${marks})`, chunk],
    ];
    await LocalDb.tx(statements);
  }
  await LocalDb.execute("DELETE FROM draft_carts WHERE updated_at < datetime('now', '-7 days')");
}

/** The clean-up; stops quietly at the first failure. */
export async function cleanupLocalData(): Promise<void> {
  try {
    await cleanup();
  } catch {
    // Tried again at the next clean-up.
  }
}

/** Runs the clean-up at most once per UTC calendar day. */
export async function runDailyRetention(): Promise<void> {
  try {
    const today = todayUtc();
    const last = await LocalDb.scalar('SELECT value FROM device_info WHERE key = ?', [LAST_CLEANUP_KEY]);
    if (last === today) return;
    // A failed clean-up leaves the day unrecorded, so the next start-up tries again.
    await cleanup();
    await LocalDb.execute('INSERT OR REPLACE INTO device_info (key, value) VALUES (?, ?)', [LAST_CLEANUP_KEY, today]);
  } catch {
    // Never fails the start-up.
  }
}
