import { ChevronLeft, ChevronRight } from 'lucide-react';
import { formatNumber } from '../money_format';
import { joinClassNames } from './join_class_names';
import { pageList } from './page_list';

export interface TablePaginationProps {
  page: number;
  totalPages: number;
  onPageChange: (page: number) => void;
  perPage?: number;
  onPerPageChange?: (perPage: number) => void;
  perPageOptions?: number[];
  totalItems?: number;
  compact?: boolean;
}

const navButton =
  'inline-flex h-8 min-w-8 items-center justify-center rounded-md border border-[var(--border-default)] px-2 text-sm disabled:opacity-40';

export function TablePagination({
  page,
  totalPages,
  onPageChange,
  perPage,
  onPerPageChange,
  perPageOptions = [10, 25, 50, 100],
  totalItems,
  compact = false,
}: TablePaginationProps) {
  if (totalPages <= 1 && !onPerPageChange) return null;
  const last = Math.max(1, totalPages);
  return (
    <nav
      className="flex flex-wrap items-center justify-between gap-3 px-1 py-2 text-sm text-[var(--text2)]"
      aria-label="Paginasi"
    >
      <div className="flex items-center gap-2">
        {onPerPageChange && (
          <>
            <span>Tampilkan</span>
            <select
              aria-label="per halaman"
              value={perPage}
              onChange={(e) => onPerPageChange(Number(e.target.value))}
              className="h-8 rounded-md border border-[var(--border-default)] bg-[var(--surface)] px-2"
            >
              {perPageOptions.map((n) => (
                <option key={n} value={n}>
                  {n}
                </option>
              ))}
            </select>
            <span>per halaman</span>
          </>
        )}
        {!compact && totalItems !== undefined && <span>· {formatNumber(totalItems)} total</span>}
      </div>
      <div className="flex items-center gap-1">
        <button
          type="button"
          className={navButton}
          aria-label="Halaman sebelumnya"
          disabled={page <= 1}
          onClick={() => onPageChange(page - 1)}
        >
          <ChevronLeft size={16} />
        </button>
        {compact ? (
          <span className="px-2">
            Halaman {page} dari {last}
          </span>
        ) : (
          pageList(page, last).map((item, i) =>
            item === '…' ? (
              <span key={`gap-${i}`} className="px-1">
                …
              </span>
            ) : (
              <button
                key={item}
                type="button"
                aria-current={item === page ? 'page' : undefined}
                className={joinClassNames(
                  navButton,
                  item === page && 'border-[var(--accent)] bg-[var(--accent)] text-white',
                )}
                onClick={() => onPageChange(item)}
              >
                {item}
              </button>
            ),
          )
        )}
        <button
          type="button"
          className={navButton}
          aria-label="Halaman berikutnya"
          disabled={page >= last}
          onClick={() => onPageChange(page + 1)}
        >
          <ChevronRight size={16} />
        </button>
      </div>
    </nav>
  );
}
