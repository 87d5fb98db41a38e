// The stream reader against the real server: the outlet's kitchen events arrive, stop ends a read
// under way, and a lost server is tried again after 1, 2, 4 … 30 s, from 1 s again once back.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Kitchen, kitchenAt } from '../../test/food_service';
import { SCHEDULE_TIMERS, until } from '../../test/helpers';
import { type RunningServer, startServer } from '../../test/server_process';
import { type KitchenEvent, KitchenEventStream } from './kitchen_event_stream';

describe('KitchenEventStream against its own server', () => {
  let dataDir: string;
  let server: RunningServer | null = null;
  let kitchen: Kitchen;
  let stream: KitchenEventStream | null = null;
  const log: string[] = [];
  const events: KitchenEvent[] = [];

  const open = (token?: string) => {
    stream = new KitchenEventStream({
      url: `${server!.origin}/api/v1/kds/stream`,
      token: () => token ?? kitchen.cashier.access_token,
      orgId: kitchen.cashier.user.org_id,
      outletId: kitchen.outletId,
      onConnected: () => log.push('connected'),
      onDisconnected: (reason) => log.push(`disconnected: ${reason}`),
      onEvent: (e) => events.push(e),
    });
    stream.start();
    return stream;
  };

  beforeAll(async () => {
    dataDir = mkdtempSync(path.join(tmpdir(), 'quilby-kds-stream-'));
    server = await startServer({ dataDir });
    kitchen = await kitchenAt(server.apiBaseUrl);
  });
  afterEach(() => {
    stream?.stop();
    stream = null;
    log.length = 0;
    events.length = 0;
    vi.useRealTimers();
  });
  afterAll(async () => {
    await server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });

  it('hears the kitchen orders of the outlet, a cashier order and a guest order', async () => {
    open();
    await until(() => log.includes('connected'), 'the connection');
    const sent = await kitchen.sendOrder(await kitchen.newTable('S'));
    const guest = await kitchen.guestOrder(await kitchen.newTable('Q'));
    await until(() => events.length >= 2, 'two events');
    expect(events.map((e) => [e.type, e.transaction_id])).toEqual([
      ['kds.order.created', sent.id],
      ['kds.order.created', guest.transaction_id],
    ]);
    const order = await kitchen.kitchenOrderOf(sent.id);
    await kitchen.call(`/kds/orders/${order.id}/status`, 'PUT', { status: 'preparing' });
    await until(() => events.length >= 3, 'the update');
    expect(events[2].type).toBe('kds.order.updated');
  });

  it('stops in the middle of a read, and a refused token is tried again', async () => {
    const s = open();
    await until(() => log.includes('connected'), 'the connection');
    s.stop();
    await kitchen.sendOrder(await kitchen.newTable('S'));
    await new Promise((r) => setTimeout(r, 300));
    expect(events).toEqual([]);
    expect(log).toEqual(['connected']);

    log.length = 0;
    vi.useFakeTimers(SCHEDULE_TIMERS);
    open('not-a-token');
    await until(() => log.length > 0, 'the refusal');
    expect(log).toEqual(['disconnected: HTTP 401']);
    expect(stream!.reconnectTimer).not.toBeNull();
  });

  it('retries after 1, 2, 4, 8, 16, 30, 30 s while the server is down, and from 1 s after it is back', async () => {
    vi.useFakeTimers(SCHEDULE_TIMERS);
    const port = server!.port;
    await server!.stop();
    server = null;
    const s = new KitchenEventStream({
      url: `http://127.0.0.1:${port}/api/v1/kds/stream`,
      token: () => kitchen.cashier.access_token,
      outletId: kitchen.outletId,
      onConnected: () => log.push('connected'),
      onDisconnected: () => log.push('disconnected'),
      onEvent: () => undefined,
    });
    stream = s;
    s.start();
    const failures = () => log.filter((l) => l === 'disconnected').length;
    await until(() => failures() === 1, 'the refused connection');
    for (const [i, delay] of [1000, 2000, 4000, 8000, 16000, 30000, 30000].entries()) {
      vi.advanceTimersByTime(delay - 1);
      await new Promise((r) => setImmediate(r));
      expect(failures(), `tried again before ${delay} ms`).toBe(i + 1);
      vi.advanceTimersByTime(1);
      await until(() => failures() === i + 2, `the attempt after ${delay} ms`);
    }

    server = await startServer({ port, dataDir });
    vi.advanceTimersByTime(30_000);
    await until(() => log.includes('connected'), 'the connection to the restarted server');

    // A connection resets the back-off.
    await server.stop();
    await until(() => failures() === 9, 'the lost connection');
    server = await startServer({ port, dataDir });
    vi.advanceTimersByTime(999);
    await new Promise((r) => setImmediate(r));
    expect(log.filter((l) => l === 'connected')).toHaveLength(1);
    vi.advanceTimersByTime(1);
    await until(() => log.filter((l) => l === 'connected').length === 2, 'the reconnection after 1 s');
    kitchen = await kitchenAt(server.apiBaseUrl);
  }, 60_000);
});
