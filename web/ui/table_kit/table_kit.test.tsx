import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DataTable, type DataTableColumn } from './data_table';
import { compareSortValues, filterItems, sortItems, sortValueOf } from './data_table_rows';
import { pageList } from './page_list';

afterEach(cleanup);

describe('pageList', () => {
  it.each([
    [1, 7, [1, 2, 3, 4, 5, 6, 7]],
    [2, 10, [1, 2, 3, 4, 5, '…', 10]],
    [3, 10, [1, 2, 3, 4, 5, '…', 10]],
    [5, 10, [1, '…', 4, 5, 6, '…', 10]],
    [8, 10, [1, '…', 6, 7, 8, 9, 10]],
    [10, 10, [1, '…', 6, 7, 8, 9, 10]],
  ])('page %d of %d', (page, total, list) => expect(pageList(page, total)).toEqual(list));
});

describe('DataTable rows', () => {
  const items = [
    { name: 'Kopi Susu', sku: 'K-10', price: 18000, active: true },
    { name: 'kopi hitam', sku: 'K-9', price: 15000, active: false },
    { name: 'Teh Manis', sku: 'T-1', price: 8000, active: true },
  ];

  it('searches the trimmed lower-cased query in texts, numbers and booleans', () => {
    expect(filterItems(items, '  KOPI ', ['name']).map((i) => i.sku)).toEqual(['K-10', 'K-9']);
    expect(filterItems(items, '8000', ['price']).map((i) => i.sku)).toEqual(['K-10', 'T-1']);
    expect(filterItems(items, 'false', ['active']).map((i) => i.sku)).toEqual(['K-9']);
    expect(filterItems(items, 'x', [(i) => ({ nested: i.name })])).toEqual([]);
  });

  it('sorts numbers as numbers and texts by locale with digit runs in order', () => {
    expect(sortItems(items, (i) => i.price, 'asc').map((i) => i.price)).toEqual([8000, 15000, 18000]);
    expect(sortItems(items, (i) => i.sku, 'asc').map((i) => i.sku)).toEqual(['K-9', 'K-10', 'T-1']);
    expect(sortItems(items, (i) => sortValueOf(i, 'active'), 'desc').map((i) => i.active)).toEqual([true, true, false]);
    expect(compareSortValues('', 'a')).toBeLessThan(0);
  });

  it('a search that finds nothing says so, and clearing it returns to page 1', () => {
    vi.useFakeTimers();
    try {
      const rows = Array.from({ length: 25 }, (_, i) => ({ id: `p${i + 1}`, name: `Produk ${i + 1}` }));
      const columns: DataTableColumn<(typeof rows)[number]>[] = [{ key: 'name', header: 'Nama', sortable: true }];
      render(<DataTable items={rows} columns={columns} getRowKey={(r) => r.id} />);
      expect(screen.getByText('Menampilkan 1–10 dari 25')).toBeTruthy();
      fireEvent.click(screen.getByLabelText('Halaman berikutnya'));
      expect(screen.getByText('Menampilkan 11–20 dari 25')).toBeTruthy();

      const search = screen.getByLabelText('Cari…');
      fireEvent.change(search, { target: { value: 'zzz' } });
      act(() => vi.advanceTimersByTime(250));
      expect(screen.getByText('Tidak ada hasil')).toBeTruthy();
      expect(screen.getByText('Tidak ditemukan data untuk "zzz". Coba kata kunci lain.')).toBeTruthy();
      expect(screen.getByText('Menampilkan 0 dari 0')).toBeTruthy();

      fireEvent.change(search, { target: { value: '' } });
      act(() => vi.advanceTimersByTime(250));
      expect(screen.getByText('Menampilkan 1–10 dari 25')).toBeTruthy();

      fireEvent.click(screen.getByRole('button', { name: 'Nama' }));
      fireEvent.click(screen.getByRole('button', { name: /Nama/ }));
      expect(screen.getAllByRole('row')[1].textContent).toBe('Produk 25');
      expect(screen.getByRole('columnheader').getAttribute('aria-sort')).toBe('descending');
    } finally {
      vi.useRealTimers();
    }
  });
});
