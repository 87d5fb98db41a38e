// The integrity hash of a local sale: an HMAC-SHA-256 over the sale's id, total, lines and clock
// value, keyed with this device's id, so the cloud service can tell a sale altered after it was
// written. Before registration there is no device id and the build's fallback key stands in.

/** Keys the hash while the device has no id; set when the web interface is built. */
export const INTEGRITY_FALLBACK_KEY: string = __INTEGRITY_FALLBACK_KEY__;

export interface HashedLine {
  variantId: string;
  qty: number;
  price: number;
}

const encoder = new TextEncoder();

// Every sale of a device is keyed alike: the key is imported once, not per sale.
let imported: { key: string; cryptoKey: Promise<CryptoKey> } | null = null;

function hmacKey(key: string): Promise<CryptoKey> {
  if (imported?.key !== key) {
    const cryptoKey = crypto.subtle.importKey('raw', encoder.encode(key), { name: 'HMAC', hash: 'SHA-256' }, false, [
      'sign',
    ]);
    imported = { key, cryptoKey };
    // A failed import is tried again by the next sale.
    cryptoKey.catch(() => {
      if (imported?.cryptoKey === cryptoKey) imported = null;
    });
  }
  return imported.cryptoKey;
}

/** Lower-case hexadecimal HMAC-SHA-256 of `message` under `key`, both taken as UTF-8. */
export async function hmacSha256Hex(key: string, message: string): Promise<string> {
  const cryptoKey = await hmacKey(key);
  const digest = new Uint8Array(await crypto.subtle.sign('HMAC', cryptoKey, encoder.encode(message)));
  let hex = '';
  for (const byte of digest) hex += byte.toString(16).padStart(2, '0');
  return hex;
}

/** The shortest decimal form of a number, never with an exponent (1e21 -> "1000000000000000000000"). */
export function plainNumber(n: number): string {
  if (!Number.isFinite(n)) return String(n);
  if (Object.is(n, -0)) return '0';
  const text = String(n);
  const e = text.indexOf('e');
  if (e < 0) return text;
  const negative = text.startsWith('-');
  const mantissa = text.slice(negative ? 1 : 0, e);
  const exponent = Number(text.slice(e + 1));
  const point = mantissa.indexOf('.');
  const digits = mantissa.replace('.', '');
  // Position of the decimal point within `digits` after applying the exponent.
  const at = (point < 0 ? mantissa.length : point) + exponent;
  let out: string;
  if (at <= 0) out = `0.${'0'.repeat(-at)}${digits}`;
  else if (at >= digits.length) out = digits + '0'.repeat(at - digits.length);
  else out = `${digits.slice(0, at)}.${digits.slice(at)}`;
  return negative ? `-${out}` : out;
}

/** "id|total|variant:qty:price|...|clock". */
export function integrityMessage(
  transactionId: string,
  total: number,
  lines: readonly HashedLine[],
  clock: bigint,
): string {
  const joined = lines.map((l) => `${l.variantId}:${plainNumber(l.qty)}:${plainNumber(l.price)}`).join('|');
  return `${transactionId}|${plainNumber(total)}|${joined}|${clock}`;
}
