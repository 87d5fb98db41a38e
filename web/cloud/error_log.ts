// The last few errors of the running page, in memory only, so that a support ticket can carry
// them. A reload empties the list; nothing reaches disk or the web view's storage.

export const ERROR_LOG_CAPACITY = 12;
const RECENT_COUNT = 8;
const MESSAGE_LIMIT = 200;
const URL_LIMIT = 140;

export interface ErrorLogEntry {
  /** ISO 8601 time in UTC. */
  t: string;
  kind: 'api' | 'js' | 'promise';
  message: string;
  /** "api" entries only: the request path. */
  url?: string;
  /** "api" entries only, when an answer came. */
  status?: number;
}

const entries: ErrorLogEntry[] = [];
let handlersInstalled = false;

export function recordError(entry: ErrorLogEntry): void {
  const kept: ErrorLogEntry = { ...entry, message: String(entry.message ?? '').slice(0, MESSAGE_LIMIT) };
  if (entry.url !== undefined) kept.url = String(entry.url).slice(0, URL_LIMIT);
  entries.push(kept);
  while (entries.length > ERROR_LOG_CAPACITY) entries.shift();
}

/** The last 8 entries, oldest first. */
export function getRecentErrors(): ErrorLogEntry[] {
  return entries.slice(-RECENT_COUNT).map((e) => ({ ...e }));
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

interface HttpErrorShape {
  code?: unknown;
  message?: unknown;
  config?: { url?: unknown };
  response?: { status?: unknown; data?: unknown };
}

/** Called by the API client for every failed request. A 401 is the refresh's business and a
 *  cancelled request is not a failure, so neither leaves an entry. */
export function logApiError(error: unknown): void {
  try {
    const e = (error ?? {}) as HttpErrorShape;
    if (e.code === 'ERR_CANCELED') return;
    const status = typeof e.response?.status === 'number' ? e.response.status : undefined;
    if (status === 401) return;
    const data = e.response?.data;
    const serverText =
      data !== null && typeof data === 'object' ? nonEmptyText((data as { error?: unknown }).error) : undefined;
    const entry: ErrorLogEntry = {
      t: new Date().toISOString(),
      kind: 'api',
      message: serverText ?? nonEmptyText(e.message) ?? 'API error',
      url: typeof e.config?.url === 'string' ? e.config.url : '',
    };
    if (status !== undefined) entry.status = status;
    recordError(entry);
  } catch {
    // The log must never be the reason a request fails differently.
  }
}

function messageOf(value: unknown): string | undefined {
  if (value !== null && typeof value === 'object') return nonEmptyText((value as { message?: unknown }).message);
  return undefined;
}

function onWindowError(event: ErrorEvent): void {
  try {
    recordError({
      t: new Date().toISOString(),
      kind: 'js',
      message: nonEmptyText(event.message) ?? messageOf(event.error) ?? 'JS error',
    });
  } catch {
    // Ignored: a listener must not raise a second error.
  }
}

function onUnhandledRejection(event: PromiseRejectionEvent): void {
  try {
    const reason: unknown = event.reason;
    const asText = reason === undefined || reason === null ? undefined : nonEmptyText(String(reason));
    recordError({
      t: new Date().toISOString(),
      kind: 'promise',
      message: messageOf(reason) ?? asText ?? 'Unhandled rejection',
    });
  } catch {
    // Ignored, as above.
  }
}

/** Installs the two window-wide listeners once per page. */
export function installGlobalErrorHandlers(): void {
  if (handlersInstalled || typeof window === 'undefined') return;
  handlersInstalled = true;
  window.addEventListener('error', onWindowError);
  window.addEventListener('unhandledrejection', onUnhandledRejection);
}
