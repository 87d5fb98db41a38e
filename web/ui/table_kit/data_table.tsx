import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Search, SearchX } from 'lucide-react';
import { formatNumber } from '../money_format';
import { filterItems, sortItems, sortValueOf, type SearchKey, type SortValue } from './data_table_rows';
import { joinClassNames } from './join_class_names';
import { Table, TableBody, TableCell, TableHead, TableHeaderCell, TableRow, type SortDir } from './table';
import { TableEmptyState } from './table_empty_state';
import { TablePagination } from './table_pagination';

export interface DataTableColumn<T> {
  key: string;
  header: ReactNode;
  render?: (item: T) => ReactNode;
  sortable?: boolean;
  sortValue?: (item: T) => SortValue;
  align?: 'left' | 'right' | 'center';
  class?: string;
}

export interface DataTableProps<T> {
  items: readonly T[];
  columns: DataTableColumn<T>[];
  searchKeys?: SearchKey<T>[];
  pageSize?: number;
  pageSizeOptions?: number[];
  getRowKey: (item: T, index: number) => string;
  initialSort?: { key: string; dir: SortDir };
  searchPlaceholder?: string;
  emptyText?: string;
  actions?: ReactNode;
  dense?: boolean;
  onRowClick?: (item: T) => void;
}

const SEARCH_DELAY_MS = 250;
const ALIGN = { left: 'text-left', right: 'text-right', center: 'text-center' } as const;

function useDebounced(value: string, ms: number): string {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const t = setTimeout(() => setSettled(value), ms);
    return () => clearTimeout(t);
  }, [value, ms]);
  return settled;
}

export function DataTable<T>({
  items,
  columns,
  searchKeys,
  pageSize = 10,
  pageSizeOptions = [10, 25, 50],
  getRowKey,
  initialSort,
  searchPlaceholder = 'Cari…',
  emptyText = 'Tidak ada data',
  actions,
  dense = false,
  onRowClick,
}: DataTableProps<T>) {
  const [input, setInput] = useState('');
  const query = useDebounced(input, SEARCH_DELAY_MS);
  const [sort, setSort] = useState(initialSort ?? null);
  const [perPage, setPerPage] = useState(pageSize);
  const [page, setPage] = useState(1);
  const [slide, setSlide] = useState<'left' | 'right' | null>(null);
  const previousPage = useRef(1);

  const filtered = useMemo(
    () => filterItems(items, query, searchKeys ?? columns.map((c) => c.key)),
    [items, query, searchKeys, columns],
  );
  const sorted = useMemo(() => {
    if (!sort) return filtered;
    const column = columns.find((c) => c.key === sort.key);
    const valueOf = column?.sortValue ?? ((item: T) => sortValueOf(item, sort.key));
    return sortItems(filtered, valueOf, sort.dir);
  }, [filtered, sort, columns]);

  // Search, sort and page-size changes start again at the first page.
  useEffect(() => setPage(1), [query, sort, perPage]);

  const totalPages = Math.max(1, Math.ceil(sorted.length / perPage));
  const current = Math.min(page, totalPages);
  const first = (current - 1) * perPage;
  const visible = sorted.slice(first, first + perPage);

  const goTo = (next: number) => {
    setSlide(next > previousPage.current ? 'right' : 'left');
    previousPage.current = next;
    setPage(next);
  };

  const toggleSort = (key: string) =>
    setSort((s) => (s && s.key === key ? { key, dir: s.dir === 'asc' ? 'desc' : 'asc' } : { key, dir: 'asc' }));

  const trimmed = query.trim();
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <label className="relative flex min-w-56 flex-1 items-center">
          <Search size={16} className="pointer-events-none absolute left-3 text-[var(--text3)]" />
          <input
            type="search"
            value={input}
            placeholder={searchPlaceholder}
            aria-label={searchPlaceholder}
            onChange={(e) => setInput(e.target.value)}
            className="h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] pl-9 pr-3 text-sm text-[var(--text)]"
          />
        </label>
        {actions}
      </div>
      <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
        <Table density={dense ? 'compact' : 'default'}>
          <TableHead>
            <tr>
              {columns.map((c) => (
                <TableHeaderCell
                  key={c.key}
                  sortable={c.sortable}
                  sortDir={sort?.key === c.key ? sort.dir : undefined}
                  onSort={() => toggleSort(c.key)}
                  className={joinClassNames(ALIGN[c.align ?? 'left'], c.class)}
                >
                  {c.header}
                </TableHeaderCell>
              ))}
            </tr>
          </TableHead>
          <TableBody key={current} style={slide ? { animation: `quilby-slide-${slide} 250ms ease-out` } : undefined}>
            {visible.map((item, i) => (
              <TableRow key={getRowKey(item, first + i)} onClick={onRowClick ? () => onRowClick(item) : undefined}>
                {columns.map((c) => (
                  <TableCell key={c.key} className={joinClassNames(ALIGN[c.align ?? 'left'], c.class)}>
                    {c.render ? c.render(item) : String((item as Record<string, unknown>)[c.key] ?? '')}
                  </TableCell>
                ))}
              </TableRow>
            ))}
          </TableBody>
        </Table>
        {visible.length === 0 &&
          (trimmed ? (
            <TableEmptyState
              icon={<SearchX size={36} />}
              title="Tidak ada hasil"
              description={`Tidak ditemukan data untuk "${trimmed}". Coba kata kunci lain.`}
            />
          ) : (
            <TableEmptyState title={emptyText} />
          ))}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-2 text-sm text-[var(--text2)]">
        <span>
          {sorted.length === 0
            ? 'Menampilkan 0 dari 0'
            : `Menampilkan ${formatNumber(first + 1)}–${formatNumber(first + visible.length)} dari ${formatNumber(sorted.length)}`}
        </span>
        <TablePagination
          page={current}
          totalPages={totalPages}
          onPageChange={goTo}
          perPage={perPage}
          onPerPageChange={setPerPage}
          perPageOptions={pageSizeOptions}
          compact
        />
      </div>
    </div>
  );
}
