// Creates the page's clock at start-up with this device's id, above every clock value the
// local store already holds, so values keep rising across reloads even when the wall clock
// went back meanwhile.
import { toClockValue } from './exact_json';
import { type HybridLogicalClock, initClock } from './hlc';
import { LocalDb } from './local_db';

const HIGHEST_STORED = `SELECT MAX(v) AS hlc_timestamp FROM (
  SELECT MAX(hlc_timestamp) AS v FROM sync_changelog
  UNION ALL SELECT MAX(hlc_timestamp) FROM transactions
  UNION ALL SELECT MAX(crdt_clock) FROM transactions
  UNION ALL SELECT MAX(hlc_timestamp) FROM cash_transactions
  UNION ALL SELECT MAX(last_pull_hlc) FROM sync_metadata)`;

export async function highestStoredClock(): Promise<bigint | null> {
  return toClockValue(await LocalDb.scalar(HIGHEST_STORED));
}

/** `initClock` with the stored device id ("desktop-" and the time when there is none). */
export async function initDeviceClock(): Promise<HybridLogicalClock> {
  let nodeId: string | null = null;
  try {
    const id = await LocalDb.scalar("SELECT value FROM device_info WHERE key = 'device_id'");
    if (typeof id === 'string' && id !== '') nodeId = id;
  } catch {
    // A stand-in id below.
  }
  const clock = initClock(nodeId ?? `desktop-${Date.now()}`);
  try {
    const highest = await highestStoredClock();
    if (highest !== null) clock.observe(highest);
  } catch {
    // Nothing stored to stay above.
  }
  return clock;
}
