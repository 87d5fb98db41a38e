// The sidebar's sync button: offline, sending, receiving, waiting or in step at a glance, and a
// popover with the device, the last sync, the waiting changes, the last error and the refused
// changes, with "Sync Sekarang".
import { CircleCheck, Clock, CloudOff, RefreshCw, TriangleAlert } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useConnectivityStore } from '../../cloud/connectivity';
import { clearConflictList } from '../refused_changes';
import { syncNow } from '../sync_engine';
import { useSyncStore } from '../sync_store';
import { badgeCount, type SyncIcon, type SyncTone, syncButtonState } from './labels';
import { SyncConflictDialog } from './sync_conflict_dialog';

const TONE: Record<SyncTone, string> = {
  grey: 'bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300',
  red: 'bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300',
  blue: 'bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300',
  amber: 'bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300',
  green: 'bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300',
};

function StatusIcon({ icon }: { icon: SyncIcon }) {
  switch (icon) {
    case 'offline':
      return <CloudOff size={14} />;
    case 'alert':
      return <TriangleAlert size={14} />;
    case 'spinning':
      return <RefreshCw size={14} className="animate-spin" />;
    case 'pending':
      return <Clock size={14} />;
    default:
      return <CircleCheck size={14} />;
  }
}

const PREVIEWED_CONFLICTS = 5;

export function SyncStatusWidget() {
  const isConnected = useConnectivityStore((s) => s.isConnected);
  const status = useSyncStore((s) => s.status);
  const pending = useSyncStore((s) => s.pendingChanges);
  const lastSyncAt = useSyncStore((s) => s.lastSyncAt);
  const errorMessage = useSyncStore((s) => s.errorMessage);
  const deviceId = useSyncStore((s) => s.deviceId);
  const rejected = useSyncStore((s) => s.rejectedChanges);
  const conflicts = useSyncStore((s) => s.lastConflicts);
  const [open, setOpen] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [syncing, setSyncing] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (root.current && e.target instanceof Node && !root.current.contains(e.target)) setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open]);

  const state = syncButtonState(isConnected, status, pending);
  const tooltip = rejected > 0 ? `${rejected} perubahan ditolak server — klik untuk lihat` : state.label;

  const runSync = async () => {
    setSyncing(true);
    try {
      await syncNow();
      toast.success('Sync selesai');
    } catch {
      toast.error('Sync gagal');
    } finally {
      setSyncing(false);
    }
  };

  return (
    <div ref={root} className="relative px-3 py-2" data-testid="sync-status-widget">
      <button
        type="button"
        title={tooltip}
        aria-expanded={open}
        data-tone={state.tone}
        onClick={() => setOpen((o) => !o)}
        className={`relative flex w-full items-center justify-center gap-1.5 rounded-md px-2 py-1.5 text-xs font-medium ${TONE[state.tone]}`}
      >
        <StatusIcon icon={state.icon} />
        <span className="truncate">{state.label}</span>
        {rejected > 0 && (
          <span
            data-testid="sync-rejected-badge"
            className="absolute -right-1.5 -top-1.5 min-w-[18px] rounded-full bg-[var(--danger)] px-1 text-center text-[10px] font-bold leading-[18px] text-white"
          >
            {badgeCount(rejected)}
          </span>
        )}
      </button>

      {open && (
        <div
          role="dialog"
          aria-label="Status sinkronisasi"
          className="absolute bottom-0 left-full z-50 ml-2 w-80 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4 text-sm text-[var(--text)] shadow-xl"
        >
          <dl className="space-y-1.5">
            <div className="flex justify-between gap-3">
              <dt className="text-[var(--text2)]">Device</dt>
              <dd className="truncate font-mono text-xs">{deviceId ?? 'Belum terdaftar'}</dd>
            </div>
            <div className="flex justify-between gap-3">
              <dt className="text-[var(--text2)]">Sync terakhir</dt>
              <dd>{lastSyncAt !== null ? new Date(lastSyncAt).toLocaleString('id-ID') : 'Belum pernah'}</dd>
            </div>
            <div className="flex justify-between gap-3">
              <dt className="text-[var(--text2)]">Perubahan tertunda</dt>
              <dd data-testid="sync-pending-count">{pending}</dd>
            </div>
          </dl>

          {errorMessage && (
            <p className="mt-3 rounded-lg border border-[var(--border-danger)] bg-[var(--bg-danger)] p-2 text-xs text-[var(--fg-danger)]">
              {errorMessage}
            </p>
          )}

          {rejected > 0 && (
            <div className="mt-3 rounded-lg border border-[var(--border-danger)] bg-[var(--bg-danger)] p-2 text-xs">
              <p className="font-semibold text-[var(--fg-danger)]">{rejected} perubahan ditolak</p>
              <p className="mt-1 text-[var(--text2)]">
                Server punya versi lebih baru. Edit offline Anda dibatalkan — data di layar sudah diperbarui dengan
                versi server.
              </p>
              <ul className="mt-2 space-y-0.5 font-mono text-[11px] text-[var(--text2)]">
                {conflicts.slice(0, PREVIEWED_CONFLICTS).map((c, i) => (
                  <li key={`${c.table_name}:${c.record_id}:${i}`} className="truncate">
                    {c.table_name} · {c.record_id.slice(0, 8)} · {c.reason}
                  </li>
                ))}
              </ul>
              {conflicts.length > PREVIEWED_CONFLICTS && (
                <p className="mt-1 text-[var(--text3)]">...dan {conflicts.length - PREVIEWED_CONFLICTS} lainnya</p>
              )}
              <div className="mt-2 flex gap-2">
                <button
                  type="button"
                  onClick={() => {
                    setOpen(false);
                    setDialogOpen(true);
                  }}
                  className="rounded-md border border-[var(--border-default)] bg-[var(--surface)] px-2 py-1 hover:bg-[var(--surface2)]"
                >
                  Lihat detail
                </button>
                <button
                  type="button"
                  onClick={() => {
                    clearConflictList();
                    toast.success('Peringatan konflik dibersihkan');
                  }}
                  className="rounded-md border border-[var(--border-default)] bg-[var(--surface)] px-2 py-1 hover:bg-[var(--surface2)]"
                >
                  Bersihkan
                </button>
              </div>
            </div>
          )}

          <button
            type="button"
            disabled={syncing || !isConnected}
            onClick={() => void runSync()}
            className="mt-3 flex w-full items-center justify-center gap-1.5 rounded-md bg-[var(--accent)] px-3 py-1.5 font-medium text-white hover:bg-[var(--accent-hover)] disabled:cursor-not-allowed disabled:opacity-50"
          >
            <RefreshCw size={14} className={syncing ? 'animate-spin' : ''} />
            {syncing ? 'Menyinkronkan...' : 'Sync Sekarang'}
          </button>
        </div>
      )}

      <SyncConflictDialog open={dialogOpen} onClose={() => setDialogOpen(false)} />
    </div>
  );
}
