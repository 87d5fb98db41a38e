import { Copy, DatabaseZap, LogOut, RefreshCw, TriangleAlert } from 'lucide-react';

export interface SeedingView {
  isSeeding: boolean;
  /** Label of the table being downloaded. */
  currentLabel?: string;
  step: number;
  total: number;
  error: string | null;
  clearError: () => void;
  /** Offered with the error when leaving the session is the way out of it. */
  signOut?: () => void;
}

export function seedingPercent(step: number, total: number): number {
  return total > 0 ? Math.round((step / total) * 100) : 0;
}

/**
 * The full-window cover while the offline data is prepared, or while a start-up error is shown.
 * The caller hands in the seeding store's state.
 */
export function SeedingOverlay({ state }: { state: SeedingView }) {
  if (!state.isSeeding && !state.error) return null;
  const percent = seedingPercent(state.step, state.total);
  return (
    <div className="fixed inset-0 z-[2000] flex items-center justify-center bg-slate-950/70 p-6 backdrop-blur-sm">
      <div
        role={state.error ? 'alertdialog' : 'status'}
        className="w-full max-w-md rounded-2xl bg-[var(--surface)] p-6 text-[var(--text)] shadow-2xl"
      >
        {state.error ? (
          <>
            <div className="flex items-center gap-3">
              <TriangleAlert className="text-[var(--danger)]" />
              <h2 className="text-lg font-semibold">Gagal Menyiapkan Data</h2>
            </div>
            <pre className="mt-3 max-h-48 overflow-auto whitespace-pre-wrap rounded-lg bg-[var(--surface2)] p-3 text-xs">
              {state.error}
            </pre>
            <div className="mt-4 flex justify-end gap-2">
              <button
                type="button"
                onClick={() => {
                  navigator.clipboard?.writeText(state.error ?? '').catch(() => undefined);
                }}
                className="inline-flex items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm font-medium"
              >
                <Copy size={14} />
                Salin Error
              </button>
              {state.signOut && (
                <button
                  type="button"
                  onClick={state.signOut}
                  className="inline-flex items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm font-medium"
                >
                  <LogOut size={14} />
                  Keluar
                </button>
              )}
              <button
                type="button"
                onClick={() => {
                  state.clearError();
                  window.location.reload();
                }}
                className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
              >
                <RefreshCw size={14} />
                Coba Lagi
              </button>
            </div>
          </>
        ) : (
          <>
            <div className="flex items-center gap-3">
              <DatabaseZap className="text-[var(--accent)]" />
              <h2 className="text-lg font-semibold">Menyiapkan Data Offline</h2>
            </div>
            <p className="mt-3 text-sm text-[var(--text2)]">
              {state.currentLabel ?? ''} ({state.step}/{state.total})
            </p>
            <div className="mt-2 h-2 overflow-hidden rounded-full bg-[var(--surface2)]">
              <div className="h-full rounded-full bg-[var(--accent)] transition-all" style={{ width: `${percent}%` }} />
            </div>
            <div className="mt-2 flex justify-between text-xs text-[var(--text3)]">
              <span>Mengunduh data...</span>
              <span>{percent}%</span>
            </div>
          </>
        )}
      </div>
    </div>
  );
}
