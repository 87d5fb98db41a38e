// Pieces the customer pages share: a search that settles before it is asked, the "Hal" pager
// and the placeholder rows.
import { useEffect, useRef, useState } from 'react';

export { SearchBox } from '../ui/page_controls';

export const inputClass =
  'h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm';

/** The typed text, trimmed, once `ms` have passed since the last keystroke; `onSettle` runs
 *  with each new settled text (a page goes back to its first page there). */
export function useSettledText(text: string, ms: number, onSettle?: () => void): string {
  const [settled, setSettled] = useState(text.trim());
  const current = useRef(settled);
  const settle = useRef(onSettle);
  settle.current = onSettle;
  useEffect(() => {
    const t = setTimeout(() => {
      const next = text.trim();
      if (next === current.current) return;
      current.current = next;
      settle.current?.();
      setSettled(next);
    }, ms);
    return () => clearTimeout(t);
  }, [text, ms]);
  return settled;
}

const pagerButton = 'rounded-lg border border-[var(--border-default)] px-3 py-1 text-sm disabled:opacity-40';

export function PrevNextPager({
  page,
  totalPages,
  onPage,
}: {
  page: number;
  totalPages: number;
  onPage: (p: number) => void;
}) {
  if (totalPages <= 1) return null;
  return (
    <div className="flex items-center justify-end gap-2 text-sm text-[var(--text2)]">
      <span>
        Hal {page}/{totalPages}
      </span>
      <button type="button" className={pagerButton} disabled={page <= 1} onClick={() => onPage(page - 1)}>
        Prev
      </button>
      <button type="button" className={pagerButton} disabled={page >= totalPages} onClick={() => onPage(page + 1)}>
        Next
      </button>
    </div>
  );
}

export function PlaceholderRows({ rows, columns }: { rows: number; columns: number }) {
  return (
    <>
      {Array.from({ length: rows }, (_, i) => (
        <tr key={i} data-testid="placeholder-row">
          {Array.from({ length: columns }, (_, j) => (
            <td key={j} className="px-4 py-3">
              <div className="h-4 animate-pulse rounded bg-[var(--surface2)]" />
            </td>
          ))}
        </tr>
      ))}
    </>
  );
}
