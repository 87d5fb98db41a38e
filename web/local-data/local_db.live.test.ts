import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { type LocalStore, openLocalStore } from '../test/bridge';
import { initDeviceClock } from './device_clock';
import { EPOCH } from './hlc';
import { LocalDb } from './local_db';

// A clock value of 2029: beyond what a number holds exactly.
const HLC_2029 = (BigInt(Date.UTC(2029, 0, 15) - EPOCH) << 16n) + 3n;

describe('LocalDb against the real store', () => {
  let store: LocalStore;
  beforeAll(async () => {
    store = await openLocalStore();
  });
  afterAll(async () => {
    await store.stop();
  });

  it('carries 64-bit clock values exactly as parameters and in replies', async () => {
    expect(HLC_2029 > 2n ** 53n).toBe(true);
    await LocalDb.execute(
      'INSERT INTO sync_changelog (table_name, record_id, operation, change_data, hlc_timestamp) VALUES (?, ?, ?, ?, ?)',
      ['transactions', 't-1', 'insert', '{"id":"t-1"}', HLC_2029],
    );
    await LocalDb.execute('UPDATE sync_metadata SET last_pull_hlc = ? WHERE table_name = ?', [
      HLC_2029 + 1n,
      'products',
    ]);
    const row = await LocalDb.queryOne(
      'SELECT record_id, hlc_timestamp, change_data FROM sync_changelog WHERE hlc_timestamp = ?',
      [HLC_2029],
    );
    expect(row).toEqual({ change_data: { id: 't-1' }, hlc_timestamp: HLC_2029, record_id: 't-1' });
    // Under a name the codec does not know, the value still arrives whole.
    expect(await LocalDb.scalar('SELECT MAX(last_pull_hlc) FROM sync_metadata')).toBe(HLC_2029 + 1n);
    expect(await LocalDb.scalar('SELECT hlc_timestamp - ? FROM sync_changelog', [HLC_2029 - 5n])).toBe(5);
  });

  it('answers changed rows, first rows and first members, and null where there is none', async () => {
    expect(await LocalDb.execute("UPDATE sync_metadata SET last_seed_page = 1 WHERE table_name LIKE 'product%'")).toBe(
      2,
    );
    expect(await LocalDb.queryOne('SELECT key FROM device_info WHERE key = ?', ['nothing'])).toBeNull();
    expect(await LocalDb.scalar('SELECT value FROM device_info WHERE key = ?', ['nothing'])).toBeNull();
    expect(await LocalDb.scalar('SELECT COUNT(*) FROM sync_metadata')).toBe(19);
  });

  it('runs a transaction all or nothing and rejects with the store text itself', async () => {
    const failing = LocalDb.tx([
      ['INSERT INTO device_info (key, value) VALUES (?, ?)', ['a', '1']],
      ['INSERT INTO device_info (key, value) VALUES (?, ?)', ['a', '2']],
    ]);
    const reason: unknown = await failing.catch((e: unknown) => e);
    expect(typeof reason).toBe('string');
    expect(reason).toMatch(/UNIQUE constraint failed: device_info.key/);
    expect(await LocalDb.scalar('SELECT COUNT(*) FROM device_info')).toBe(0);

    await LocalDb.batch([
      ['INSERT INTO device_info (key, value) VALUES (?, ?)', ['a', '1']],
      ['INSERT INTO device_info (key, value) VALUES (?, ?)', ['b', '2']],
    ]);
    expect(await LocalDb.query('SELECT key, value FROM device_info ORDER BY key')).toEqual([
      { key: 'a', value: '1' },
      { key: 'b', value: '2' },
    ]);
    await expect(LocalDb.query('SELECT * FROM nowhere')).rejects.toMatch(/no such table: nowhere/);
  });

  it('starts the clock above the highest value stored before a restart', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      // The wall clock now lies a minute behind what this store already holds.
      vi.setSystemTime(Date.UTC(2029, 0, 15) - 60_000);
      await LocalDb.execute("INSERT OR REPLACE INTO device_info (key, value) VALUES ('device_id', 'dev-restart')");
      const clock = await initDeviceClock();
      expect(clock.getNodeId()).toBe('dev-restart');
      expect(clock.now()).toBe(HLC_2029 + 2n); // above the watermark HLC_2029 + 1
    } finally {
      vi.useRealTimers();
    }
  });
});
