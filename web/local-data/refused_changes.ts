// Outbox rows the server refused. They are neither sent again on their own nor dropped: they
// stay in the outbox (is_synced 2) and in the conflict list, even after a reload, until the
// user sends them again or gives them up there. A refused sale never vanishes unseen.
import { LocalDb } from './local_db';
import { MAX_LISTED_CONFLICTS, type SyncConflict, useSyncStore } from './sync_store';

export const OUTBOX_REFUSED = 2;

const marks = (ids: number[]) => ids.map(() => '?').join(', ');

export async function countRefused(): Promise<number> {
  return Number((await LocalDb.scalar(`SELECT COUNT(*) FROM sync_changelog WHERE is_synced = ${OUTBOX_REFUSED}`)) ?? 0);
}

export async function markRefused(ids: number[]): Promise<void> {
  if (ids.length === 0) return;
  await LocalDb.execute(`UPDATE sync_changelog SET is_synced = ${OUTBOX_REFUSED} WHERE id IN (${marks(ids)})`, ids);
}

/** Lists refused rows that the conflict list does not show yet (after a reload), newest first. */
export async function listRefusedChanges(): Promise<void> {
  const listed = new Set(useSyncStore.getState().lastConflicts.flatMap((c) => c.outboxIds ?? []));
  const rows = await LocalDb.query(
    `SELECT id, table_name, record_id, created_at FROM sync_changelog WHERE is_synced = ${OUTBOX_REFUSED} ORDER BY id DESC`,
  );
  const missing = rows.filter((r) => !listed.has(Number(r.id)));
  if (missing.length === 0) return;
  const entries: SyncConflict[] = missing.slice(0, MAX_LISTED_CONFLICTS).map((r) => ({
    table_name: String(r.table_name),
    record_id: String(r.record_id),
    reason: 'Ditolak server sebelumnya — kirim ulang untuk mencoba lagi',
    resolution: 'rejected',
    rejectedAt: Date.parse(`${String(r.created_at).replace(' ', 'T')}Z`),
    outboxIds: [Number(r.id)],
  }));
  // The count covers every refused row, also those beyond the list's length.
  useSyncStore.getState().addConflicts(entries);
  const extra = missing.length - entries.length;
  if (extra > 0) useSyncStore.setState((s) => ({ rejectedChanges: s.rejectedChanges + extra }));
}

/** Queues every refused row again, in its first order; the next push sends them. */
export async function resendRefused(): Promise<number> {
  const queued = await LocalDb.execute(`UPDATE sync_changelog SET is_synced = 0 WHERE is_synced = ${OUTBOX_REFUSED}`);
  useSyncStore.getState().dropRefused(queued);
  return queued;
}

/** The user gives up refused rows they were shown: they count as dealt with. A row whose
 *  update fails stays refused and is listed again at the next start. */
function giveUp(ids: number[]): void {
  if (ids.length === 0) return;
  void LocalDb.execute(
    `UPDATE sync_changelog SET is_synced = 1 WHERE is_synced = ${OUTBOX_REFUSED} AND id IN (${marks(ids)})`,
    ids,
  ).catch(() => undefined);
}

/** Empties the conflict list, giving up the refused rows it showed. */
export function clearConflictList(): void {
  const shown = useSyncStore.getState().lastConflicts.flatMap((c) => c.outboxIds ?? []);
  useSyncStore.getState().clearConflicts();
  giveUp(shown);
}

/** Removes one entry; a refused one gives up its rows. */
export function dismissListedConflict(index: number): void {
  const entry = useSyncStore.getState().lastConflicts.at(index);
  useSyncStore.getState().dismissConflict(index);
  if (entry && Number.isInteger(index) && index >= 0) giveUp(entry.outboxIds ?? []);
}
