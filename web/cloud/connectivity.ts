// Can the cloud service be reached right now? The web view's online flag and a periodic probe
// of the service's health address answer together.
import { create } from 'zustand';
import { SERVER_ROOT } from './base_url';

export const INITIAL_BACKOFF_MS = 5_000;
export const MAX_BACKOFF_MS = 120_000;
export const PING_INTERVAL_MS = 15_000;
const PROBE_TIMEOUT_MS = 5_000;

export interface ConnectivityStore {
  isOnline: boolean;
  serverReachable: boolean;
  /** Online and reachable; false until the first probe answers. */
  isConnected: boolean;
  /** Milliseconds since the epoch of the last answered probe. */
  lastPingAt: number | null;
  /** Delay before the next probe while not connected. */
  backoffMs: number;
  setOnline(flag: boolean): void;
  setServerReachable(flag: boolean): void;
}

function initialOnline(): boolean {
  if (typeof navigator === 'undefined' || typeof navigator.onLine !== 'boolean') return true;
  return navigator.onLine;
}

export const useConnectivityStore = create<ConnectivityStore>()((set) => ({
  isOnline: initialOnline(),
  serverReachable: false,
  isConnected: false,
  lastPingAt: null,
  backoffMs: INITIAL_BACKOFF_MS,
  setOnline: (flag) =>
    set((s) => ({
      isOnline: flag,
      isConnected: flag && s.serverReachable,
      backoffMs: flag ? s.backoffMs : INITIAL_BACKOFF_MS,
    })),
  setServerReachable: (flag) =>
    set((s) =>
      flag
        ? { serverReachable: true, isConnected: s.isOnline, lastPingAt: Date.now(), backoffMs: INITIAL_BACKOFF_MS }
        : { serverReachable: false, isConnected: false, backoffMs: Math.min(s.backoffMs * 2, MAX_BACKOFF_MS) },
    ),
}));

type ConnectivityListener = (connected: boolean) => void;
const listeners = new Set<ConnectivityListener>();
let lastAnnounced = false;

useConnectivityStore.subscribe((state) => {
  if (state.isConnected === lastAnnounced) return;
  lastAnnounced = state.isConnected;
  for (const listener of [...listeners]) {
    try {
      listener(state.isConnected);
    } catch {
      // One listener's failure must not hide the change from the others.
    }
  }
});

/** The listener hears each change of `isConnected`. */
export function onConnectivityChange(listener: ConnectivityListener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

// The monitor. `run` counts monitor lifetimes, so a probe that outlives a stop (or a stop and a
// new start) records its answer but never starts a second probe chain.
let run = 0;
let running = false;
let probeTimer: ReturnType<typeof setTimeout> | null = null;

const handleOnline = () => useConnectivityStore.getState().setOnline(true);
const handleOffline = () => useConnectivityStore.getState().setOnline(false);

function scheduleNext(forRun: number): void {
  if (!running || forRun !== run) return;
  if (probeTimer !== null) clearTimeout(probeTimer); // a probe asked for by hand joins the chain
  const { isConnected, backoffMs } = useConnectivityStore.getState();
  probeTimer = setTimeout(
    () => {
      probeTimer = null;
      void pingServer();
    },
    isConnected ? PING_INTERVAL_MS : backoffMs,
  );
}

/** Probes "/health" on the server root; any answer, whatever its status, means reachable. */
export async function pingServer(): Promise<void> {
  const forRun = run;
  const controller = new AbortController();
  const timeout = setTimeout(() => controller.abort(), PROBE_TIMEOUT_MS);
  let answered = false;
  try {
    // An opaque answer is still an answer: reachability must not hinge on the CORS headers.
    await fetch(`${SERVER_ROOT}/health`, {
      method: 'GET',
      mode: 'no-cors',
      cache: 'no-store',
      signal: controller.signal,
    });
    answered = true;
  } catch {
    answered = false;
  } finally {
    clearTimeout(timeout);
  }
  useConnectivityStore.getState().setServerReachable(answered);
  scheduleNext(forRun);
}

export function startConnectivityMonitor(): void {
  if (running || typeof window === 'undefined') return;
  running = true;
  run += 1;
  window.addEventListener('online', handleOnline);
  window.addEventListener('offline', handleOffline);
  void pingServer();
}

export function stopConnectivityMonitor(): void {
  if (!running) return;
  running = false;
  run += 1;
  if (probeTimer !== null) clearTimeout(probeTimer);
  probeTimer = null;
  window.removeEventListener('online', handleOnline);
  window.removeEventListener('offline', handleOffline);
}
