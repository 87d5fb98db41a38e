// One realtime connection per access token, shared by every component that listens. Handles
// are counted; the socket closes a little after the last one leaves.
import { readAccessToken } from './session_keys';
import {
  RealtimeClient,
  type RealtimeEventListener,
  type RealtimeState,
  type RealtimeStateListener,
} from './realtime_client';

export { RealtimeClient, RECONNECT_DELAYS_MS } from './realtime_client';
export type { RealtimeEvent, RealtimeState } from './realtime_client';

const LINGER_MS = 5_000;

let shared: RealtimeClient | null = null;
let sharedToken: string | null = null;
let openHandles = 0;
let closeTimer: ReturnType<typeof setTimeout> | null = null;

function cancelPendingClose(): void {
  if (closeTimer !== null) clearTimeout(closeTimer);
  closeTimer = null;
}

/** The shared client for this token; a different token replaces it. */
export function getRealtimeClient(token: string, url: string): RealtimeClient {
  if (shared && sharedToken === token) return shared;
  cancelPendingClose();
  shared?.close();
  // The replaced client's handles no longer count: they cannot keep the new one open.
  openHandles = 0;
  shared = new RealtimeClient({ url, token, getToken: readAccessToken });
  sharedToken = token;
  return shared;
}

export interface RealtimeSubscription {
  url: string;
  token: string;
  onEvent: RealtimeEventListener;
  onStateChange?: (state: RealtimeState) => void;
}

export interface RealtimeHandle {
  connect(): void;
  close(): void;
}

export function subscribeRealtime(options: RealtimeSubscription): RealtimeHandle {
  const client = getRealtimeClient(options.token, options.url);
  const offEvent = client.on(options.onEvent);
  const stateListener: RealtimeStateListener | undefined = options.onStateChange;
  const offState = stateListener ? client.onState(stateListener) : () => {};
  openHandles += 1;
  cancelPendingClose();
  try {
    stateListener?.(client.getState());
  } catch {
    // The subscriber's own failure.
  }

  let open = true;
  return {
    connect() {
      if (open && client === shared) client.connect();
    },
    close() {
      if (!open) return;
      open = false;
      offEvent();
      offState();
      if (client !== shared) return;
      openHandles = Math.max(0, openHandles - 1);
      if (openHandles > 0) return;
      cancelPendingClose();
      closeTimer = setTimeout(() => {
        closeTimer = null;
        if (openHandles !== 0 || shared !== client) return;
        client.close();
        shared = null;
        sharedToken = null;
      }, LINGER_MS);
    },
  };
}
