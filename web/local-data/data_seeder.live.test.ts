import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type LocalStore, openLocalStore } from '../test/bridge';
import { UnsentChangesError, wipeForOrgChange, writeSnapshot } from './data_seeder';
import { storedDeviceId } from './device_id';
import { EPOCH, getClock, initClock } from './hlc';
import { LocalDb } from './local_db';
import { SEED_TABLES } from './tables';
import { insertRows, writeTestSale } from '../test/local_rows';

const entry = (table: string) => SEED_TABLES.find((e) => e.table === table)!;
const SERVER_HLC = (BigInt(Date.UTC(2029, 5, 1) - EPOCH) << 16n) + 77n;

async function ids(table: string): Promise<string[]> {
  return (await LocalDb.query(`SELECT id FROM ${table} ORDER BY id`)).map((r) => String(r.id));
}

async function watermark(table: string) {
  return LocalDb.queryOne('SELECT needs_full_sync, last_pull_hlc FROM sync_metadata WHERE table_name = ?', [table]);
}

const customer = (id: string, name = id) => ({
  id,
  org_id: 'org-a',
  name,
  tier: 'bronze',
  total_points: 0,
  total_spent: 0,
  total_visits: 0,
  tags: ['vip'],
});

describe('seeding writes against the real store', () => {
  let store: LocalStore;
  beforeAll(async () => {
    store = await openLocalStore();
    initClock('dev-seed');
  });
  afterAll(async () => {
    await store.stop();
  });

  it('writes a snapshot over the local copy and takes the watermark from the snapshot answer', async () => {
    await insertRows(
      'customers',
      ['keep', 'gone-1', 'gone-2', 'gone-3'].map((id) => ({ id, org_id: 'org-a', name: 'old' })),
    );
    const rows = [
      customer('keep', 'Budi'),
      ...Array.from({ length: 449 }, (_, i) => customer(`new-${String(i).padStart(3, '0')}`)),
    ];
    expect(await writeSnapshot(entry('customers'), rows, SERVER_HLC)).toBe(true);
    const local = await ids('customers');
    expect(local.length).toBe(450);
    expect(local).not.toContain('gone-1');
    expect(await LocalDb.queryOne("SELECT name, tags FROM customers WHERE id = 'keep'")).toEqual({
      name: 'Budi',
      tags: ['vip'],
    });
    // Not the device clock after the writes: changes made on the server since its read come with the pull.
    expect(await watermark('customers')).toEqual({ last_pull_hlc: SERVER_HLC, needs_full_sync: 0 });
    expect(getClock().now() > SERVER_HLC).toBe(true);

    // An empty snapshot empties the table and marks it.
    expect(await writeSnapshot(entry('customers'), [], SERVER_HLC + 1n)).toBe(true);
    expect(await ids('customers')).toEqual([]);
    expect(await watermark('customers')).toEqual({ last_pull_hlc: SERVER_HLC + 1n, needs_full_sync: 0 });
  });

  it('leaves a table unmarked when a chunk fails, without removing stale rows', async () => {
    await insertRows('categories', [{ id: 'stale', org_id: 'org-a', name: 'Lama' }]);
    const good = Array.from({ length: 250 }, (_, i) => ({
      id: `c${i}`,
      org_id: 'org-a',
      name: `Kat ${i}`,
      sort_order: 0,
      is_active: 1,
    }));
    good[230] = { ...good[230], name: null as unknown as string }; // NOT NULL: the second chunk fails
    expect(await writeSnapshot(entry('categories'), good, SERVER_HLC)).toBe(false);
    expect((await ids('categories')).length).toBe(201); // the first chunk and the stale row
    expect(await watermark('categories')).toEqual({ last_pull_hlc: 0n, needs_full_sync: 1 });
  });

  it('spares the rows of sales that wait to be sent, with their lines, payments and stock', async () => {
    await insertRows('inventory_items', [
      { id: 'inv-v1', variant_id: 'v1', outlet_id: 'o1', quantity: 10 },
      { id: 'inv-v9', variant_id: 'v9', outlet_id: 'o1', quantity: 10 },
    ]);
    const waiting = await writeTestSale({ orgId: 'org-a', outletId: 'o1', userId: 'u1', variants: ['v1'] });
    // The server knows none of it yet; its snapshots hold other rows.
    const serverSale = {
      id: 'srv-sale',
      org_id: 'org-a',
      outlet_id: 'o1',
      user_id: 'u1',
      transaction_number: 'TRX-S',
      status: 'completed',
      type: 'sale',
      subtotal: 0,
      discount_amount: 0,
      tax_amount: 0,
      service_charge: 0,
      rounding: 0,
      total: 0,
      crdt_clock: 1,
      hlc_timestamp: 1,
      is_synced: 1,
      created_at: 'x',
    };
    await writeSnapshot(entry('transactions'), [serverSale, { ...serverSale, id: waiting.id, total: 1 }], SERVER_HLC);
    await writeSnapshot(entry('transaction_items'), [], SERVER_HLC);
    await writeSnapshot(entry('payments'), [], SERVER_HLC);
    await writeSnapshot(
      entry('inventory_items'),
      [{ id: 'inv-v9', variant_id: 'v9', outlet_id: 'o1', quantity: 4, reserved_qty: 0, min_stock: 0, unit: 'pcs' }],
      SERVER_HLC,
    );

    expect(await ids('transactions')).toEqual([waiting.id, 'srv-sale'].sort());
    expect(await LocalDb.scalar('SELECT total FROM transactions WHERE id = ?', [waiting.id])).toBe(15000);
    expect(await ids('transaction_items')).toEqual(waiting.itemIds);
    expect(await ids('payments')).toEqual([waiting.paymentId]);
    expect(await LocalDb.query('SELECT id, quantity FROM inventory_items ORDER BY id')).toEqual([
      { id: 'inv-v1', quantity: 9 },
      { id: 'inv-v9', quantity: 4 },
    ]);
  });

  it('refuses an organisation wipe while changes wait to be sent, and wipes everything once they are gone', async () => {
    await insertRows('outlets', [{ id: 'o1', org_id: 'org-a', name: 'Toko A' }]);
    await insertRows('chart_of_accounts', [
      { id: 'a1', org_id: 'org-a', code: '1-100', name: 'Kas', account_type: 'asset' },
    ]);
    await insertRows('device_info', [
      { key: 'device_id', value: 'dev-a' },
      { key: 'seeding_complete', value: 'true' },
      { key: 'last_seeded_org', value: 'org-a' },
    ]);
    const unsent = Number(await LocalDb.scalar('SELECT COUNT(*) FROM sync_changelog WHERE is_synced = 0'));
    expect(unsent).toBe(4);
    expect(await storedDeviceId()).toBe('dev-a');

    const refused: unknown = await wipeForOrgChange().catch((e: unknown) => e);
    expect(refused).toBeInstanceOf(UnsentChangesError);
    expect((refused as Error).message).toMatch(/^Masih ada 4 perubahan yang belum terkirim/);
    expect(Number(await LocalDb.scalar('SELECT COUNT(*) FROM sync_changelog WHERE is_synced = 0'))).toBe(4);
    expect((await ids('transactions')).length).toBe(2);
    expect(await LocalDb.scalar("SELECT value FROM device_info WHERE key = 'device_id'")).toBe('dev-a');

    await LocalDb.execute('UPDATE sync_changelog SET is_synced = 1');
    await wipeForOrgChange();
    const tables = [
      'transactions',
      'transaction_items',
      'payments',
      'inventory_items',
      'categories',
      'outlets',
      'chart_of_accounts',
      'sync_changelog',
      'device_info',
    ];
    const counts = await Promise.all(
      tables.map(async (t) => Number(await LocalDb.scalar(`SELECT COUNT(*) FROM ${t}`))),
    );
    expect(Object.fromEntries(tables.map((t, i) => [t, counts[i]]))).toEqual(
      Object.fromEntries(tables.map((t) => [t, 0])),
    );
    expect(
      await LocalDb.scalar('SELECT COUNT(*) FROM sync_metadata WHERE needs_full_sync = 1 AND last_pull_hlc = 0'),
    ).toBe(19);
    // The sale writers' kept id goes with the wiped one.
    expect(await storedDeviceId()).toBeNull();
  });
});
