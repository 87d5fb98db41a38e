// What the rest of the program may use of the local store. The store itself (LocalDb) is not
// here: only the start-up, this folder and the cashier touch it, each importing it directly.
export type { Row, SqlParam, Statement } from './local_db';
export { LocalReads } from './local_reads';
export { EPOCH, HybridLogicalClock, extractLogical, extractPhysical, getClock, initClock, toDate } from './hlc';
export { initDeviceClock, highestStoredClock } from './device_clock';
export { parseExact, stringifyExact, toClockValue } from './exact_json';
export {
  UnsentChangesError,
  getLastSeededOrg,
  needsSeeding,
  registerDevice,
  reseed,
  runSeeding,
  setLastSeededOrg,
  wipeForOrgChange,
} from './data_seeder';
export { useSeedingStore } from './seeding_store';
export { useSyncStore, type SyncConflict, type SyncStatus } from './sync_store';
export {
  pullChanges,
  purgeSyncedChangelog,
  pushChanges,
  onStockPulled,
  schedulePush,
  startSyncLoop,
  stopSyncLoop,
  syncNow,
} from './sync_engine';
export { applyRemoteChange } from './apply_remote_change';
export { refreshDbStats, useDbStatsStore, type DbStats } from './db_stats';
export { SEED_TABLES, SYNCED_TABLES } from './tables';
