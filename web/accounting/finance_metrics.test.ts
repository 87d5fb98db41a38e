import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  addMonths,
  balanceRatios,
  buildFinanceInsights,
  classifyRatio,
  comparisonDate,
  comparisonRange,
  formatIsoDate,
  formatShortRupiah,
  healthScore,
  incomeMargins,
  type InsightInput,
  monthStartIso,
  parseLocalDate,
  pctChange,
  todayIso,
} from './finance_metrics';

process.env.TZ = 'Asia/Jakarta';

afterEach(() => vi.useRealTimers());

describe('calendar days', () => {
  it.each([
    // mode, range, comparison
    ['prev_period', '2025-03-01', '2025-03-31', { start: '2025-01-29', end: '2025-02-28' }],
    ['prev_period', '2025-03-10', '2025-03-10', { start: '2025-03-09', end: '2025-03-09' }],
    ['prev_month', '2025-03-01', '2025-03-31', { start: '2025-02-01', end: '2025-03-03' }],
    ['prev_month', '2024-03-01', '2024-03-31', { start: '2024-02-01', end: '2024-03-02' }],
    ['prev_quarter', '2025-05-31', '2025-05-31', { start: '2025-03-03', end: '2025-03-03' }],
    ['prev_year', '2024-02-29', '2024-02-29', { start: '2023-03-01', end: '2023-03-01' }],
    ['none', '2025-03-01', '2025-03-31', null],
    ['yesterday', '2025-03-01', '2025-03-31', null],
  ])('comparisonRange %s of %s..%s', (mode, start, end, expected) => {
    expect(comparisonRange({ start, end }, mode)).toEqual(expected);
  });

  it.each([
    ['prev_period', '2025-03-31', '2025-03-03'],
    ['prev_month', '2025-01-15', '2024-12-15'],
    ['prev_quarter', '2025-06-30', '2025-03-30'],
    ['prev_year', '2025-06-30', '2024-06-30'],
    ['none', '2025-06-30', null],
    ['weekly', '2025-06-30', null],
  ])('comparisonDate %s of %s', (mode, date, expected) => {
    expect(comparisonDate(date, mode)).toBe(expected);
  });

  it('reads days at local noon and writes them back from local fields', () => {
    const day = parseLocalDate('2025-01-05');
    expect(day.getHours()).toBe(12);
    expect(day.toISOString()).toBe('2025-01-05T05:00:00.000Z');
    expect(formatIsoDate(parseLocalDate('2025-07'))).toBe('2025-07-01');
    expect(formatIsoDate(addMonths(parseLocalDate('2025-01-31'), 1))).toBe('2025-03-03');
  });

  it('takes today and the month start from the local date, which leads UTC before 07.00', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2025-02-28T18:30:00.000Z')); // 01.30 on 1 March in Jakarta
    expect(todayIso()).toBe('2025-03-01');
    expect(monthStartIso()).toBe('2025-03-01');
  });
});

describe('figures', () => {
  it.each([
    [5, 0, null],
    [-50, -100, 0.5],
    [150, 100, 0.5],
    [50, 100, -0.5],
  ])('pctChange(%d, %d)', (current, base, expected) => {
    expect(pctChange(current, base)).toBe(expected);
  });

  it.each([
    [1_500_000, 'Rp 1.5 jt'],
    [999, 'Rp 999'],
    [-2_000_000, 'Rp -2000000'],
    [2_345_000_000, 'Rp 2.3 M'],
    [12_500, 'Rp 13 rb'],
    [1000, 'Rp 1 rb'],
  ])('formatShortRupiah(%d)', (v, text) => {
    expect(formatShortRupiah(v)).toBe(text);
  });

  it.each([
    // summary, gross margin, score, breakdown, label
    [{ cash_balance: 1000 }, 0, 60, { liquidity: 100, profitability: 0, solvency: 100 }, 'Perlu Perhatian'],
    [{}, undefined, 25, { liquidity: 0, profitability: 0, solvency: 100 }, 'Kritis'],
    [{ accounts_payable: 500 }, 0, 0, { liquidity: 0, profitability: 0, solvency: 0 }, 'Kritis'],
    [
      { cash_balance: 4000, accounts_payable: 1000, accounts_receivable: 1000, net_revenue: 1000, net_income: 200 },
      0.6,
      83,
      { liquidity: 100, profitability: 70, solvency: 80 },
      'Sehat',
    ],
  ])('healthScore of %j with margin %s', (summary, margin, score, breakdown, label) => {
    const h = healthScore(summary, margin);
    expect({ score: h.score, breakdown: h.breakdown, label: h.label }).toEqual({ score, breakdown, label });
  });

  it('reads the balance sheet by code prefix', () => {
    const sheet = {
      assets: [
        { account_code: '1101', amount: 300 },
        { account_code: '1300', amount: 200 },
        { account_code: '1400', amount: 100 },
        { account_code: '1500', amount: 1000 },
      ],
      liabilities: [
        { account_code: '2100', amount: 150 },
        { account_code: '2500', amount: 500 },
      ],
      total_liabilities: 650,
      total_equity: 0,
    };
    expect(balanceRatios(sheet)).toEqual({
      currentRatio: 4,
      quickRatio: 500 / 150,
      debtToEquity: null,
      workingCapital: 450,
    });
    expect(balanceRatios({}).currentRatio).toBeNull();
    expect(incomeMargins({ total_revenue: 0, gross_profit: 5 })).toEqual({ gross: 0, operating: 0, net: 0 });
    expect(incomeMargins({ total_revenue: 200, gross_profit: 100, net_income: -20 }).net).toBe(-0.1);
  });

  it.each([
    [2.5, { goodMin: 2, warnMin: 1 }, 'good'],
    [1, { goodMin: 2, warnMin: 1 }, 'warn'],
    [0.5, { goodMin: 2, warnMin: 1 }, 'bad'],
    [null, { goodMin: 2, warnMin: 1 }, 'warn'],
    [Infinity, { goodMin: 2, warnMin: 1 }, 'warn'],
    [0.8, { goodMin: 1, warnMin: 2, higherIsBetter: false }, 'good'],
    [3, { goodMin: 1, warnMin: 2, higherIsBetter: false }, 'bad'],
  ])('classifyRatio(%s, %j)', (value, thresholds, cls) => {
    expect(classifyRatio(value, thresholds)).toBe(cls);
  });
});

describe('buildFinanceInsights', () => {
  const ids = (input: InsightInput, now?: number) => buildFinanceInsights(input, now).map((i) => i.id);

  it.each([
    ['revenue up', { revenueTrend: { labels: [], values: [100, 115] } }, ['rev_up']],
    ['revenue flat', { revenueTrend: { labels: [], values: [100, 114] } }, []],
    ['revenue down', { revenueTrend: { labels: [], values: [100, 85] } }, ['rev_down']],
    ['revenue from nothing', { revenueTrend: { labels: [], values: [0, 500] } }, []],
    ['low margin', { grossMargin: 0.25 }, ['margin_low']],
    ['thin liquidity', { dashboard: { cash_balance: 50, accounts_payable: 100 } }, ['liq_low']],
    ['some liquidity', { dashboard: { cash_balance: 120, tax_liability: 100 } }, ['liq_warn']],
    // Nothing owed: no coverage insight, whatever the cash.
    ['nothing owed, cash negative', { dashboard: { cash_balance: -500 } }, []],
    ['nothing owed, profit', { dashboard: { net_income: 10 } }, ['all_good']],
    [
      'receivables piling up',
      { dashboard: { accounts_receivable: 5000, cash_balance: 1 }, revenueTrend: { labels: [], values: [1000, 1100] } },
      ['ar_high'],
    ],
    ['tax owed', { dashboard: { tax_liability: 6_000_000, cash_balance: 20_000_000 } }, ['tax_high']],
    ['three bad months', { cashFlow: { labels: [], cash_in: [], cash_out: [], net: [5, -1, -2, -3] } }, ['cf_neg']],
    [
      'a good month among the last three',
      { cashFlow: { labels: [], cash_in: [], cash_out: [], net: [-1, 5, -2, -3] } },
      [],
    ],
    ['two bad months of two', { cashFlow: { labels: [], cash_in: [], cash_out: [], net: [-1, -2] } }, ['cf_neg']],
    ['one bad month', { cashFlow: { labels: [], cash_in: [], cash_out: [], net: [-1] } }, []],
    [
      'one expense dominates',
      { expenseBreakdown: { categories: ['Beban Gaji', 'Beban Sewa'], amounts: [60, 40] } },
      ['exp_concentration'],
    ],
    ['six drafts', { draftJournalsCount: 6 }, ['drafts']],
    ['five drafts', { draftJournalsCount: 5 }, []],
    [
      'an unreconciled draft',
      {
        reconciliations: [
          { id: 'r1', status: 'draft', difference: 0 },
          { id: 'r2', status: 'draft', difference: -5 },
        ],
      },
      ['rec_r2'],
    ],
  ] as [string, InsightInput, string[]][])('%s', (_name, input, expected) => {
    expect(ids(input)).toEqual(expected);
  });

  it('writes amounts in the short form and the top expense in quotes', () => {
    const [insight] = buildFinanceInsights({
      expenseBreakdown: { categories: ['Beban Gaji', 'HPP'], amounts: [2_000_000, 500_000] },
    });
    expect(insight.title).toBe('Beban "Beban Gaji" dominan');
    expect(insight.description).toBe(
      'Menyerap 80% dari total beban. Evaluasi efisiensi atau cari supplier alternatif.',
    );
    const [down] = buildFinanceInsights({ revenueTrend: { labels: [], values: [2_000_000, 1_500_000] } });
    expect(down.title).toBe('Pendapatan turun 25.0% bulan ini');
    expect(down.description.startsWith('Dari Rp 2.0 jt → Rp 1.5 jt.')).toBe(true);
    expect(down.action).toEqual({ label: 'Lihat Penjualan', screen: 'orders' });
  });

  it('names every fiscal period left open more than a week, counting days from its midnight UTC', () => {
    const now = Date.parse('2025-03-10T06:00:00Z');
    const insights = buildFinanceInsights(
      {
        fiscalPeriods: [
          { id: 'jan', name: 'Januari 2025', status: 'open', end_date: '2025-01-31' },
          { id: 'feb', name: 'Februari 2025', status: 'open', end_date: '2025-03-04' },
          { id: 'dec', name: 'Desember 2024', status: 'closed', end_date: '2024-12-31' },
        ],
      },
      now,
    );
    expect(insights.map((i) => i.id)).toEqual(['fp_open_jan']);
    expect(insights[0].description).toBe('Berakhir 38 hari yang lalu. Tutup periode untuk mengunci jurnal.');
    // Seven days and six hours: more than a week.
    expect(
      ids({ fiscalPeriods: [{ id: 'x', name: 'x', status: 'open', end_date: '2025-03-03' }] }, now + 86_400_000),
    ).toEqual(['fp_open_x']);
  });

  it('keeps the rule order within a severity and the five most severe', () => {
    const input: InsightInput = {
      revenueTrend: { labels: [], values: [1000, 800] }, // warning
      grossMargin: 0.2, // warning
      dashboard: { cash_balance: 10, accounts_payable: 100, tax_liability: 6_000_000, accounts_receivable: 5000 }, // danger, warning, info
      cashFlow: { labels: [], cash_in: [], cash_out: [], net: [-1, -1] }, // danger
      draftJournalsCount: 9, // info
    };
    expect(ids(input)).toEqual(['liq_low', 'cf_neg', 'rev_down', 'margin_low', 'ar_high']);
  });
});
