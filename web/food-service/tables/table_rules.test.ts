import { describe, expect, it } from 'vitest';
import {
  canAddItems,
  canStartOrder,
  formatOccupied,
  MERGED_MARK,
  mergeBadge,
  reservationsByTable,
  reservedCount,
} from './table_rules';
import type { DiningTable } from './tables_api';

const table = (over: Partial<DiningTable>): DiningTable => ({
  id: 'x',
  table_number: 'x',
  status: 'available',
  ...over,
});

describe('the table card', () => {
  it.each([
    [null, '—'],
    [0, '—'],
    [-5, '—'],
    [45, '45m'],
    [60, '1j 0m'],
    [125, '2j 5m'],
  ])('shows %s occupied minutes as %s', (minutes, shown) => {
    expect(formatOccupied(minutes)).toBe(shown);
  });

  it('names the main table on a merged-in one and the others on the main one', () => {
    const a = table({ id: 'a', table_number: 'A1', merged_with: ['b', 'c'] });
    const b = table({ id: 'b', table_number: 'B2', merged_with: ['a'], notes: MERGED_MARK });
    const c = table({ id: 'c', table_number: 'C3', merged_with: ['a', 'gone'], notes: 'dekat jendela' });
    const all = [a, b, c];
    expect(mergeBadge(a, all)).toBe('GABUNG + B2 + C3');
    expect(mergeBadge(b, all)).toBe('GABUNG → A1 (utama)');
    expect(mergeBadge(c, all)).toBe('GABUNG + A1 + ?');
    expect(mergeBadge(table({ merged_with: [] }), all)).toBeNull();
  });

  it.each([
    ['available', null, true, false],
    ['reserved', null, true, false],
    ['occupied', null, true, false],
    ['occupied', 'txn', false, true],
    ['cleaning', null, false, false],
  ])('a %s table with order %s: start %s, add %s', (status, txn, start, add) => {
    const t = table({ status, current_transaction_id: txn });
    expect([canStartOrder(t), canAddItems(t)]).toEqual([start, add]);
  });

  it('counts reserved tables and the reservations that name a table under "Dipesan"', () => {
    const byTable = reservationsByTable([
      { table_id: 'a', reservation_time: '19:00' },
      { table_id: 'a', reservation_time: '12:00' },
      { table_id: 'b' },
      { table_id: null },
      {},
    ]);
    expect([...byTable.keys()]).toEqual(['a', 'b']);
    expect(reservedCount({ total: 5, available: 2, occupied: 1, reserved: 2, cleaning: 0 }, byTable)).toBe(5);
  });
});
