// What the accounting dashboard works out from its reads: the range of days, the months the
// insights compare, and the labels of its charts.
import type { CashFlowSeries, DailyCash, RevenueTrend } from '../accounting_api';
import { addDays, type DateRange, formatIsoDate, parseLocalDate, todayIso } from '../finance_metrics';

export const RANGE_DAYS = [7, 14, 30, 60, 90] as const;
export type RangeDays = (typeof RANGE_DAYS)[number];

export const PALETTE = ['#1A6FE8', '#10B981', '#F59E0B', '#EF4444', '#8B5CF6', '#06B6D4', '#F97316', '#64748B'];

/** The last `days` local days, today included. */
export function rangeOf(days: number, now: Date = new Date()): DateRange {
  const end = todayIso(now);
  return { start: formatIsoDate(addDays(parseLocalDate(end), -(days - 1))), end };
}

/** The daily series summed by calendar month, months in text order: the revenue trend and the
 *  cash flow the insights read. */
export function monthlyOf(daily: DailyCash): { revenueTrend: RevenueTrend; cashFlow: CashFlowSeries } {
  const months = new Map<string, { sales: number; expenses: number }>();
  daily.labels.forEach((label, i) => {
    const key = String(label).slice(0, 7);
    const m = months.get(key) ?? { sales: 0, expenses: 0 };
    m.sales += Number(daily.sales[i]) || 0;
    m.expenses += Number(daily.expenses[i]) || 0;
    months.set(key, m);
  });
  const labels = [...months.keys()].sort();
  const of = (key: string) => months.get(key)!;
  return {
    revenueTrend: { labels, values: labels.map((l) => of(l).sales) },
    cashFlow: {
      labels,
      cash_in: labels.map((l) => of(l).sales),
      cash_out: labels.map((l) => of(l).expenses),
      net: labels.map((l) => of(l).sales - of(l).expenses),
    },
  };
}

const dayMonth = new Intl.DateTimeFormat('id-ID', { day: '2-digit', month: 'short' });

/** "05 Mar": a chart's day label. */
export function dayLabel(iso: string): string {
  return dayMonth.format(parseLocalDate(iso));
}

/** "1.5jt", "250rb", "900": a chart's axis value. */
export function axisAmount(v: number): string {
  if (Math.abs(v) >= 1_000_000) return `${(v / 1_000_000).toFixed(1)}jt`;
  if (Math.abs(v) >= 1_000) return `${(v / 1_000).toFixed(0)}rb`;
  return String(v);
}

/** How many day labels are skipped between two shown ones. */
export function labelGap(points: number): number {
  return Math.max(0, Math.floor(points / 8) - 1);
}

/** The donut's legend: the first five categories without a leading "Beban ", each with its
 *  whole-percent share of the total. */
export function expenseLegend(categories: readonly string[], amounts: readonly number[]) {
  const total = amounts.reduce((s, v) => s + (Number(v) || 0), 0);
  return categories.slice(0, 5).map((category, i) => ({
    label: category.replace(/^Beban /, ''),
    colour: PALETTE[i % PALETTE.length],
    share: total > 0 ? `${Math.round(((Number(amounts[i]) || 0) / total) * 100)}%` : '0%',
  }));
}

/** A method's share of the period's receipts, one decimal. */
export function shareText(amount: number, total: number): string {
  return `${(total > 0 ? (amount / total) * 100 : 0).toFixed(1)}%`;
}
