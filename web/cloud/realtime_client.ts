// One WebSocket to the cloud service with its heartbeat and reconnection.

export const RECONNECT_DELAYS_MS = [1_000, 2_000, 4_000, 8_000, 16_000, 30_000] as const;
const OPEN_DELAY_MS = 50;
const HEARTBEAT_MS = 25_000;
const SILENCE_LIMIT_MS = 55_000;

export type RealtimeState = 'disconnected' | 'connecting' | 'connected' | 'closed';

export interface RealtimeEvent {
  type: string;
  [key: string]: unknown;
}

export type RealtimeEventListener = (event: RealtimeEvent) => void;
export type RealtimeStateListener = (state: RealtimeState) => void;

export interface RealtimeClientOptions {
  url: string;
  token: string;
  /** Asked at every (re)connect, so a socket lost after a token refresh comes back with the
   *  renewed token; `token` serves when it has none. */
  getToken?: () => string | null;
  onEvent?: RealtimeEventListener;
  onStateChange?: RealtimeStateListener;
}

export class RealtimeClient {
  private state: RealtimeState = 'disconnected';
  private socket: WebSocket | null = null;
  private readonly eventListeners: RealtimeEventListener[] = [];
  private readonly stateListeners: RealtimeStateListener[] = [];
  private attempt = 0;
  private openTimer: ReturnType<typeof setTimeout> | null = null;
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private heartbeatTimer: ReturnType<typeof setInterval> | null = null;
  private intentionalClose = false;
  private lastFrameAt = 0;
  private readonly options: RealtimeClientOptions;

  constructor(options: RealtimeClientOptions) {
    this.options = options;
    if (options.onEvent) this.eventListeners.push(options.onEvent);
  }

  /** Two quick calls (a component mounted twice) open one socket. */
  connect(): void {
    if (this.state === 'connecting' || this.state === 'connected' || this.openTimer !== null) return;
    this.intentionalClose = false;
    this.openTimer = setTimeout(() => {
      this.openTimer = null;
      this.open();
    }, OPEN_DELAY_MS);
  }

  close(): void {
    this.intentionalClose = true;
    this.clearTimer('open');
    this.clearTimer('reconnect');
    this.stopHeartbeat();
    const socket = this.socket;
    this.socket = null;
    if (socket) this.discard(socket);
    this.setState('closed');
  }

  send(message: object): void {
    if (this.state !== 'connected' || !this.socket) return;
    try {
      this.socket.send(JSON.stringify(message));
    } catch {
      // A socket that cannot take the frame is about to close; its close handler takes over.
    }
  }

  on(listener: RealtimeEventListener): () => void {
    this.eventListeners.push(listener);
    return () => removeFrom(this.eventListeners, listener);
  }

  onState(listener: RealtimeStateListener): () => void {
    this.stateListeners.push(listener);
    return () => removeFrom(this.stateListeners, listener);
  }

  getState(): RealtimeState {
    return this.state;
  }

  listenerCount(): number {
    return this.eventListeners.length;
  }

  private currentToken(): string {
    return this.options.getToken?.() || this.options.token;
  }

  private open(): void {
    if (this.intentionalClose) return;
    this.clearTimer('reconnect'); // a connect() during the back-off opens now, once
    this.setState('connecting');
    let socket: WebSocket;
    try {
      socket = new WebSocket(`${this.options.url}?token=${encodeURIComponent(this.currentToken())}`);
    } catch {
      this.lost();
      return;
    }
    this.socket = socket;
    socket.onopen = () => {
      if (this.socket !== socket) return;
      this.attempt = 0;
      this.lastFrameAt = Date.now();
      this.setState('connected');
      this.startHeartbeat();
    };
    socket.onmessage = (message: MessageEvent) => {
      if (this.socket !== socket) return;
      this.lastFrameAt = Date.now();
      this.dispatch(message.data);
    };
    // The close event follows every error; nothing to do here but take the error.
    socket.onerror = ignoreSocketError;
    socket.onclose = () => {
      if (this.socket !== socket) return;
      this.socket = null;
      this.lost();
    };
  }

  private dispatch(data: unknown): void {
    if (typeof data !== 'string') return;
    let event: unknown;
    try {
      event = JSON.parse(data);
    } catch {
      return;
    }
    if (event === null || typeof event !== 'object' || Array.isArray(event)) return;
    for (const listener of [...this.eventListeners]) {
      try {
        listener(event as RealtimeEvent);
      } catch {
        // Each listener decides for itself; one failing does not silence the rest.
      }
    }
  }

  private lost(): void {
    this.stopHeartbeat();
    if (this.intentionalClose) {
      this.setState('closed');
      return;
    }
    this.setState('disconnected');
    this.scheduleReconnect();
  }

  private scheduleReconnect(): void {
    this.clearTimer('reconnect');
    const delay = RECONNECT_DELAYS_MS[Math.min(this.attempt, RECONNECT_DELAYS_MS.length - 1)];
    this.attempt += 1;
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      if (!this.intentionalClose) this.open();
    }, delay);
  }

  private startHeartbeat(): void {
    this.stopHeartbeat();
    this.heartbeatTimer = setInterval(() => this.beat(), HEARTBEAT_MS);
  }

  private beat(): void {
    if (!this.socket || this.state !== 'connected') return;
    if (Date.now() - this.lastFrameAt > SILENCE_LIMIT_MS) {
      // A silent line may never deliver its close event; give it up now and reconnect.
      const socket = this.socket;
      this.socket = null;
      this.discard(socket);
      this.lost();
      return;
    }
    this.send({ type: 'ping' });
  }

  private stopHeartbeat(): void {
    if (this.heartbeatTimer !== null) clearInterval(this.heartbeatTimer);
    this.heartbeatTimer = null;
  }

  private discard(socket: WebSocket): void {
    socket.onopen = null;
    socket.onmessage = null;
    socket.onclose = null;
    socket.onerror = ignoreSocketError;
    try {
      socket.close();
    } catch {
      // Already closed.
    }
  }

  private clearTimer(which: 'open' | 'reconnect'): void {
    if (which === 'open') {
      if (this.openTimer !== null) clearTimeout(this.openTimer);
      this.openTimer = null;
    } else {
      if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
      this.reconnectTimer = null;
    }
  }

  private setState(next: RealtimeState): void {
    if (next === this.state) return;
    this.state = next;
    try {
      this.options.onStateChange?.(next);
    } catch {
      // Ignored like every other state listener's failure.
    }
    for (const listener of [...this.stateListeners]) {
      try {
        listener(next);
      } catch {
        // Ignored.
      }
    }
  }
}

function ignoreSocketError(): void {}

function removeFrom<T>(list: T[], item: T): void {
  const at = list.indexOf(item);
  if (at >= 0) list.splice(at, 1);
}
