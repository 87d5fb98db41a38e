// Pieces the supply-chain pages share: the dark outcome notice at the bottom, the paging line,
// the search box, the icon buttons of a row, and how a failed write reads.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { CircleCheck, Search, TriangleAlert } from 'lucide-react';
import { errorText } from '../cloud/api_errors';
import { formatNumber } from '../ui/money_format';

/** "Rp " and the amount in the Indonesian number form. */
export function rupiah(amount: unknown): string {
  const n = Number(amount ?? 0);
  return `Rp ${formatNumber(Number.isFinite(n) ? n : 0)}`;
}

/** "Error: " and the server's `error`, else the request's own message. */
export function failureText(e: unknown): string {
  return `Error: ${errorText(e, e instanceof Error ? e.message : String(e))}`;
}

/** A text's look in a notice or status line: a warning for errors, a check mark otherwise. */
export function OutcomeIcon({ text }: { text: string }) {
  return text.startsWith('Error') ? (
    <TriangleAlert size={16} className="shrink-0 text-amber-400" data-icon="warning" />
  ) : (
    <CircleCheck size={16} className="shrink-0 text-emerald-400" data-icon="check" />
  );
}

/** The page's outcome notice: `show` puts a text up for `ms`, a newer one replaces it. */
export function useOutcomeNotice(ms: number): { notice: ReactNode; show: (text: string) => void } {
  const [text, setText] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const show = useCallback(
    (next: string) => {
      clearTimeout(timer.current);
      setText(next);
      timer.current = setTimeout(() => setText(null), ms);
    },
    [ms],
  );
  const notice = text && (
    <div
      role="status"
      data-testid="outcome-notice"
      className="fixed bottom-6 left-1/2 z-[1100] flex -translate-x-1/2 items-center gap-2 rounded-xl bg-neutral-900 px-4 py-3 text-sm text-white shadow-lg"
    >
      <OutcomeIcon text={text} />
      <span>{text}</span>
    </div>
  );
  return { notice, show };
}

const pagerButton = 'rounded-lg border border-[var(--border-default)] px-3 py-1 text-sm disabled:opacity-40';

/** "Prev", the page's place as `label` writes it, "Next"; only when there is more than one page. */
export function Pager({
  page,
  pages,
  onPage,
  label = (p, n) => `Halaman ${p} dari ${n}`,
}: {
  page: number;
  pages: number;
  onPage(page: number): void;
  label?: (page: number, pages: number) => string;
}) {
  if (pages <= 1) return null;
  return (
    <div className="flex items-center justify-end gap-2 px-4 py-3 text-sm text-[var(--text2)]">
      <button type="button" className={pagerButton} disabled={page <= 1} onClick={() => onPage(page - 1)}>
        Prev
      </button>
      <span>{label(page, pages)}</span>
      <button type="button" className={pagerButton} disabled={page >= pages} onClick={() => onPage(page + 1)}>
        Next
      </button>
    </div>
  );
}

export function SearchField({
  value,
  placeholder,
  onChange,
}: {
  value: string;
  placeholder: string;
  onChange(value: string): void;
}) {
  return (
    <label className="relative flex min-w-56 flex-1 items-center">
      <Search size={16} className="pointer-events-none absolute left-3 text-[var(--text3)]" />
      <input
        type="search"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(e) => onChange(e.target.value)}
        className="h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] pl-9 pr-3 text-sm"
      />
    </label>
  );
}

/** A filter's choice: its first option is "all" (the empty value). */
export function FilterSelect({
  label,
  value,
  onChange,
  all,
  options,
}: {
  label: string;
  value: string;
  onChange(value: string): void;
  all: string;
  options: Readonly<Record<string, string>>;
}) {
  return (
    <select
      aria-label={label}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      className="h-10 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm"
    >
      <option value="">{all}</option>
      {Object.entries(options).map(([id, text]) => (
        <option key={id} value={id}>
          {text}
        </option>
      ))}
    </select>
  );
}

export function IconButton({
  title,
  onClick,
  children,
  tone = 'plain',
}: {
  title: string;
  onClick(): void;
  children: ReactNode;
  tone?: 'plain' | 'danger';
}) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={(e) => {
        e.stopPropagation();
        onClick();
      }}
      className={`rounded-lg p-1.5 hover:bg-[var(--surface2)] ${tone === 'danger' ? 'text-red-600' : 'text-[var(--text2)]'}`}
    >
      {children}
    </button>
  );
}

export const primaryButton =
  'inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white disabled:opacity-50';
export const secondaryButton =
  'inline-flex items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm disabled:opacity-50';
export const fieldClass =
  'w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm';

/** Paged list state: the page's rows, the total and the number of pages at `perPage`. */
export interface PagedRows<T> {
  rows: T[];
  total: number;
}

export function pagesOf(total: number, perPage: number): number {
  return Math.max(1, Math.ceil(total / perPage));
}
