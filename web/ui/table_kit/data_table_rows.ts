// The client-side filtering and sorting behind DataTable, kept pure so it can be tested alone.
import type { SortDir } from './table';

export type SearchKey<T> = string | ((item: T) => unknown);
export type SortValue = string | number;

function field(item: unknown, key: string): unknown {
  return item !== null && typeof item === 'object' ? (item as Record<string, unknown>)[key] : undefined;
}

function searchText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') return String(value);
  return '';
}

export function filterItems<T>(items: readonly T[], query: string, keys: readonly SearchKey<T>[]): T[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...items];
  return items.filter((item) =>
    keys.some((key) => {
      const value = typeof key === 'function' ? key(item) : field(item, key);
      return searchText(value).toLowerCase().includes(q);
    }),
  );
}

export function sortValueOf(item: unknown, key: string): SortValue {
  const value = field(item, key);
  if (typeof value === 'boolean') return value ? 1 : 0;
  if (typeof value === 'number') return value;
  if (value === null || value === undefined) return '';
  return String(value);
}

const collator = new Intl.Collator('id-ID', { numeric: true });

export function compareSortValues(a: SortValue, b: SortValue): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  return collator.compare(String(a), String(b));
}

export function sortItems<T>(items: readonly T[], valueOf: (item: T) => SortValue, dir: SortDir): T[] {
  const sign = dir === 'asc' ? 1 : -1;
  // Array.prototype.sort is stable, so equal values keep their given order.
  return [...items].sort((x, y) => sign * compareSortValues(valueOf(x), valueOf(y)));
}
