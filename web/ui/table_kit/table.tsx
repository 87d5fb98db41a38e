import type { HTMLAttributes, ReactNode, TdHTMLAttributes, ThHTMLAttributes } from 'react';
import { joinClassNames } from './join_class_names';

export type TableDensity = 'compact' | 'default' | 'relaxed';
export type SortDir = 'asc' | 'desc';

const CELL_PADDING: Record<TableDensity, string> = {
  compact: '[&_td]:px-3 [&_td]:py-1.5 [&_th]:px-3 [&_th]:py-1.5',
  default: '[&_td]:px-4 [&_td]:py-2.5 [&_th]:px-4 [&_th]:py-2.5',
  relaxed: '[&_td]:px-5 [&_td]:py-4 [&_th]:px-5 [&_th]:py-3',
};

export function Table({
  density = 'default',
  stickyHeader = false,
  hoverable = true,
  className,
  children,
  ...rest
}: HTMLAttributes<HTMLTableElement> & { density?: TableDensity; stickyHeader?: boolean; hoverable?: boolean }) {
  return (
    <table
      {...rest}
      className={joinClassNames(
        'w-full border-collapse text-sm text-[var(--text)]',
        CELL_PADDING[density],
        stickyHeader && '[&_thead_th]:sticky [&_thead_th]:top-0 [&_thead_th]:z-10',
        hoverable && '[&_tbody_tr:hover]:bg-[var(--surface2)]',
        className,
      )}
    >
      {children}
    </table>
  );
}

export function TableHead({ className, ...rest }: HTMLAttributes<HTMLTableSectionElement>) {
  return <thead {...rest} className={joinClassNames('bg-[var(--surface2)] text-[var(--text2)]', className)} />;
}

export function TableBody({ className, ...rest }: HTMLAttributes<HTMLTableSectionElement>) {
  return <tbody {...rest} className={joinClassNames('divide-y divide-[var(--border)]', className)} />;
}

export function TableRow({
  onClick,
  selected = false,
  className,
  ...rest
}: HTMLAttributes<HTMLTableRowElement> & { selected?: boolean }) {
  return (
    <tr
      {...rest}
      onClick={onClick}
      aria-selected={selected || undefined}
      className={joinClassNames(onClick && 'cursor-pointer', selected && 'bg-[var(--accent-light)]', className)}
    />
  );
}

export function TableHeaderCell({
  sortable = false,
  sortDir,
  onSort,
  className,
  children,
  ...rest
}: ThHTMLAttributes<HTMLTableCellElement> & {
  sortable?: boolean;
  sortDir?: SortDir;
  onSort?: () => void;
  children?: ReactNode;
}) {
  const ariaSort = sortable && sortDir ? (sortDir === 'asc' ? 'ascending' : 'descending') : undefined;
  return (
    <th
      {...rest}
      scope="col"
      aria-sort={ariaSort}
      className={joinClassNames('text-left text-xs font-semibold uppercase tracking-wide', className)}
    >
      {sortable ? (
        <button type="button" onClick={onSort} className="inline-flex items-center gap-1 hover:text-[var(--text)]">
          {children}
          {sortDir && <span aria-hidden="true">{sortDir === 'asc' ? '▲' : '▼'}</span>}
        </button>
      ) : (
        children
      )}
    </th>
  );
}

export function TableCell({
  numeric = false,
  className,
  ...rest
}: TdHTMLAttributes<HTMLTableCellElement> & { numeric?: boolean }) {
  return <td {...rest} className={joinClassNames(numeric && 'text-right tabular-nums', className)} />;
}
