// Last good answers of a few settings, kept in the local store so the cashier works offline.
import { LocalDb } from '../../local-data/local_db';

export async function cacheWrite(key: string, value: unknown): Promise<void> {
  try {
    await LocalDb.execute(
      "INSERT OR REPLACE INTO config_cache (key, value_json, updated_at) VALUES (?, ?, datetime('now'))",
      [key, JSON.stringify(value)],
    );
  } catch {
    // Only a convenience for the next offline start.
  }
}

export async function cacheRead<T>(key: string): Promise<T | null> {
  try {
    const value = await LocalDb.scalar('SELECT value_json FROM config_cache WHERE key = ?', [key]);
    if (value === null || value === '') return null;
    return (typeof value === 'string' ? JSON.parse(value) : value) as T;
  } catch {
    return null;
  }
}
