import { useEffect, useState } from 'react';
import { Cloud, CloudOff } from 'lucide-react';
import { useConnectivityStore } from '../cloud/connectivity';
import { lastSyncLabel, toEpochMs, type SyncAgeTone } from './last_sync_label';

const TONE: Record<SyncAgeTone, string> = {
  grey: 'bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300',
  green: 'bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300',
  amber: 'bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300',
  red: 'bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300',
};

const stampFormat = new Intl.DateTimeFormat('id-ID', { dateStyle: 'medium', timeStyle: 'short' });

/**
 * How long ago the last sync ran. The caller hands in the sync store's `lastSyncAt`; the
 * connection state comes from the connectivity store.
 */
export function LastSyncBadge({
  lastSyncAt,
  refreshIntervalMs = 30_000,
  compact = false,
}: {
  lastSyncAt: number | string | Date | null | undefined;
  refreshIntervalMs?: number;
  compact?: boolean;
}) {
  const isConnected = useConnectivityStore((s) => s.isConnected);
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), refreshIntervalMs);
    return () => clearInterval(t);
  }, [refreshIntervalMs]);

  const at = toEpochMs(lastSyncAt);
  const { label, tone } = lastSyncLabel(at, isConnected, now);
  const tooltip = at === null ? 'Belum pernah sinkron' : `Sync terakhir: ${stampFormat.format(new Date(at))}`;

  if (compact) {
    return (
      <span
        title={label}
        aria-label={label}
        data-tone={tone}
        className={`inline-flex h-[22px] w-[22px] items-center justify-center rounded-full ${TONE[tone]}`}
      >
        {isConnected ? <Cloud size={12} /> : <CloudOff size={12} />}
      </span>
    );
  }
  return (
    <span
      title={tooltip}
      data-tone={tone}
      className={`inline-flex items-center gap-1 rounded-full px-2 py-0.5 text-xs font-medium ${TONE[tone]}`}
    >
      {isConnected ? <Cloud size={12} /> : <CloudOff size={12} />}
      {label}
    </span>
  );
}
