// What the sync engine publishes for the status widget, the settings page and the cashier screen.
import { create } from 'zustand';

export type SyncStatus = 'idle' | 'pending' | 'synced' | 'error' | 'offline' | 'pushing' | 'pulling';

export interface SyncConflict {
  table_name: string;
  record_id: string;
  reason: string;
  resolution: string;
  server_hlc?: bigint | null;
  /** Local time of the push answer, in milliseconds. */
  rejectedAt: number;
  /** The refused outbox rows the entry stands for; they wait in the outbox to be sent again. */
  outboxIds?: number[];
}

export const MAX_LISTED_CONFLICTS = 20;

export interface SyncStore {
  status: SyncStatus;
  pendingChanges: number;
  lastSyncAt: number | null;
  errorMessage: string | null;
  deviceId: string | null;
  rejectedChanges: number;
  /** Newest first. */
  lastConflicts: SyncConflict[];
  catalogVersion: number;
  setStatus(status: SyncStatus): void;
  setPending(n: number): void;
  setError(text: string | null): void;
  setDeviceId(id: string | null): void;
  setSynced(): void;
  bumpCatalog(): void;
  addConflicts(list: SyncConflict[]): void;
  clearConflicts(): void;
  dismissConflict(index: number): void;
  /** The refused entries leave the list once their `count` rows are queued again. */
  dropRefused(count: number): void;
}

export const useSyncStore = create<SyncStore>()((set) => ({
  status: 'idle',
  pendingChanges: 0,
  lastSyncAt: null,
  errorMessage: null,
  deviceId: null,
  rejectedChanges: 0,
  lastConflicts: [],
  catalogVersion: 0,
  setStatus: (status) => set({ status }),
  setPending: (n) => set({ pendingChanges: n, status: n > 0 ? 'pending' : 'synced' }),
  setError: (text) => set({ errorMessage: text, status: text ? 'error' : 'idle' }),
  setDeviceId: (id) => set({ deviceId: id }),
  setSynced: () => set({ status: 'synced', lastSyncAt: Date.now(), errorMessage: null }),
  bumpCatalog: () => set((s) => ({ catalogVersion: s.catalogVersion + 1 })),
  addConflicts: (list) =>
    set((s) => ({
      lastConflicts: [...list, ...s.lastConflicts].slice(0, MAX_LISTED_CONFLICTS),
      rejectedChanges: s.rejectedChanges + list.length,
    })),
  clearConflicts: () => set({ lastConflicts: [], rejectedChanges: 0 }),
  dismissConflict: (index) =>
    set((s) => {
      if (!Number.isInteger(index) || index < 0 || index >= s.lastConflicts.length) return s;
      return {
        lastConflicts: s.lastConflicts.filter((_, i) => i !== index),
        rejectedChanges: Math.max(0, s.rejectedChanges - 1),
      };
    }),
  dropRefused: (count) =>
    set((s) => {
      const kept = s.lastConflicts.filter((c) => !c.outboxIds?.length);
      return { lastConflicts: kept, rejectedChanges: Math.max(kept.length, s.rejectedChanges - count) };
    }),
}));
