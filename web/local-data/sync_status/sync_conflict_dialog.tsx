// The changes the server refused during pushes, with its reasons; the user acknowledges them
// one by one or all at once, and can reload the server's data.
import { Check, TriangleAlert, X } from 'lucide-react';
import { useState } from 'react';
import { createPortal } from 'react-dom';
import toast from 'react-hot-toast';
import { clearConflictList, dismissListedConflict, resendRefused } from '../refused_changes';
import { syncNow } from '../sync_engine';
import { useSyncStore } from '../sync_store';
import { conflictTime, resolutionLabel, tableLabel } from './labels';

export function SyncConflictDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const conflicts = useSyncStore((s) => s.lastConflicts);
  const rejected = useSyncStore((s) => s.rejectedChanges);
  const [reloading, setReloading] = useState(false);
  const [resending, setResending] = useState(false);

  if (!open) return null;
  const refused = conflicts.some((c) => (c.outboxIds?.length ?? 0) > 0);

  const reload = async () => {
    setReloading(true);
    try {
      await syncNow();
      toast.success('Data dimuat ulang dari server');
    } catch {
      toast.error('Gagal muat ulang');
    } finally {
      setReloading(false);
    }
  };

  const resend = async () => {
    setResending(true);
    try {
      await resendRefused();
      await syncNow();
      toast.success('Perubahan yang ditolak dikirim ulang');
    } catch {
      toast.error('Gagal kirim ulang');
    } finally {
      setResending(false);
    }
  };

  const clearAll = () => {
    clearConflictList();
    toast.success('Semua konflik dibersihkan');
    onClose();
  };

  return createPortal(
    <div
      className="fixed inset-0 z-[1000] flex items-center justify-center bg-black/50 p-4"
      data-testid="sync-conflict-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="sync-conflict-title"
        className="flex max-h-[85vh] w-full max-w-xl flex-col rounded-xl bg-[var(--surface)] text-[var(--text)] shadow-xl"
      >
        <div className="flex items-start gap-3 border-b border-[var(--border)] px-5 py-4">
          <TriangleAlert size={20} className="mt-0.5 shrink-0 text-[var(--danger)]" />
          <div className="min-w-0 flex-1">
            <h2 id="sync-conflict-title" className="text-base font-semibold">
              Konflik Sinkronisasi
            </h2>
            <p className="text-xs text-[var(--text2)]">
              {rejected} perubahan ditolak server karena LWW (Last-Writer-Wins)
            </p>
          </div>
          <button
            type="button"
            aria-label="Tutup"
            onClick={onClose}
            className="rounded p-1 text-[var(--text3)] hover:bg-[var(--surface2)]"
          >
            <X size={16} />
          </button>
        </div>
        <p className="mx-5 mt-4 rounded-lg border border-[var(--border-warning)] bg-[var(--bg-warning)] p-3 text-xs text-[var(--fg-warning)]">
          Server mempertahankan versi terbaru berdasarkan jam logical (HLC). Edit offline Anda sudah dibatalkan — data
          di layar sekarang adalah versi server. Bila Anda masih ingin mengubah, edit ulang record sekarang setelah
          verifikasi.
        </p>
        <div className="min-h-0 flex-1 overflow-y-auto px-5 py-3">
          {conflicts.length === 0 ? (
            <p className="py-6 text-center text-sm text-[var(--text3)]">Tidak ada konflik tersisa</p>
          ) : (
            <ul className="space-y-2">
              {conflicts.map((c, i) => (
                <li
                  key={`${c.table_name}:${c.record_id}:${c.rejectedAt}:${i}`}
                  data-testid="sync-conflict-item"
                  className="flex items-start gap-3 rounded-lg border border-[var(--border)] p-3"
                >
                  <div className="min-w-0 flex-1 text-sm">
                    <p className="font-medium">
                      {tableLabel(c.table_name)}{' '}
                      <span className="font-mono text-xs text-[var(--text3)]">{c.record_id.slice(0, 8)}</span>
                    </p>
                    <p className="text-xs text-[var(--text2)]">{c.reason || 'Tidak ada alasan dari server'}</p>
                    <p className="text-xs text-[var(--text3)]">
                      {resolutionLabel(c.resolution)}
                      {c.resolution ? ' · ' : ''}
                      {conflictTime(c.rejectedAt)}
                    </p>
                  </div>
                  <button
                    type="button"
                    title="Tandai sudah dipahami"
                    aria-label="Tandai sudah dipahami"
                    onClick={() => dismissListedConflict(i)}
                    className="shrink-0 rounded-md border border-[var(--border-default)] p-1.5 text-[var(--text2)] hover:bg-[var(--surface2)]"
                  >
                    <Check size={14} />
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
        <div className="flex flex-wrap justify-end gap-2 border-t border-[var(--border)] px-5 py-3">
          <button
            type="button"
            disabled={reloading}
            onClick={() => void reload()}
            className="rounded-md border border-[var(--border-default)] px-3 py-1.5 text-sm hover:bg-[var(--surface2)] disabled:opacity-50"
          >
            {reloading ? 'Memuat...' : 'Muat Ulang Data'}
          </button>
          {refused && (
            <button
              type="button"
              disabled={resending}
              onClick={() => void resend()}
              className="rounded-md border border-[var(--border-default)] px-3 py-1.5 text-sm hover:bg-[var(--surface2)] disabled:opacity-50"
            >
              {resending ? 'Mengirim...' : 'Kirim Ulang yang Ditolak'}
            </button>
          )}
          {conflicts.length > 0 && (
            <button
              type="button"
              onClick={clearAll}
              className="rounded-md border border-[var(--border-danger)] px-3 py-1.5 text-sm text-[var(--fg-danger)] hover:bg-[var(--bg-danger)]"
            >
              Bersihkan Semua
            </button>
          )}
          <button
            type="button"
            onClick={onClose}
            className="rounded-md bg-[var(--accent)] px-3 py-1.5 text-sm font-medium text-white hover:bg-[var(--accent-hover)]"
          >
            Tutup
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
