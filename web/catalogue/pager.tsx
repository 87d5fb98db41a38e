// The catalogue lists' paging: shown only when there is more than one page.
const button = 'rounded-lg border border-[var(--border-default)] px-3 py-1 text-sm disabled:opacity-40';

export function Pager({ page, totalPages, onPage }: { page: number; totalPages: number; onPage: (p: number) => void }) {
  if (totalPages <= 1) return null;
  return (
    <div className="flex items-center justify-end gap-2 text-sm text-[var(--text2)]">
      <button type="button" className={button} disabled={page <= 1} onClick={() => onPage(page - 1)}>
        Prev
      </button>
      <span>
        Hal {page}/{totalPages}
      </span>
      <button type="button" className={button} disabled={page >= totalPages} onClick={() => onPage(page + 1)}>
        Next
      </button>
    </div>
  );
}
