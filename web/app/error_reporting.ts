// Outside error reporting. The shipped build names no reporting endpoint, so nothing is sent;
// `redactForReport` is what any report would pass through before it left the program.

export interface CaptureOptions {
  tags?: Record<string, string>;
  extra?: Record<string, unknown>;
  level?: 'fatal' | 'error' | 'warning' | 'info';
}

/** Without an endpoint there is no client to start. */
export function initErrorReporting(): void {}

export function captureError(_error: unknown, _options: CaptureOptions = {}): void {}

const SECRET_KEYS = new Set([
  'authorization',
  'auth',
  'cookie',
  'set-cookie',
  'password',
  'pwd',
  'pass',
  'token',
  'access_token',
  'refresh_token',
  'id_token',
  'jwt',
  'secret',
  'api_key',
  'apikey',
  'client_secret',
  'card_number',
  'card_no',
  'card_cvv',
  'cvv',
  'cvc',
  'x-org-id-secret',
  'x-csrf-token',
]);
// "eyJ" is how the base64url form of a JSON object's opening begins.
const JWT = /eyJ[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}/;
const CARD = /\d(?:[ -]?\d){12,18}/;

function redactText(text: string): string {
  if (text.length <= 8) return text;
  if (JWT.test(text)) return text.replace(JWT, '[JWT_REDACTED]');
  return text.replace(CARD, '[CC_REDACTED]');
}

/** Blanks secrets in place: values under secret-looking keys, tokens and card numbers in text. */
export function redactForReport<T>(value: T): T {
  const seen = new WeakSet<object>();
  const walk = (node: unknown): unknown => {
    if (typeof node === 'string') return redactText(node);
    if (node === null || typeof node !== 'object' || seen.has(node)) return node;
    seen.add(node);
    if (Array.isArray(node)) {
      for (let i = 0; i < node.length; i += 1) node[i] = walk(node[i]);
      return node;
    }
    const record = node as Record<string, unknown>;
    for (const key of Object.keys(record)) {
      record[key] = SECRET_KEYS.has(key.toLowerCase()) ? '[REDACTED]' : walk(record[key]);
    }
    return node;
  };
  return walk(value) as T;
}
