import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { SCHEDULE_TIMERS, signIn, testServer, until } from '../test/helpers';
import { type RunningServer, startServer } from '../test/server_process';
import { TOKEN_KEY } from './session_keys';
import {
  getRealtimeClient,
  RealtimeClient,
  type RealtimeEvent,
  type RealtimeState,
  subscribeRealtime,
} from './realtime';

const wsUrl = (apiBaseUrl: string) => `${apiBaseUrl.replace(/^http/, 'ws')}/ws`;

/** The client is waiting out its back-off; exactly `delayMs` later it opens again. */
function expectNextAttemptAfter(client: RealtimeClient, delayMs: number) {
  expect(client.getState()).toBe('disconnected');
  vi.advanceTimersByTime(delayMs - 1);
  expect(client.getState(), `opened before ${delayMs} ms`).toBe('disconnected');
  vi.advanceTimersByTime(1);
  expect(client.getState()).toBe('connecting');
}

async function connected(client: RealtimeClient) {
  client.connect();
  vi.advanceTimersByTime(50);
  await until(() => client.getState() === 'connected', 'the connection');
}

describe('RealtimeClient against its own server', () => {
  let dataDir: string;
  let server: RunningServer | null = null;
  let token: string;
  let url: string;
  let port: number;
  let client: RealtimeClient | null = null;

  beforeAll(async () => {
    dataDir = mkdtempSync(path.join(tmpdir(), 'quilby-realtime-'));
    server = await startServer({ dataDir });
    port = server.port;
    url = wsUrl(server.apiBaseUrl);
    token = (await signIn(server.apiBaseUrl, 'owner')).access_token;
  });
  afterAll(async () => {
    await server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });
  beforeEach(() => {
    vi.useFakeTimers(SCHEDULE_TIMERS);
  });
  afterEach(() => {
    client?.close();
    client = null;
    vi.useRealTimers();
  });

  it('pings every 25 s, and drops and reopens a line that stays silent for more than 55 s', async () => {
    const events: string[] = [];
    client = new RealtimeClient({ url, token });
    client.on(() => {
      throw new Error('a listener that fails');
    });
    client.on((e: RealtimeEvent) => events.push(e.type));
    await connected(client);
    await until(() => events.includes('connected'), 'the greeting');

    vi.advanceTimersByTime(25_000);
    await until(() => events.includes('pong'), 'the pong');

    // The server stops answering; its socket stays open.
    server!.pause();
    try {
      vi.advanceTimersByTime(25_000); // 25 s since the pong: ping
      vi.advanceTimersByTime(25_000); // 50 s: ping
      expect(client.getState()).toBe('connected');
      vi.advanceTimersByTime(25_000); // 75 s: given up
      expect(client.getState()).toBe('disconnected');
    } finally {
      server!.resume();
    }
    expectNextAttemptAfter(client, 1_000);
    await until(() => client!.getState() === 'connected', 'the reconnection');
  });

  it('reconnects after 1, 2, 4, 8, 16, 30, 30 s while the server is down, and again after it restarts', async () => {
    await server!.stop();
    server = null;
    const states: RealtimeState[] = [];
    client = new RealtimeClient({ url, token, onStateChange: (s) => states.push(s) });
    client.connect();
    vi.advanceTimersByTime(50);
    await until(() => client!.getState() === 'disconnected', 'the refused connection');
    for (const delay of [1_000, 2_000, 4_000, 8_000, 16_000, 30_000, 30_000]) {
      expectNextAttemptAfter(client, delay);
      await until(() => client!.getState() === 'disconnected', 'the refused connection');
    }

    server = await startServer({ port, dataDir });
    expectNextAttemptAfter(client, 30_000);
    await until(() => client!.getState() === 'connected', 'the connection to the restarted server');

    // A successful open starts the sequence again.
    await server.stop();
    await until(() => client!.getState() === 'disconnected', 'the lost connection');
    server = await startServer({ port, dataDir });
    expectNextAttemptAfter(client, 1_000);
    await until(() => client!.getState() === 'connected', 'the reconnection');
    expect(states.filter((s) => s === 'connected')).toHaveLength(2);
  });
});

describe('shared realtime channel', () => {
  let base: string;
  let token: string;

  beforeAll(async () => {
    base = testServer().apiBaseUrl;
    token = (await signIn(base, 'owner')).access_token;
  });
  beforeEach(() => {
    vi.useFakeTimers(SCHEDULE_TIMERS);
    localStorage.clear();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('two subscribers share one socket that closes 5 s after the last one leaves, unless another joins', async () => {
    const states: RealtimeState[] = [];
    const first = subscribeRealtime({
      url: wsUrl(base),
      token,
      onEvent: () => {},
      onStateChange: (s) => states.push(s),
    });
    const second = subscribeRealtime({ url: wsUrl(base), token, onEvent: () => {} });
    const client = getRealtimeClient(token, wsUrl(base));
    first.connect();
    second.connect();
    vi.advanceTimersByTime(50);
    await until(() => client.getState() === 'connected', 'the shared connection');
    expect(states).toEqual(['disconnected', 'connecting', 'connected']);
    expect(client.listenerCount()).toBe(2);

    first.close();
    first.close(); // only the first close counts
    second.close();
    vi.advanceTimersByTime(4_999);
    const third = subscribeRealtime({ url: wsUrl(base), token, onEvent: () => {} });
    vi.advanceTimersByTime(10_000);
    expect(client.getState()).toBe('connected');
    expect(getRealtimeClient(token, wsUrl(base))).toBe(client);

    third.close();
    vi.advanceTimersByTime(4_999);
    expect(client.getState()).toBe('connected');
    vi.advanceTimersByTime(1);
    expect(client.getState()).toBe('closed');
  });

  it('handles of a replaced client neither keep the new one open nor close it early', async () => {
    const url = wsUrl(base);
    const old = subscribeRealtime({ url, token: 'token-before-refresh', onEvent: () => {} });
    const oldClient = getRealtimeClient('token-before-refresh', url);
    const fresh = subscribeRealtime({ url, token: 'token-after-refresh', onEvent: () => {} });
    const freshClient = getRealtimeClient('token-after-refresh', url);
    expect(oldClient.getState()).toBe('closed');

    old.close();
    vi.advanceTimersByTime(6_000);
    expect(freshClient.getState()).not.toBe('closed');

    const again = subscribeRealtime({ url, token: 'token-after-second-refresh', onEvent: () => {} });
    const lastClient = getRealtimeClient('token-after-second-refresh', url);
    fresh.close();
    again.close();
    vi.advanceTimersByTime(5_000);
    expect(lastClient.getState()).toBe('closed');
  });

  it('opens with the current access token, not the one it was created for', async () => {
    localStorage.setItem(TOKEN_KEY, token);
    const handle = subscribeRealtime({ url: wsUrl(base), token: 'replaced-by-a-refresh', onEvent: () => {} });
    const client = getRealtimeClient('replaced-by-a-refresh', wsUrl(base));
    handle.connect();
    vi.advanceTimersByTime(50);
    await until(() => client.getState() === 'connected', 'the connection with the renewed token');
    handle.close();
    vi.advanceTimersByTime(5_000);
    expect(client.getState()).toBe('closed');
  });
});
