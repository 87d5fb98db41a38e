// The kitchen display's push channel: one long GET of the server's event stream, read chunk by
// chunk and cut into blocks at blank lines. A lost stream is tried again after 1, 2, 4 … 30 s;
// the page's own poll carries on meanwhile.

export interface KitchenEvent {
  type: string;
  [field: string]: unknown;
}

export interface KitchenEventStreamOptions {
  /** The stream's address without its query. */
  url: string;
  /** The access token, read again at each connection so a renewed one is used. */
  token: string | (() => string | null);
  orgId?: string | null;
  outletId: string;
  onConnected?: () => void;
  onDisconnected?: (reason: string) => void;
  onEvent: (event: KitchenEvent) => void;
}

const FIRST_RETRY_MS = 1000;

export class KitchenEventStream {
  aborter: AbortController | null = null;
  reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  retryDelay = FIRST_RETRY_MS;
  readonly maxRetryDelay = 30_000;
  stopped = true;
  buffer = '';

  constructor(private readonly options: KitchenEventStreamOptions) {}

  start(): void {
    this.stopped = false;
    void this.connect();
  }

  stop(): void {
    this.stopped = true;
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
    this.aborter?.abort();
    this.aborter = null;
  }

  async connect(): Promise<void> {
    if (this.stopped) return;
    const { url, orgId, outletId } = this.options;
    const token = typeof this.options.token === 'function' ? this.options.token() : this.options.token;
    const aborter = new AbortController();
    this.aborter = aborter;
    this.buffer = '';
    const headers: Record<string, string> = {
      Authorization: `Bearer ${token ?? ''}`,
      Accept: 'text/event-stream',
    };
    if (orgId) headers['X-Org-ID'] = orgId;
    try {
      const res = await fetch(`${url}?outlet_id=${encodeURIComponent(outletId)}`, {
        headers,
        signal: aborter.signal,
      });
      if (!res.ok) throw new Error(`HTTP ${res.status}`);
      if (!res.body) throw new Error('response has no body');
      this.options.onConnected?.();
      this.retryDelay = FIRST_RETRY_MS;
      const reader = res.body.getReader();
      const decoder = new TextDecoder('utf-8');
      for (;;) {
        const { done, value } = await reader.read();
        if (this.stopped || aborter.signal.aborted) {
          void reader.cancel().catch(() => undefined);
          return;
        }
        if (done) break;
        this.buffer += decoder.decode(value, { stream: true });
        this.flushBuffer();
      }
      this.scheduleReconnect('server closed');
    } catch (e) {
      if (this.stopped || aborter.signal.aborted) return;
      this.scheduleReconnect(e instanceof Error && e.message ? e.message : 'unknown');
    }
  }

  /** Every complete block in the buffer is parsed; the rest waits for the next chunk. */
  flushBuffer(): void {
    for (let end = this.buffer.indexOf('\n\n'); end >= 0; end = this.buffer.indexOf('\n\n')) {
      const block = this.buffer.slice(0, end);
      this.buffer = this.buffer.slice(end + 2);
      this.parseBlock(block);
    }
  }

  parseBlock(block: string): void {
    let name = 'message';
    const data: string[] = [];
    for (const line of block.split('\n')) {
      if (line.startsWith(':')) continue;
      if (line.startsWith('event:')) name = line.slice('event:'.length).trim();
      else if (line.startsWith('data:')) data.push(line.slice('data:'.length).trim());
    }
    if (data.length === 0) return;
    let parsed: unknown;
    try {
      parsed = JSON.parse(data.join('\n'));
    } catch {
      return;
    }
    if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return;
    const event = parsed as Record<string, unknown>;
    if (typeof event.type !== 'string') event.type = name;
    this.options.onEvent(event as KitchenEvent);
  }

  scheduleReconnect(reason: string): void {
    this.options.onDisconnected?.(reason);
    this.aborter?.abort();
    this.aborter = null;
    if (this.stopped) return;
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    const delay = this.retryDelay;
    this.retryDelay = Math.min(delay * 2, this.maxRetryDelay);
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      void this.connect();
    }, delay);
  }
}
