// This installation's id from device_info, kept in memory once read: every local sale is keyed
// with it. Only registration and the organisation wipe change the stored id, and both forget
// the kept one.
import { LocalDb } from './local_db';

let kept: Promise<string | null> | null = null;

async function read(): Promise<string | null> {
  const value = await LocalDb.scalar("SELECT value FROM device_info WHERE key = 'device_id'");
  return typeof value === 'string' && value !== '' ? value : null;
}

/** The stored device id, or null when there is none; a failed read answers null and is tried
 *  again next time. */
export function storedDeviceId(): Promise<string | null> {
  kept ??= read().catch(() => {
    kept = null;
    return null;
  });
  return kept;
}

/** After the stored id was written or removed. */
export function forgetDeviceId(): void {
  kept = null;
}
