// Every cloud address derives from one build setting. The bindings are live so the test setup
// can point the whole client at the server it started; the shipped page never changes them.

const API_SUFFIX = '/api/v1';

export let API_BASE_URL: string = __API_BASE_URL__;
/** The service root without the API ending: "/health" and the kitchen event stream hang off it. */
export let SERVER_ROOT: string = serverRootOf(API_BASE_URL);
/** The API base with its first "/api/v1" removed: the root for uploaded files. */
export let SERVER_URL: string = API_BASE_URL.replace(API_SUFFIX, '');
/** The realtime channel: the same host over the matching WebSocket scheme. */
export let WS_URL: string = wsUrlOf(API_BASE_URL);

function serverRootOf(base: string): string {
  if (base.endsWith(`${API_SUFFIX}/`)) return base.slice(0, -(API_SUFFIX.length + 1));
  if (base.endsWith(API_SUFFIX)) return base.slice(0, -API_SUFFIX.length);
  return base;
}

function wsUrlOf(base: string): string {
  const ws = base.replace(/^http(s?):\/\//i, (_m, secure: string) => `ws${secure.toLowerCase()}://`);
  const trimmed = ws.endsWith('/') ? ws.slice(0, -1) : ws;
  return trimmed.endsWith(API_SUFFIX) ? `${trimmed}/ws` : `${trimmed}${API_SUFFIX}/ws`;
}

/** Used by the test setup only. */
export function setApiBaseUrl(base: string): void {
  API_BASE_URL = base;
  SERVER_ROOT = serverRootOf(base);
  SERVER_URL = base.replace(API_SUFFIX, '');
  WS_URL = wsUrlOf(base);
}
