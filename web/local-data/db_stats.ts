// How large the local store is and how much it holds, for the settings page; a store grown past
// its limit gets the retention clean-up at once.
import { create } from 'zustand';
import { LocalDb } from './local_db';
import { cleanupLocalData } from './retention';

export const MB = 1_048_576;
export const CLEANUP_ABOVE_BYTES = 500 * MB;

export interface DbStats {
  dbSizeBytes: number;
  /** Megabytes with one decimal, as shown ("12.3"). */
  dbSizeMB: string;
  totalRecords: number;
  pendingChanges: number;
  lastChecked: number | null;
}

export const useDbStatsStore = create<DbStats>()(() => ({
  dbSizeBytes: 0,
  dbSizeMB: '0',
  totalRecords: 0,
  pendingChanges: 0,
  lastChecked: null,
}));

const COUNTED_TABLES = ['transactions', 'transaction_items', 'sync_changelog', 'products', 'customers'];

const count = (value: unknown, fallback = 0): number => {
  const n = typeof value === 'bigint' ? Number(value) : typeof value === 'number' ? value : NaN;
  return Number.isFinite(n) ? n : fallback;
};

function current(): DbStats {
  const { dbSizeBytes, dbSizeMB, totalRecords, pendingChanges, lastChecked } = useDbStatsStore.getState();
  return { dbSizeBytes, dbSizeMB, totalRecords, pendingChanges, lastChecked };
}

/** Reads the statistics afresh and stores them; on any failure answers the stored ones. */
export async function refreshDbStats(): Promise<DbStats> {
  try {
    const counts = await Promise.all(COUNTED_TABLES.map((t) => LocalDb.scalar(`SELECT COUNT(*) FROM ${t}`)));
    const totalRecords = counts.reduce<number>((sum, n) => sum + count(n), 0);
    const pendingChanges = count(await LocalDb.scalar('SELECT COUNT(*) FROM sync_changelog WHERE is_synced = 0'));
    const pageCount = count(await LocalDb.scalar('PRAGMA page_count'));
    const pageSize = count(await LocalDb.scalar('PRAGMA page_size'), 4096);
    const dbSizeBytes = pageCount * pageSize;
    const stats: DbStats = {
      dbSizeBytes,
      dbSizeMB: (dbSizeBytes / MB).toFixed(1),
      totalRecords,
      pendingChanges,
      lastChecked: Date.now(),
    };
    useDbStatsStore.setState(stats);
    if (dbSizeBytes > CLEANUP_ABOVE_BYTES) await cleanupLocalData();
    return stats;
  } catch {
    return current();
  }
}
