import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { useConnectivityStore } from '../cloud/connectivity';
import { type LocalStore, openLocalStore } from '../test/bridge';
import { parseExact, stringifyExact } from './exact_json';
import { initClock } from './hlc';
import { LocalDb } from './local_db';
import { realDelay } from '../test/helpers';
import {
  type OutboxRow,
  pullChanges,
  pushChanges,
  readOutbox,
  schedulePush,
  settleRows,
  startSyncLoop,
  stopSyncLoop,
  syncNow,
  toPushedChange,
} from './sync_engine';
import { useSyncStore } from './sync_store';
import { writeTestSale } from '../test/local_rows';

// What the engine does without reaching the server: reading and marking the outbox, the guards
// before any request, and the debounced push.
describe('sync engine, local side', () => {
  let store: LocalStore;
  beforeAll(async () => {
    store = await openLocalStore();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(Date.UTC(2029, 2, 1, 3));
    initClock('dev-local');
  });
  afterAll(async () => {
    vi.useRealTimers();
    await store.stop();
  });
  afterEach(() => {
    useConnectivityStore.setState({ isConnected: false, serverReachable: false });
  });

  it('reads the outbox oldest first and sends each change with its exact clock as JSON text', async () => {
    const sale = await writeTestSale({ orgId: 'org', outletId: 'o1', userId: 'u1', variants: ['v1', 'v2'] });
    const rows = await readOutbox();
    expect(rows.map((r) => r.table_name)).toEqual([
      'transactions',
      'transaction_items',
      'transaction_items',
      'inventory_items',
      'inventory_items',
      'payments',
    ]);
    expect(rows.map((r) => r.id)).toEqual([...rows.map((r) => r.id)].sort((a, b) => a - b));
    expect(rows.slice(0, 5).every((r) => r.hlc_timestamp === sale.hlc)).toBe(true);
    expect(rows[5].hlc_timestamp > sale.hlc).toBe(true);
    expect(sale.hlc > 2n ** 53n).toBe(true);

    const pushed = toPushedChange(rows[3]);
    expect(pushed).toMatchObject({
      table_name: 'inventory_items',
      record_id: 'v1_o1',
      operation: 'update',
      crdt_clock: sale.hlc,
      hlc_timestamp: sale.hlc,
    });
    expect(JSON.parse(pushed.change_data)).toEqual({
      delta_qty: -1,
      outlet_id: 'o1',
      reason: 'sale',
      transaction_id: sale.id,
      variant_id: 'v1',
    });
    // On the wire the clock is a plain JSON integer, digit for digit.
    const body = stringifyExact({ device_id: 'd', changes: [pushed] });
    expect(body).toContain(`"hlc_timestamp":${sale.hlc.toString()}`);
    expect((parseExact(body) as { changes: { crdt_clock: bigint }[] }).changes[0].crdt_clock).toBe(sale.hlc);
  });

  it('marks what the server dealt with, keeps what it refused and leaves other conflicts for the next push', () => {
    const row = (id: number, record_id: string): OutboxRow => ({
      id,
      table_name: 'transactions',
      record_id,
      operation: 'insert',
      change_data: '{}',
      hlc_timestamp: 1n,
    });
    const rows = [row(1, 'a'), row(2, 'b'), row(3, 'c'), row(4, 'd'), row(5, 'b')];
    const conflicts = [
      { table_name: 'transactions', record_id: 'b', reason: '', resolution: 'server_wins' },
      { table_name: 'transactions', record_id: 'c', reason: '', resolution: 'retry_later' },
      { table_name: 'transactions', record_id: 'd', reason: '', resolution: 'rejected' },
      { table_name: 'transactions', record_id: 'a', reason: '', resolution: 'merge' },
      { table_name: 'transactions', record_id: 'a', reason: '', resolution: 'rejected' }, // only the first counts
      { table_name: 'payments', record_id: 'd', reason: '', resolution: 'merge' }, // another table
    ];
    const { sent, refused } = settleRows(rows, conflicts);
    expect(sent).toEqual([2, 5]);
    expect(refused).toEqual([4]);
  });

  it('asks nothing of the server without a device id or a connection', async () => {
    useSyncStore.setState({ deviceId: null, status: 'idle' });
    useConnectivityStore.setState({ isConnected: true });
    const before = store.calls;
    await pushChanges();
    await pullChanges();
    expect(useSyncStore.getState().status).toBe('idle');
    expect(store.calls).toBe(before);

    useSyncStore.setState({ deviceId: 'dev-local' });
    useConnectivityStore.setState({ isConnected: false });
    await pushChanges();
    expect(useSyncStore.getState().status).toBe('offline');
  });

  it('counts the outbox half a second after the last write of a burst and finds nothing to send on an empty one', async () => {
    vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'clearTimeout'] });
    try {
      const pending = Number(await LocalDb.scalar('SELECT COUNT(*) FROM sync_changelog WHERE is_synced = 0'));
      useSyncStore.setState({ pendingChanges: 0, status: 'idle' });
      schedulePush();
      vi.advanceTimersByTime(300);
      schedulePush();
      vi.advanceTimersByTime(499);
      expect(useSyncStore.getState().pendingChanges).toBe(0);
      vi.advanceTimersByTime(1);
      await vi.waitFor(() => expect(useSyncStore.getState().pendingChanges).toBe(pending));
      expect(useSyncStore.getState().status).toBe('pending');

      // With everything marked sent, a connected push sets the state without a request.
      await LocalDb.execute('UPDATE sync_changelog SET is_synced = 1');
      useSyncStore.setState({ deviceId: 'dev-local' });
      useConnectivityStore.setState({ isConnected: true });
      await pushChanges();
      expect(useSyncStore.getState()).toMatchObject({ pendingChanges: 0, status: 'synced' });
    } finally {
      vi.useFakeTimers({ toFake: ['Date'] });
    }
  });

  it('runs one sync per reconnection after a sign-out and a new sign-in, and goes offline with the connection', async () => {
    await LocalDb.execute("INSERT OR REPLACE INTO device_info (key, value) VALUES ('device_id', 'dev-unregistered')");
    useSyncStore.setState({ deviceId: 'dev-unregistered' });
    const settled = async () => {
      // Until the store has seen no command for a while: the sync run has ended.
      let last = -1;
      while (last !== store.calls) {
        last = store.calls;
        await realDelay(100);
      }
    };
    useConnectivityStore.setState({ isConnected: true });
    let start = store.calls;
    await syncNow();
    const oneRun = store.calls - start;
    expect(oneRun).toBeGreaterThan(0);
    useConnectivityStore.setState({ isConnected: false });

    startSyncLoop();
    stopSyncLoop(); // sign-out
    startSyncLoop(); // the next sign-in
    startSyncLoop(); // already running: nothing more
    await settled();
    start = store.calls;
    useConnectivityStore.setState({ isConnected: true });
    await settled();
    expect(store.calls - start).toBe(oneRun);

    useConnectivityStore.setState({ isConnected: false });
    expect(useSyncStore.getState().status).toBe('offline');
    stopSyncLoop();
  });
});
