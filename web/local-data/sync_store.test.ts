import { beforeEach, describe, expect, it } from 'vitest';
import { type SyncConflict, useSyncStore } from './sync_store';

const conflict = (n: number): SyncConflict => ({
  table_name: 'transactions',
  record_id: `t${n}`,
  reason: 'outlet',
  resolution: 'rejected',
  server_hlc: null,
  rejectedAt: n,
});

describe('SyncStore', () => {
  beforeEach(() => {
    useSyncStore.setState({
      status: 'idle',
      pendingChanges: 0,
      lastConflicts: [],
      rejectedChanges: 0,
      errorMessage: null,
      lastSyncAt: null,
    });
  });

  it('keeps the newest 20 conflicts and counts every one until dismissed or cleared', () => {
    const s = () => useSyncStore.getState();
    s().addConflicts([conflict(1)]);
    s().addConflicts(Array.from({ length: 20 }, (_, i) => conflict(i + 2)));
    expect(s().lastConflicts.length).toBe(20);
    expect(s().rejectedChanges).toBe(21);
    expect(s().lastConflicts[0].record_id).toBe('t2');
    expect(s().lastConflicts.map((c) => c.record_id)).not.toContain('t1');

    s().dismissConflict(0);
    expect([s().lastConflicts.length, s().rejectedChanges]).toEqual([19, 20]);
    for (const outside of [-1, 19, 1.5]) s().dismissConflict(outside);
    expect([s().lastConflicts.length, s().rejectedChanges]).toEqual([19, 20]);

    s().clearConflicts();
    expect([s().lastConflicts.length, s().rejectedChanges]).toEqual([0, 0]);
    s().addConflicts([conflict(1)]);
    useSyncStore.setState({ rejectedChanges: 0 });
    s().dismissConflict(0);
    expect(s().rejectedChanges).toBe(0);
  });

  it.each([
    ['setPending 3', () => useSyncStore.getState().setPending(3), { status: 'pending', pendingChanges: 3 }],
    ['setPending 0', () => useSyncStore.getState().setPending(0), { status: 'synced', pendingChanges: 0 }],
    [
      'setError text',
      () => useSyncStore.getState().setError('Push failed'),
      { status: 'error', errorMessage: 'Push failed' },
    ],
    ['setError empty', () => useSyncStore.getState().setError(''), { status: 'idle', errorMessage: '' }],
  ] as const)('%s', (_name, action, expected) => {
    action();
    expect(useSyncStore.getState()).toMatchObject(expected);
  });

  it('records the time of a completed sync and clears the error', () => {
    useSyncStore.getState().setError('x');
    useSyncStore.getState().setSynced();
    const s = useSyncStore.getState();
    expect([s.status, s.errorMessage, typeof s.lastSyncAt]).toEqual(['synced', null, 'number']);
    useSyncStore.getState().bumpCatalog();
    expect(useSyncStore.getState().catalogVersion).toBe(1);
  });
});
