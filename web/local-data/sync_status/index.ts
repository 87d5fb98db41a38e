export { SyncStatusWidget } from './sync_status_widget';
export { SyncConflictDialog } from './sync_conflict_dialog';
export { SYNC_TABLE_LABELS } from './labels';
