// Pieces the settings tabs share: the tab's card, a switch, the save button and the panel of a
// load that failed.
import type { ReactNode } from 'react';
import { RefreshCw } from 'lucide-react';
import type { LoadState } from './use_loaded_record';

export function TabCard({ title, subtitle, children }: { title: string; subtitle?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-5">
      <h2 className="text-base font-bold text-[var(--text)]">{title}</h2>
      {subtitle ? <p className="mt-0.5 text-sm text-[var(--text2)]">{subtitle}</p> : null}
      <div className="mt-4 space-y-4">{children}</div>
    </section>
  );
}

export function Switch({
  checked,
  onChange,
  label,
  hint,
  disabled = false,
}: {
  checked: boolean;
  onChange: (on: boolean) => void;
  label: string;
  hint?: string;
  disabled?: boolean;
}) {
  return (
    <label className="flex cursor-pointer items-start justify-between gap-4">
      <span>
        <span className="block text-sm font-medium text-[var(--text)]">{label}</span>
        {hint ? <span className="block text-xs text-[var(--text3)]">{hint}</span> : null}
      </span>
      <input
        type="checkbox"
        role="switch"
        aria-label={label}
        checked={checked}
        disabled={disabled}
        onChange={(e) => onChange(e.target.checked)}
        className="peer sr-only"
      />
      <span
        aria-hidden
        className={`relative mt-0.5 h-6 w-11 shrink-0 rounded-full transition-colors ${
          checked ? 'bg-[var(--accent)]' : 'bg-[var(--border-default)]'
        } ${disabled ? 'opacity-50' : ''}`}
      >
        <span
          className={`absolute top-0.5 h-5 w-5 rounded-full bg-white shadow transition-all ${checked ? 'left-[22px]' : 'left-0.5'}`}
        />
      </span>
    </label>
  );
}

export function SaveButton({
  onClick,
  disabled,
  busy,
  label = 'Simpan',
  busyLabel = '...',
}: {
  onClick: () => void;
  disabled?: boolean;
  busy?: boolean;
  label?: string;
  busyLabel?: string;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled || busy}
      className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
    >
      {busy ? busyLabel : label}
    </button>
  );
}

/** Shown instead of the form while the record is not loaded. */
export function LoadPanel({ state, onRetry }: { state: LoadState; onRetry: () => void }) {
  if (state === 'ready') return null;
  if (state === 'loading')
    return (
      <p className="text-sm text-[var(--text2)]" data-load-state="loading">
        Memuat...
      </p>
    );
  return (
    <div
      role="alert"
      data-load-state="failed"
      className="flex items-center justify-between gap-3 rounded-lg border border-red-200 bg-red-50 p-3 text-sm text-red-700 dark:border-red-900 dark:bg-red-950 dark:text-red-300"
    >
      <span>Gagal memuat pengaturan dari server. Perubahan belum bisa disimpan.</span>
      <button
        type="button"
        onClick={onRetry}
        className="inline-flex items-center gap-1 rounded-md border border-current px-2 py-1 text-xs font-semibold"
      >
        <RefreshCw size={12} /> Muat ulang
      </button>
    </div>
  );
}

export function TextField({
  label,
  value,
  onChange,
  placeholder,
  type = 'text',
  inputMode,
}: {
  label: string;
  value: string;
  onChange: (v: string) => void;
  placeholder?: string;
  type?: string;
  inputMode?: 'numeric' | 'decimal' | 'text';
}) {
  return (
    <label className="block">
      <span className="mb-1 block text-xs font-medium text-[var(--text2)]">{label}</span>
      <input
        type={type}
        value={value}
        placeholder={placeholder}
        inputMode={inputMode}
        aria-label={label}
        onChange={(e) => onChange(e.target.value)}
        className="h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm text-[var(--text)]"
      />
    </label>
  );
}

export function ChoiceButton({
  selected,
  onClick,
  children,
}: {
  selected: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      onClick={onClick}
      className={`rounded-lg border px-3 py-2 text-sm ${
        selected
          ? 'border-[var(--accent)] bg-[var(--accent-light)] font-semibold text-[var(--accent)]'
          : 'border-[var(--border-default)] text-[var(--text)]'
      }`}
    >
      {children}
    </button>
  );
}
