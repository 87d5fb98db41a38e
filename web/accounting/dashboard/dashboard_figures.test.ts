import { describe, expect, it } from 'vitest';
import { addDays, buildFinanceInsights, formatIsoDate, parseLocalDate } from '../finance_metrics';
import { axisAmount, dayLabel, expenseLegend, labelGap, monthlyOf, rangeOf, shareText } from './dashboard_figures';

process.env.TZ = 'Asia/Jakarta';

describe('the dashboard figures', () => {
  it.each([
    // days, now (UTC), range in Jakarta's days
    [30, '2025-03-10T05:00:00Z', { start: '2025-02-09', end: '2025-03-10' }],
    [7, '2025-03-01T18:30:00Z', { start: '2025-02-24', end: '2025-03-02' }], // 01.30 on the 2nd
    [90, '2024-03-31T05:00:00Z', { start: '2024-01-02', end: '2024-03-31' }],
  ])('the last %d days at %s', (days, now, range) => {
    expect(rangeOf(days, new Date(now))).toEqual(range);
  });

  it('compares the partial current month with the part of the last one inside the range', () => {
    // 9-28 February (20 days), then 1-10 March.
    const first = parseLocalDate('2025-02-09');
    const labels = Array.from({ length: 30 }, (_, i) => formatIsoDate(addDays(first, i)));
    const daily = {
      labels,
      sales: labels.map((l) => (l.startsWith('2025-02') ? 100 : 150)),
      expenses: labels.map(() => 40),
      net: [],
    };
    const { revenueTrend, cashFlow } = monthlyOf(daily);
    expect(revenueTrend).toEqual({ labels: ['2025-02', '2025-03'], values: [2000, 1500] });
    expect(cashFlow).toEqual({
      labels: ['2025-02', '2025-03'],
      cash_in: [2000, 1500],
      cash_out: [800, 400],
      net: [1200, 1100],
    });
    // A part month reads as a fall.
    expect(buildFinanceInsights({ revenueTrend, cashFlow }).map((i) => i.id)).toEqual(['rev_down']);
  });

  it('sums months in text order whatever the order of the days', () => {
    const { revenueTrend } = monthlyOf({
      labels: ['2025-01-31', '2024-12-31', '2025-01-01'],
      sales: [1, 2, 3],
      expenses: [0, 0, 0],
      net: [],
    });
    expect(revenueTrend).toEqual({ labels: ['2024-12', '2025-01'], values: [2, 4] });
  });

  it.each([
    [1_500_000, '1.5jt'],
    [-2_000_000, '-2.0jt'],
    [250_000, '250rb'],
    [999, '999'],
    [0, '0'],
  ])('the axis writes %d as %s', (v, label) => {
    expect(axisAmount(v)).toBe(label);
  });

  it.each([
    [7, 0],
    [14, 0],
    [30, 2],
    [90, 10],
  ])('%d points skip %d labels between two', (points, gap) => {
    expect(labelGap(points)).toBe(gap);
  });

  it('labels days and shares as the panels show them', () => {
    expect(dayLabel('2025-03-05')).toBe('05 Mar');
    expect(
      expenseLegend(
        ['HPP', 'Beban Gaji', 'Beban Sewa', 'Beban Listrik, Air & Internet', 'Beban Pemasaran', 'Beban Lain'],
        [500, 300, 100, 50, 25, 25],
      ).map((l) => `${l.label} ${l.share}`),
    ).toEqual(['HPP 50%', 'Gaji 30%', 'Sewa 10%', 'Listrik, Air & Internet 5%', 'Pemasaran 3%']);
    expect(shareText(1, 3)).toBe('33.3%');
    expect(shareText(0, 0)).toBe('0.0%');
  });
});
