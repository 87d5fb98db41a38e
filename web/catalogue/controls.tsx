// Pieces the catalogue's pages and dialogs share: a product's photo, filter chips, tabs, buttons
// and form fields, and the interface kit's list controls.
import type { ReactNode } from 'react';
import { ImageIcon } from 'lucide-react';
import { imageUrl } from '../cloud/api';

export { DialogFooter, ExportButton, SearchBox } from '../ui/page_controls';

/** The photo, or a placeholder when there is none. */
export function ProductPhoto({ path, size }: { path: string | null | undefined; size: 'row' | 'form' }) {
  const box = size === 'row' ? 'h-10 w-10' : 'h-16 w-16';
  return (
    <div
      className={`flex ${box} shrink-0 items-center justify-center overflow-hidden rounded-lg bg-[var(--surface2)] text-[var(--text3)]`}
    >
      {path ? (
        <img src={imageUrl(path)} alt="" className="h-full w-full object-cover" />
      ) : (
        <ImageIcon size={size === 'row' ? 18 : 24} />
      )}
    </div>
  );
}

/** A row of filter chips; the chosen one is pressed. */
export function FilterChips<K extends string>({
  options,
  value,
  onChange,
  label,
}: {
  options: readonly (readonly [K, string])[];
  value: K;
  onChange: (key: K) => void;
  label: string;
}) {
  return (
    <div role="group" aria-label={label} className="flex flex-wrap gap-1.5">
      {options.map(([key, text]) => (
        <button
          key={key}
          type="button"
          aria-pressed={value === key}
          onClick={() => onChange(key)}
          className={`rounded-full border px-3 py-1 text-xs font-medium ${
            value === key
              ? 'border-[var(--accent)] bg-[var(--accent)] text-white'
              : 'border-[var(--border-default)] text-[var(--text2)] hover:bg-[var(--surface2)]'
          }`}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

/** Tabs over one view: the chosen tab is selected. */
export function ViewTabs<K extends string>({
  options,
  value,
  onChange,
}: {
  options: readonly (readonly [K, string])[];
  value: K;
  onChange: (key: K) => void;
}) {
  return (
    <div role="tablist" className="flex gap-1 rounded-xl bg-[var(--surface2)] p-1">
      {options.map(([key, text]) => (
        <button
          key={key}
          type="button"
          role="tab"
          aria-selected={value === key}
          onClick={() => onChange(key)}
          className={`rounded-lg px-3 py-1.5 text-sm font-medium ${value === key ? 'bg-[var(--surface)] shadow' : 'text-[var(--text2)]'}`}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

export const actionButton =
  'inline-flex items-center gap-1.5 rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm font-medium disabled:opacity-50';
export const primaryButton =
  'inline-flex items-center gap-1.5 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white disabled:opacity-50';
export const dangerButton =
  'inline-flex items-center gap-1.5 rounded-lg border border-[var(--danger)] px-3 py-2 text-sm font-medium text-[var(--danger)] disabled:opacity-50';
export const fieldClass =
  'h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm disabled:opacity-60';
/** A filter's select beside other filters: as wide as its own width class says. */
export const filterSelect = 'h-10 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm';

/** A labelled form field. */
export function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block space-y-1 text-sm">
      <span className="font-medium text-[var(--text2)]">{label}</span>
      {children}
    </label>
  );
}

export const listTable = 'w-full text-sm [&_td]:px-4 [&_td]:py-2.5 [&_th]:px-4 [&_th]:py-2.5';
export const listHead =
  'bg-[var(--surface2)] text-left text-xs font-semibold uppercase tracking-wide text-[var(--text2)]';

/** A document list: "Memuat…" while it loads, its empty state, else its table. */
export function DocumentListBody({
  loading,
  empty,
  emptyState,
  children,
}: {
  loading: boolean;
  empty: boolean;
  emptyState: ReactNode;
  children: ReactNode;
}) {
  if (loading) return <p className="py-10 text-center text-sm text-[var(--text2)]">Memuat…</p>;
  if (empty) return <>{emptyState}</>;
  return (
    <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
      <table className={listTable}>{children}</table>
    </div>
  );
}
