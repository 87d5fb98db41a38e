import { readKey, writeKey } from '../cloud/session_keys';

const DEVICE_KEY = 'quilby_device';

/** This installation's hash, made once and kept. */
export function ensureDeviceHash(): string {
  const stored = readKey(DEVICE_KEY);
  if (stored) return stored;
  let made: string;
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') {
    made = crypto.randomUUID();
  } else {
    const digits = new Uint32Array(4);
    crypto.getRandomValues(digits);
    made = Array.from(digits, (d) => d.toString().padStart(10, '0')).join('');
  }
  writeKey(DEVICE_KEY, made);
  return made;
}
