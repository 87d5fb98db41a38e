export type SyncAgeTone = 'grey' | 'green' | 'amber' | 'red';

/** The badge's words and colour for a last sync at `lastSyncAt` (ms since the epoch, or none). */
export function lastSyncLabel(
  lastSyncAt: number | null,
  isConnected: boolean,
  now: number,
): { label: string; tone: SyncAgeTone } {
  const offline = isConnected ? '' : ' (offline)';
  if (lastSyncAt === null) return { label: 'Belum pernah sync' + offline, tone: isConnected ? 'grey' : 'red' };
  const seconds = Math.max(0, Math.floor((now - lastSyncAt) / 1000));
  const minutes = Math.floor(seconds / 60);
  const hours = Math.floor(minutes / 60);
  let label: string;
  if (seconds < 60) label = 'Baru saja';
  else if (minutes < 60) label = `${minutes} menit lalu`;
  else if (hours < 24) label = `${hours} jam lalu`;
  else label = `${Math.floor(hours / 24)} hari lalu`;
  const tone: SyncAgeTone = !isConnected || minutes >= 30 ? 'red' : minutes >= 5 ? 'amber' : 'green';
  return { label: label + offline, tone };
}

export function toEpochMs(value: number | string | Date | null | undefined): number | null {
  if (value === null || value === undefined || value === '') return null;
  const ms = value instanceof Date ? value.getTime() : typeof value === 'number' ? value : new Date(value).getTime();
  return Number.isFinite(ms) ? ms : null;
}
