import { describe, expect, it } from 'vitest';
import { amountOf, changeAgainst, presentCount, rowsOf, trendOf } from './dashboard_data';
import { dashboardDays, greeting, trendIndex, trendLabels } from './dashboard_days';

// The days follow WIB whatever the computer says.
process.env.TZ = 'America/New_York';

describe('dashboard days in Western Indonesian time', () => {
  it.each([
    ['2026-03-10T23:30:00Z', '2026-03-11', '2026-03-10', '2026-03-05', 6],
    ['2026-03-10T16:59:59Z', '2026-03-10', '2026-03-09', '2026-03-04', 23],
    ['2026-03-10T17:00:00Z', '2026-03-11', '2026-03-10', '2026-03-05', 0],
    ['2026-03-01T00:00:00Z', '2026-03-01', '2026-02-28', '2026-02-23', 7],
  ])('at %s', (now, today, yesterday, weekStart, hour) => {
    expect(dashboardDays(Date.parse(now))).toEqual({ today, yesterday, weekStart, hour });
  });

  it.each([
    [0, 'Selamat pagi'],
    [10, 'Selamat pagi'],
    [11, 'Selamat siang'],
    [14, 'Selamat siang'],
    [15, 'Selamat sore'],
    [17, 'Selamat sore'],
    [18, 'Selamat malam'],
    [23, 'Selamat malam'],
  ])('hour %i greets %s', (hour, text) => expect(greeting(hour)).toBe(text));

  it.each([
    ['2026-03-04T16:59:00Z', 0], // 23:59 WIB six days before 10 March
    ['2026-03-03T16:59:00Z', null], // seven days before
    ['2026-03-04T17:00:00Z', 1],
    ['2026-03-10T16:59:00Z', 6],
    ['2026-03-10T17:00:00Z', null], // already tomorrow
    ['bukan waktu', null],
    [null, null],
  ])('a sale at %s falls on trend day %s', (time, index) => expect(trendIndex(time, '2026-03-04')).toBe(index));

  it('labels the seven days with their short weekday', () => {
    expect(trendLabels('2026-03-04')).toEqual(['Rab', 'Kam', 'Jum', 'Sab', 'Min', 'Sen', 'Sel']);
  });
});

describe('dashboard sums', () => {
  it('reads the list from data, items or the answer itself', () => {
    expect(rowsOf({ data: [{ a: 1 }] })).toEqual([{ a: 1 }]);
    expect(rowsOf({ items: [{ a: 2 }] })).toEqual([{ a: 2 }]);
    expect(rowsOf([{ a: 3 }, 'x'])).toEqual([{ a: 3 }]);
    expect(rowsOf(null)).toEqual([]);
  });

  it.each([
    [{ total_amount: 5, total: 7 }, 5],
    [{ total: 7, amount: 9 }, 7],
    [{ amount: 9 }, 9],
    [{ total: '7' }, 0],
    [{}, 0],
  ])('the amount of %o is %i', (row, amount) => expect(amountOf(row)).toBe(amount));

  it('adds each sale to the WIB day it was completed, else opened', () => {
    const rows = [
      { completed_at: '2026-03-04T16:59:00Z', created_at: '2026-03-01T00:00:00Z', total: 10 },
      { created_at: '2026-03-10T01:00:00Z', total: 20 },
      { completed_at: 'kapan-kapan', total: 40 },
      { completed_at: '2026-03-03T16:59:00Z', total: 80 },
    ];
    expect(trendOf(rows, '2026-03-04')).toEqual([10, 0, 0, 0, 0, 0, 20]);
  });

  it('counts each present or late person once; a row without a status is present', () => {
    const rows = [
      { user_id: 'a', status: 'present' },
      { user_id: 'a', status: 'late' },
      { employee_id: 'b' },
      { user_id: 'c', status: 'absent' },
      { user_id: 'd', status: 'late' },
    ];
    expect(presentCount(rows)).toBe(3);
  });

  it.each([
    [150, 100, 50],
    [50, 100, -50],
    [100, 0, null],
    [100, null, null],
    [null, 100, null],
  ])('today %o against yesterday %o is %o', (today, yesterday, change) =>
    expect(changeAgainst(today, yesterday)).toBe(change),
  );
});
