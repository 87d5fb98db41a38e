import { describe, expect, it } from 'vitest';
import { setApiBaseUrl } from '../cloud/base_url';
import { accountingExportUrl, listOf, marginOf, pagedOf, seriesOf } from './accounting_api';

describe('how the accounting answers are read', () => {
  it.each([
    [[{ id: 'a' }, { id: 'b' }, { id: 'c' }], { total: 3, page: 1, per_page: 3, total_pages: 1, rows: 3 }],
    [
      { data: [{ id: 'a' }], total: 41, page: 3, per_page: 20, total_pages: 3 },
      { total: 41, page: 3, per_page: 20, total_pages: 3, rows: 1 },
    ],
    [{ error: 'x' }, { total: 0, page: 1, per_page: 0, total_pages: 1, rows: 0 }],
  ])('a paged answer %j', (body, expected) => {
    const { data, ...rest } = pagedOf(body);
    expect({ ...rest, rows: data.length }).toEqual(expected);
  });

  it.each([
    [[1, 2], 2],
    [{ data: [1] }, 1],
    [{ data: 'no' }, 0],
    [null, 0],
    ['text', 0],
  ])('a list answer %j', (body, length) => {
    expect(listOf(body)).toHaveLength(length);
  });

  it.each([
    [0.42, 0.42],
    [{ margin: 0.3 }, 0.3],
    [{ margin: '0.3' }, 0],
    [null, 0],
    [Number.NaN, 0],
  ])('a gross margin %j', (body, margin) => {
    expect(marginOf(body)).toBe(margin);
  });

  it('fills missing series with empty lists', () => {
    expect(seriesOf({ labels: ['2025-03-01'], sales: 'x' }, ['labels', 'sales', 'net'] as const)).toEqual({
      labels: ['2025-03-01'],
      sales: [],
      net: [],
    });
    expect(seriesOf(undefined, ['methods'] as const)).toEqual({ methods: [] });
  });
});

describe('the workbook address', () => {
  it('encodes the query and takes only the four reports', () => {
    setApiBaseUrl('http://localhost:9/api/v1');
    expect(accountingExportUrl('balance-sheet', { as_of_date: '2025-03-31' })).toBe(
      'http://localhost:9/api/v1/accounting/export/balance-sheet?as_of_date=2025-03-31',
    );
    expect(accountingExportUrl('income-statement', { start_date: '2025-03-01&x=1', end_date: 'a b' })).toBe(
      'http://localhost:9/api/v1/accounting/export/income-statement?start_date=2025-03-01%26x%3D1&end_date=a+b',
    );
    expect(accountingExportUrl('cash-flow', {})).toBe('http://localhost:9/api/v1/accounting/export/cash-flow');
    for (const report of ['../auth/me', 'income-statement?x=1', 'journals'])
      expect(() => accountingExportUrl(report, {})).toThrow('Laporan tidak dikenal');
  });
});
