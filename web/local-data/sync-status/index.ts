export { SyncStatusWidget } from './SyncStatusWidget';
export { SyncConflictDialog } from './SyncConflictDialog';
export { SYNC_TABLE_LABELS } from './labels';
