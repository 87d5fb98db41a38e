import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startServer } from '../test/server_process';
import { freePort, realDelay, SCHEDULE_TIMERS, testServer, until } from '../test/helpers';
import { setApiBaseUrl } from './base_url';
import {
  INITIAL_BACKOFF_MS,
  onConnectivityChange,
  startConnectivityMonitor,
  stopConnectivityMonitor,
  useConnectivityStore,
} from './connectivity';

// Every probe ends in exactly one store update (no online events are sent while counting), and
// the fake clock stands still during the real request, so the time of the update is the time
// the probe was sent.
let probes: number[];
let unsubscribeStore: () => void;
let heard: boolean[];
let offChange: () => void;

async function nextProbeAfter(delayMs: number): Promise<number> {
  const count = probes.length;
  vi.advanceTimersByTime(delayMs - 1);
  await realDelay(30);
  expect(probes.length, `a probe came before ${delayMs} ms`).toBe(count);
  vi.advanceTimersByTime(1);
  await until(() => probes.length > count, `the probe after ${delayMs} ms`);
  return probes[count];
}

describe('connectivity monitor', () => {
  const live = () => testServer().apiBaseUrl;

  beforeEach(() => {
    vi.useFakeTimers(SCHEDULE_TIMERS);
    useConnectivityStore.setState({
      isOnline: true,
      serverReachable: false,
      isConnected: false,
      lastPingAt: null,
      backoffMs: INITIAL_BACKOFF_MS,
    });
    probes = [];
    heard = [];
    unsubscribeStore = useConnectivityStore.subscribe(() => probes.push(Date.now()));
    offChange = onConnectivityChange((c) => heard.push(c));
  });

  afterEach(() => {
    stopConnectivityMonitor();
    unsubscribeStore();
    offChange();
    vi.useRealTimers();
    setApiBaseUrl(live());
  });

  it('backs off 10, 20, 40, 80, then 120 s while the server is away, and resumes the 15 s rhythm when it answers', async () => {
    const port = await freePort();
    setApiBaseUrl(`http://127.0.0.1:${port}/api/v1`);
    const t0 = Date.now();
    startConnectivityMonitor();
    await until(() => probes.length === 1, 'the first probe');
    expect(probes[0]).toBe(t0);
    expect(useConnectivityStore.getState().backoffMs).toBe(10_000);

    const gaps: number[] = [];
    for (const delay of [10_000, 20_000, 40_000, 80_000, 120_000]) {
      const before = probes.at(-1)!;
      gaps.push((await nextProbeAfter(delay)) - before);
    }
    expect(gaps).toEqual([10_000, 20_000, 40_000, 80_000, 120_000]);
    expect(useConnectivityStore.getState().backoffMs).toBe(120_000);
    expect(heard).toEqual([]);

    const server = await startServer({ port });
    try {
      await nextProbeAfter(120_000);
      const s = useConnectivityStore.getState();
      expect([s.isConnected, s.serverReachable, s.backoffMs, s.lastPingAt]).toEqual([true, true, 5_000, Date.now()]);
      expect(heard).toEqual([true]);
      const answered = probes.at(-1)!;
      expect((await nextProbeAfter(15_000)) - answered).toBe(15_000);
      expect(heard).toEqual([true]);
    } finally {
      stopConnectivityMonitor();
      await server.stop();
    }
  });

  it('counts any answer as reachable, even a 404', async () => {
    setApiBaseUrl(`${live().replace(/\/api\/v1$/, '')}/nothing-here/api/v1`);
    startConnectivityMonitor();
    await until(() => probes.length === 1, 'the probe');
    expect(useConnectivityStore.getState().isConnected).toBe(true);
  });

  it('an offline event disconnects at once without probing; an online event alone does not probe', async () => {
    startConnectivityMonitor();
    await until(() => useConnectivityStore.getState().isConnected, 'the first answer');
    useConnectivityStore.setState({ backoffMs: 40_000 });
    const count = probes.length;

    window.dispatchEvent(new Event('offline'));
    expect(useConnectivityStore.getState()).toMatchObject({ isOnline: false, isConnected: false, backoffMs: 5_000 });
    window.dispatchEvent(new Event('offline'));
    expect(heard).toEqual([true, false]);

    // Back online, the last probe's answer stands until the probe already scheduled.
    window.dispatchEvent(new Event('online'));
    await realDelay(30);
    expect(probes.length, 'store updates from the three events only').toBe(count + 3);
    expect(heard).toEqual([true, false, true]);
    await nextProbeAfter(15_000);
    expect(useConnectivityStore.getState().isConnected).toBe(true);
    expect(heard).toEqual([true, false, true]);
  });

  it('starting twice runs one probe chain; stopping ends it and its listeners', async () => {
    startConnectivityMonitor();
    startConnectivityMonitor();
    await until(() => probes.length >= 1, 'the first probe');
    await realDelay(30);
    expect(probes).toHaveLength(1);
    await nextProbeAfter(15_000);
    await realDelay(30);
    expect(probes).toHaveLength(2);

    stopConnectivityMonitor();
    vi.advanceTimersByTime(60_000);
    await realDelay(30);
    window.dispatchEvent(new Event('offline'));
    expect(probes).toHaveLength(2);
    expect(useConnectivityStore.getState().isOnline).toBe(true);
  });

  it('a probe in flight at a stop and restart does not start a second chain', async () => {
    startConnectivityMonitor();
    stopConnectivityMonitor();
    startConnectivityMonitor();
    await until(() => probes.length === 2, 'both probes');
    await nextProbeAfter(15_000);
    await realDelay(30);
    expect(probes).toHaveLength(3);
  });
});
