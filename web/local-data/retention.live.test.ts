// The daily clean-up and the store statistics against the real local store.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { type LocalStore, openLocalStore } from '../test/bridge';
import { refreshDbStats, useDbStatsStore } from './db_stats';
import { LocalDb } from './local_db';
import { cleanupLocalData, LAST_CLEANUP_KEY, runDailyRetention } from './retention';
import { insertRows } from '../test/local_rows';

const OLD = '2020-01-01T10:00:00.000Z';
const RECENT = () => new Date().toISOString();
const ids = async (sql: string) => (await LocalDb.query(sql)).map((r) => String(r.id ?? r.record_id));

function sale(id: string, createdAt: string, isSynced: 0 | 1) {
  return {
    id,
    org_id: 'org',
    outlet_id: 'o1',
    user_id: 'u1',
    transaction_number: id,
    status: 'completed',
    is_synced: isSynced,
    created_at: createdAt,
  };
}

let store: LocalStore;
beforeEach(async () => {
  store = await openLocalStore();
});
afterEach(async () => {
  await store.stop();
});

describe('cleanupLocalData', () => {
  it('removes what the server has taken and keeps everything still waiting to be sent', async () => {
    await insertRows('transactions', [
      sale('t-old-synced', OLD, 1),
      sale('t-old-unsynced', OLD, 0),
      sale('t-old-payment-waiting', OLD, 1),
      sale('t-new-synced', RECENT(), 1),
    ]);
    await insertRows('transaction_items', [
      { id: 'i1', transaction_id: 't-old-synced', product_name: 'Kopi' },
      { id: 'i2', transaction_id: 't-old-unsynced', product_name: 'Kopi' },
      { id: 'i3', transaction_id: 't-old-payment-waiting', product_name: 'Kopi' },
    ]);
    await insertRows('payments', [
      { id: 'p1', transaction_id: 't-old-synced', method: 'cash' },
      { id: 'p3', transaction_id: 't-old-payment-waiting', method: 'cash' },
    ]);
    const outbox = (recordId: string, table: string, isSynced: 0 | 1, createdAt: string) => ({
      table_name: table,
      record_id: recordId,
      operation: 'insert',
      change_data: '{}',
      hlc_timestamp: 1n,
      is_synced: isSynced,
      created_at: createdAt,
    });
    await insertRows('sync_changelog', [
      outbox('synced-old', 'transactions', 1, '2020-01-01 10:00:00'),
      outbox('unsynced-old', 'transactions', 0, '2020-01-01 10:00:00'),
      outbox('synced-new', 'transactions', 1, '2099-01-01 10:00:00'),
      // A refund payment of a confirmed sale, still waiting: its sale stays.
      outbox('p3', 'payments', 0, '2020-01-01 10:00:00'),
    ]);
    await insertRows('draft_carts', [
      { id: 'cart_old', cart_json: '{}', updated_at: '2020-01-01 10:00:00' },
      { id: 'cart_new', cart_json: '{}', updated_at: '2099-01-01 10:00:00' },
    ]);

    await cleanupLocalData();

    expect(await ids('SELECT id FROM transactions ORDER BY id')).toEqual([
      't-new-synced',
      't-old-payment-waiting',
      't-old-unsynced',
    ]);
    expect(await ids('SELECT id FROM transaction_items ORDER BY id')).toEqual(['i2', 'i3']);
    expect(await ids('SELECT id FROM payments ORDER BY id')).toEqual(['p3']);
    expect(await ids('SELECT record_id FROM sync_changelog ORDER BY record_id')).toEqual([
      'p3',
      'synced-new',
      'unsynced-old',
    ]);
    expect(await ids('SELECT id FROM draft_carts')).toEqual(['cart_new']);
  });

  it('deletes many old sales chunk by chunk, lines and payments first', async () => {
    const many = Array.from({ length: 450 }, (_, i) => sale(`t${i}`, OLD, 1));
    await insertRows('transactions', many);
    await insertRows(
      'transaction_items',
      many.map((t) => ({ id: `i-${t.id}`, transaction_id: t.id, product_name: 'Kopi' })),
    );
    await insertRows(
      'payments',
      many.map((t) => ({ id: `p-${t.id}`, transaction_id: t.id, method: 'cash' })),
    );
    await cleanupLocalData();
    for (const table of ['transactions', 'transaction_items', 'payments'])
      expect(await LocalDb.scalar(`SELECT COUNT(*) FROM ${table}`)).toBe(0);
  });
});

describe('runDailyRetention', () => {
  const today = () => new Date().toISOString().slice(0, 10);
  const lastRun = () => LocalDb.scalar('SELECT value FROM device_info WHERE key = ?', [LAST_CLEANUP_KEY]);

  it('cleans up once per UTC day', async () => {
    await insertRows('device_info', [{ key: LAST_CLEANUP_KEY, value: '2020-01-01' }]);
    await insertRows('transactions', [sale('first', OLD, 1)]);
    await runDailyRetention();
    expect(await lastRun()).toBe(today());
    expect(await LocalDb.scalar('SELECT COUNT(*) FROM transactions')).toBe(0);

    await insertRows('transactions', [sale('second', OLD, 1)]);
    await runDailyRetention();
    expect(await ids('SELECT id FROM transactions')).toEqual(['second']);
  });

  it('leaves the day unrecorded when the clean-up fails, so the next start tries again', async () => {
    // Without its table the clean-up's last step fails.
    await LocalDb.execute('DROP TABLE draft_carts');
    await runDailyRetention();
    expect(await lastRun()).toBeNull();
  });
});

describe('refreshDbStats', () => {
  it('counts the records and the waiting changes and measures the file', async () => {
    await insertRows('transactions', [sale('t1', RECENT(), 0)]);
    await insertRows('customers', [
      { id: 'c1', org_id: 'org' },
      { id: 'c2', org_id: 'org' },
    ]);
    await insertRows('sync_changelog', [
      { table_name: 'transactions', record_id: 't1', operation: 'insert', change_data: '{}', hlc_timestamp: 1n },
      {
        table_name: 'customers',
        record_id: 'c1',
        operation: 'insert',
        change_data: '{}',
        hlc_timestamp: 2n,
        is_synced: 1,
      },
    ]);
    const stats = await refreshDbStats();
    expect(stats.totalRecords).toBe(5);
    expect(stats.pendingChanges).toBe(1);
    const pages = Number(await LocalDb.scalar('PRAGMA page_count'));
    expect(pages).toBeGreaterThan(0);
    expect(stats.dbSizeBytes).toBe(pages * Number(await LocalDb.scalar('PRAGMA page_size')));
    expect(stats.dbSizeMB).toBe((stats.dbSizeBytes / 1_048_576).toFixed(1));
    expect(stats.dbSizeMB).toMatch(/^\d+\.\d$/);
    expect(useDbStatsStore.getState()).toMatchObject(stats);

    // A count that fails keeps the values already shown.
    await LocalDb.execute('DROP TABLE customers');
    expect(await refreshDbStats()).toEqual(stats);
  });
});
