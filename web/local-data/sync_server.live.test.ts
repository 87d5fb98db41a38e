// The page's sync against the real server: two devices, each with its own real local store,
// seeding, pushing sales and pulling them on the other side.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { api } from '../cloud/api';
import { setApiBaseUrl } from '../cloud/base_url';
import { useConnectivityStore } from '../cloud/connectivity';
import { ORG_ID_KEY, OUTLET_KEY, REFRESH_KEY, TOKEN_KEY, USER_KEY } from '../cloud/session_keys';
import { installBridge, installHost, type LocalStore, openLocalStore } from '../test/bridge';
import { outletIds, realDelay, signIn, type SignedIn, syncServerMissing, testServer } from '../test/helpers';
import { type RunningServer, startServer } from '../test/server_process';
import { needsSeeding, registerDevice, runSeeding } from './data_seeder';
import { storedDeviceId } from './device_id';
import { initDeviceClock } from './device_clock';
import { LocalDb } from './local_db';
import { pullChanges, pushChanges } from './sync_engine';
import { syncGet } from './sync_api';
import { useSyncStore } from './sync_store';
import { writeTestSale } from '../test/local_rows';

// What the engine asks of the server and of the store, in the order it happens.
const events: string[] = [];
vi.mock('./sync_api', async (original) => {
  const real = await original<typeof import('./sync_api')>();
  return {
    ...real,
    syncGet: (...args: Parameters<typeof real.syncGet>) => {
      if (args[0] === '/sync/pull') events.push('pull request');
      return real.syncGet(...args);
    },
  };
});

const missing = await syncServerMissing();
if (missing) console.warn(`sync against the server skipped: ${missing}`);

interface Device {
  name: string;
  store: LocalStore;
  deviceId: string;
}

let session: SignedIn;
let outletId: string;

async function storeSession(base: string): Promise<void> {
  session = await signIn(base, 'owner');
  outletId = (await outletIds(base, session.access_token))[0];
  localStorage.setItem(TOKEN_KEY, session.access_token);
  localStorage.setItem(REFRESH_KEY, session.refresh_token);
  localStorage.setItem(ORG_ID_KEY, session.user.org_id);
  localStorage.setItem(USER_KEY, JSON.stringify(session.user));
  localStorage.setItem(OUTLET_KEY, outletId);
}

/** Switching to a device is like that device's page loading: its store, its clock, its id. */
async function use(device: Device): Promise<void> {
  installBridge(device.store);
  await initDeviceClock();
  useSyncStore.setState({ deviceId: device.deviceId, status: 'idle' });
}

async function seededDevice(name: string): Promise<Device> {
  const store = await openLocalStore();
  await initDeviceClock();
  await runSeeding();
  expect(await needsSeeding()).toBe(false);
  const deviceId = String(await LocalDb.scalar("SELECT value FROM device_info WHERE key = 'device_id'"));
  const device = { name, store, deviceId };
  await use(device);
  return device;
}

async function count(sql: string, params: (string | number)[] = []): Promise<number> {
  return Number(await LocalDb.scalar(sql, params));
}

async function serverStock(variantId: string): Promise<number> {
  const res = await api.get<{ data: { quantity: number }[] }>('/inventory', {
    outlet_id: outletId,
    variant_id: variantId,
  });
  return Number(res.data.data[0]?.quantity);
}

async function serverSaleIds(): Promise<Set<string>> {
  const res = await syncGet('/sync/snapshot/transactions');
  const body = res.data as { data?: { id: string }[] } | { id: string }[];
  const rows = Array.isArray(body) ? body : (body.data ?? []);
  return new Set(rows.map((r) => r.id));
}

/** Two variants stocked at the outlet on this device. */
async function stockedVariants(): Promise<string[]> {
  const rows = await LocalDb.query(
    'SELECT variant_id FROM inventory_items WHERE outlet_id = ? AND quantity > 5 ORDER BY variant_id LIMIT 2',
    [outletId],
  );
  expect(rows.length).toBe(2);
  return rows.map((r) => String(r.variant_id));
}

function sell(variants: string[]) {
  return writeTestSale({ orgId: session.user.org_id, outletId, userId: session.user.id, variants });
}

const unsynced = () => count('SELECT COUNT(*) FROM sync_changelog WHERE is_synced = 0');

describe.skipIf(missing !== null)('sync against the real server', () => {
  let a: Device;
  let b: Device;
  let own: RunningServer | undefined;

  beforeAll(async () => {
    // Hundreds of sales: on a server of this file's own, so no other file's stock runs out.
    own = await startServer();
    setApiBaseUrl(own.apiBaseUrl);
    await storeSession(own.apiBaseUrl);
    useConnectivityStore.setState({ isOnline: true, serverReachable: true, isConnected: true });
    a = await seededDevice('kasir-1');
    b = await seededDevice('kasir-2');
  }, 60_000);

  afterAll(async () => {
    await a?.store.stop();
    await b?.store.stop();
    await own?.stop();
    setApiBaseUrl(testServer().apiBaseUrl);
  });

  it('seeds a device with watermarks from the snapshots', async () => {
    await use(a);
    expect(a.deviceId).not.toBe(b.deviceId);
    expect(await count('SELECT COUNT(*) FROM product_variants')).toBeGreaterThan(0);
    expect(await count('SELECT COUNT(*) FROM outlets')).toBeGreaterThan(0);
    const marks = await LocalDb.query('SELECT table_name, last_pull_hlc FROM sync_metadata WHERE needs_full_sync = 0');
    expect(marks.length).toBe(15);
    expect(marks.every((m) => typeof m.last_pull_hlc === 'bigint' && m.last_pull_hlc > 0n)).toBe(true);
  });

  it('pushes sales once, pulls them on the other device and confirms them on the first', async () => {
    await use(a);
    const [v1, v2] = await stockedVariants();
    const before = [await serverStock(v1), await serverStock(v2)];
    const first = await sell([v1, v2]);
    const second = await sell([v1]);

    await pushChanges();
    expect(await unsynced()).toBe(0);
    expect(useSyncStore.getState()).toMatchObject({ status: 'synced', pendingChanges: 0 });
    expect(useSyncStore.getState().lastConflicts).toEqual([]);
    expect([await serverStock(v1), await serverStock(v2)]).toEqual([before[0] - 2, before[1] - 1]);
    const onServer = await serverSaleIds();
    expect(onServer.has(first.id) && onServer.has(second.id)).toBe(true);

    await use(b);
    await pullChanges();
    expect(useSyncStore.getState().status).toBe('synced');
    for (const sale of [first, second]) {
      expect(await count('SELECT COUNT(*) FROM transactions WHERE id = ? AND is_synced = 1', [sale.id])).toBe(1);
      expect(await count('SELECT COUNT(*) FROM transaction_items WHERE transaction_id = ?', [sale.id])).toBe(
        sale.itemIds.length,
      );
      expect(await count('SELECT COUNT(*) FROM payments WHERE id = ?', [sale.paymentId])).toBe(1);
    }
    expect(
      await LocalDb.scalar('SELECT quantity FROM inventory_items WHERE variant_id = ? AND outlet_id = ?', [
        v1,
        outletId,
      ]),
    ).toBe(before[0] - 2);

    await use(a);
    await pullChanges();
    const confirmed = await LocalDb.query('SELECT id, is_synced, hlc_timestamp FROM transactions WHERE id IN (?, ?)', [
      first.id,
      second.id,
    ]);
    expect(confirmed.map((t) => t.is_synced)).toEqual([1, 1]);
    expect(confirmed.every((t) => typeof t.hlc_timestamp === 'bigint' && t.hlc_timestamp > first.hlc)).toBe(true);
  });

  it('applies a replayed or overlapping push once', async () => {
    await use(a);
    const [v1] = await stockedVariants();
    const before = await serverStock(v1);
    const sale = await sell([v1]);
    // Two runs overlap (the debounced push and the 30 s loop) and send the same rows.
    await Promise.all([pushChanges(), pushChanges()]);
    expect(await serverStock(v1)).toBe(before - 1);
    // The same push once more, as when an answer was lost on the way back.
    await LocalDb.execute('UPDATE sync_changelog SET is_synced = 0 WHERE hlc_timestamp >= ?', [sale.hlc]);
    expect(await unsynced()).toBe(4);
    await pushChanges();
    expect(await unsynced()).toBe(0);
    expect(await serverStock(v1)).toBe(before - 1);
    expect([...(await serverSaleIds())].filter((id) => id === sale.id).length).toBe(1);
  });

  it('keeps the id of a newly registered device for the sale writers', async () => {
    const c = await openLocalStore();
    try {
      expect(await storedDeviceId()).toBeNull();
      const id = await registerDevice();
      expect(await storedDeviceId()).toBe(id);
    } finally {
      await c.stop();
    }
  });

  it('names each change by its outbox row: equal clocks on two tills and equal deltas across a push batch all count', async () => {
    await use(a);
    const [v1, v2] = await stockedVariants();
    const before = await serverStock(v1);
    // Both tills at one wall time ahead of every value they hold: their sales share a clock value.
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(Date.now() + 60_000);
    try {
      await use(a);
      const onA = await sell([v1]);
      await pushChanges();
      await use(b);
      const onB = await sell([v1]);
      await pushChanges();
      expect(onB.hlc).toBe(onA.hlc);
    } finally {
      vi.useRealTimers();
    }
    expect(await serverStock(v1)).toBe(before - 2);

    // 124 sales of four rows first: the next sale's two equal deltas are outbox rows 500 and 501.
    await use(a);
    for (let i = 0; i < 124; i++) await sell([v2]);
    await sell([v1, v1]);
    expect(await unsynced()).toBe(502);
    await pushChanges();
    expect(await unsynced()).toBe(0);
    expect(useSyncStore.getState().lastConflicts).toEqual([]);
    expect(await serverStock(v1)).toBe(before - 4);
  }, 60_000);

  it('brings whole sales across pull pages that end inside one sale', async () => {
    await use(a);
    const [v1, v2] = await stockedVariants();
    const sales = [];
    // 130 sales of 8 outbox rows each: the 500-change pages end in the middle of sales.
    for (let i = 0; i < 130; i++) sales.push(await sell([v1, v2, v1]));
    await pushChanges();
    expect(await unsynced()).toBe(0);

    await use(b);
    events.length = 0;
    installHost(async (cmd, args) => {
      events.push(`${cmd} sent`);
      try {
        return await b.store.invokeRaw(cmd, args);
      } finally {
        events.push(`${cmd} done`);
      }
    });
    await pullChanges();
    installBridge(b.store);
    // Each page is one transaction, and the next page is asked for before it is written.
    const pages = events.filter((e) => e === 'pull request').length;
    expect(pages).toBeGreaterThanOrEqual(2);
    const writes = events.filter((e) => e.endsWith(' sent') && !e.startsWith('db_query'));
    expect(writes).toEqual(Array(pages).fill('db_tx sent'));
    let asked = 0;
    let written = 0;
    for (const e of events) {
      if (e === 'pull request') asked += 1;
      if (e === 'db_tx done') {
        written += 1;
        expect(asked).toBeGreaterThanOrEqual(Math.min(written + 1, pages));
      }
    }
    const ids = sales.map((s) => s.id);
    const marks = ids.map(() => '?').join(', ');
    expect(await count(`SELECT COUNT(*) FROM transactions WHERE id IN (${marks})`, ids)).toBe(130);
    expect(await count(`SELECT COUNT(*) FROM transaction_items WHERE transaction_id IN (${marks})`, ids)).toBe(390);
    expect(await count(`SELECT COUNT(*) FROM payments WHERE transaction_id IN (${marks})`, ids)).toBe(130);
  }, 60_000);
});

describe.skipIf(missing !== null)('sync when the server stops in the middle of a push', () => {
  it('keeps the rows queued and sends them exactly once when the server is back', async () => {
    const dataDir = mkdtempSync(path.join(tmpdir(), 'quilby-sync-stop-'));
    let server = await startServer({ dataDir });
    const port = server.port;
    setApiBaseUrl(server.apiBaseUrl);
    const store = await openLocalStore();
    try {
      await storeSession(server.apiBaseUrl);
      useConnectivityStore.setState({ isOnline: true, serverReachable: true, isConnected: true });
      await initDeviceClock();
      await runSeeding();
      const device = {
        name: 'kasir-3',
        store,
        deviceId: String(await LocalDb.scalar("SELECT value FROM device_info WHERE key = 'device_id'")),
      };
      await use(device);
      const [v1] = await stockedVariants();
      const before = await serverStock(v1);
      await sell([v1]);

      // The request reaches a server that never answers it: it dies with the request unread.
      server.pause();
      const push = pushChanges();
      await realDelay(300);
      server.process.kill('SIGKILL');
      await push;
      expect(await unsynced()).toBe(4);
      expect(useSyncStore.getState().status).toBe('pending');

      server = await startServer({ port, dataDir });
      // The retry two seconds after the failure sends them.
      for (let waited = 0; waited < 10_000 && (await unsynced()) > 0; waited += 100) await realDelay(100);
      expect(await unsynced()).toBe(0);
      expect(await serverStock(v1)).toBe(before - 1);
    } finally {
      await store.stop();
      await server.stop();
      setApiBaseUrl(testServer().apiBaseUrl);
      rmSync(dataDir, { recursive: true, force: true });
    }
  }, 60_000);
});
