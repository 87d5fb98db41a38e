// Pure figures of the accounting screens: local calendar days, comparison periods, changes,
// the health score, ratios, margins, the short rupiah form and the dashboard's insights.

const DAY_MS = 86_400_000;

export type CompareMode = 'none' | 'prev_period' | 'prev_month' | 'prev_quarter' | 'prev_year';

export const COMPARE_LABELS: Record<CompareMode, string> = {
  none: 'Tanpa pembanding',
  prev_period: 'vs Periode Sebelumnya',
  prev_month: 'vs Bulan Lalu',
  prev_quarter: 'vs Kuartal Lalu',
  prev_year: 'vs Tahun Lalu',
};

export interface DateRange {
  start: string;
  end: string;
}

/** The day at local noon, so that whole days added never cross a date line. */
export function parseLocalDate(text: string): Date {
  const [y, m, d] = text.split('-').map((part) => Number.parseInt(part, 10));
  return new Date(y, (Number.isFinite(m) ? m : 1) - 1, Number.isFinite(d) ? d : 1, 12, 0, 0, 0);
}

export function formatIsoDate(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function addDays(date: Date, n: number): Date {
  return new Date(date.getTime() + n * DAY_MS);
}

/** The calendar month shifted; a day the month lacks runs on into the next (31 March − 1 is 3 March). */
export function addMonths(date: Date, n: number): Date {
  const out = new Date(date.getTime());
  out.setMonth(out.getMonth() + n);
  return out;
}

export function monthStartIso(now: Date = new Date()): string {
  return formatIsoDate(new Date(now.getFullYear(), now.getMonth(), 1, 12));
}

export function todayIso(now: Date = new Date()): string {
  return formatIsoDate(now);
}

const MONTH_SHIFT: Partial<Record<CompareMode, number>> = { prev_month: -1, prev_quarter: -3, prev_year: -12 };

export function comparisonRange(range: DateRange, mode: CompareMode | string): DateRange | null {
  const start = parseLocalDate(range.start);
  const end = parseLocalDate(range.end);
  if (mode === 'prev_period') {
    const days = Math.round((end.getTime() - start.getTime()) / DAY_MS) + 1;
    const compEnd = addDays(start, -1);
    return { start: formatIsoDate(addDays(compEnd, -(days - 1))), end: formatIsoDate(compEnd) };
  }
  const shift = MONTH_SHIFT[mode as CompareMode];
  if (shift === undefined) return null;
  return { start: formatIsoDate(addMonths(start, shift)), end: formatIsoDate(addMonths(end, shift)) };
}

export function comparisonDate(date: string, mode: CompareMode | string): string | null {
  const shift = mode === 'prev_period' ? -1 : MONTH_SHIFT[mode as CompareMode];
  if (shift === undefined) return null;
  return formatIsoDate(addMonths(parseLocalDate(date), shift));
}

/** The change as a fraction of the base's size; none against 0. */
export function pctChange(current: number, base: number): number | null {
  if (base === 0) return null;
  return (current - base) / Math.abs(base);
}

export interface DashboardSummary {
  net_revenue?: number;
  total_expenses?: number;
  net_income?: number;
  cash_balance?: number;
  bank_balance?: number;
  accounts_receivable?: number;
  accounts_payable?: number;
  tax_liability?: number;
}

export type HealthStatus = 'success' | 'warning' | 'danger';

export interface HealthResult {
  score: number;
  breakdown: { liquidity: number; profitability: number; solvency: number };
  status: HealthStatus;
  label: 'Sehat' | 'Perlu Perhatian' | 'Kritis';
}

const clamp = (v: number, low: number, high: number) => Math.min(high, Math.max(low, v));
const amount = (v: number | undefined) => v ?? 0;

export function healthScore(summary: DashboardSummary, grossMargin?: number | null): HealthResult {
  const obligations = amount(summary.accounts_payable) + amount(summary.tax_liability);
  const liquid = amount(summary.cash_balance) + amount(summary.bank_balance);
  const current = liquid + amount(summary.accounts_receivable);
  const coverage = obligations === 0 ? (liquid > 0 ? 2 : 0) : liquid / obligations;
  const liquidity = clamp(coverage * 50, 0, 100);
  const revenue = amount(summary.net_revenue);
  const netMargin = revenue > 0 ? amount(summary.net_income) / revenue : 0;
  const profitability = clamp(((clamp(grossMargin ?? 0, 0, 0.5) + clamp(netMargin, 0, 0.5)) / 0.5) * 50, 0, 100);
  const leverage = current === 0 ? (obligations > 0 ? 1 : 0) : obligations / current;
  const solvency = clamp(100 - leverage * 100, 0, 100);
  const score = Math.round(0.35 * liquidity + 0.4 * profitability + 0.25 * solvency);
  const [status, label]: [HealthStatus, HealthResult['label']] =
    score >= 70 ? ['success', 'Sehat'] : score >= 40 ? ['warning', 'Perlu Perhatian'] : ['danger', 'Kritis'];
  return {
    score,
    breakdown: {
      liquidity: Math.round(liquidity),
      profitability: Math.round(profitability),
      solvency: Math.round(solvency),
    },
    status,
    label,
  };
}

export interface StatementLine {
  account_code: string;
  account_name?: string;
  amount: number;
}

export interface BalanceSheet {
  assets?: StatementLine[];
  liabilities?: StatementLine[];
  equity?: StatementLine[];
  total_assets?: number;
  total_liabilities?: number;
  total_equity?: number;
  total_liabilities_equity?: number;
}

export interface RatioSet {
  currentRatio: number | null;
  quickRatio: number | null;
  debtToEquity: number | null;
  workingCapital: number;
}

const sumOf = (lines: StatementLine[], prefixes: string[]) =>
  lines.filter((l) => prefixes.some((p) => l.account_code.startsWith(p))).reduce((s, l) => s + l.amount, 0);

export function balanceRatios(sheet: BalanceSheet): RatioSet {
  const assets = sheet.assets ?? [];
  const liabilities = sheet.liabilities ?? [];
  const inventory = sumOf(assets, ['14']);
  const currentAssets = sumOf(assets, ['11', '12', '13']) + inventory;
  const currentLiabilities = sumOf(liabilities, ['21', '22', '23']);
  const equity = amount(sheet.total_equity);
  return {
    currentRatio: currentLiabilities === 0 ? null : currentAssets / currentLiabilities,
    quickRatio: currentLiabilities === 0 ? null : (currentAssets - inventory) / currentLiabilities,
    debtToEquity: equity === 0 ? null : amount(sheet.total_liabilities) / equity,
    workingCapital: currentAssets - currentLiabilities,
  };
}

export interface IncomeStatement {
  total_revenue?: number;
  gross_profit?: number;
  operating_income?: number;
  net_income?: number;
}

export function incomeMargins(statement: IncomeStatement): { gross: number; operating: number; net: number } {
  const revenue = amount(statement.total_revenue);
  const of = (v: number | undefined) => (revenue > 0 ? amount(v) / revenue : 0);
  return {
    gross: of(statement.gross_profit),
    operating: of(statement.operating_income),
    net: of(statement.net_income),
  };
}

export type RatioClass = 'good' | 'warn' | 'bad';

export function classifyRatio(
  value: number | null | undefined,
  thresholds: { goodMin: number; warnMin: number; higherIsBetter?: boolean },
): RatioClass {
  if (value === null || value === undefined || !Number.isFinite(value)) return 'warn';
  if (thresholds.higherIsBetter ?? true) {
    return value >= thresholds.goodMin ? 'good' : value >= thresholds.warnMin ? 'warn' : 'bad';
  }
  return value <= thresholds.goodMin ? 'good' : value <= thresholds.warnMin ? 'warn' : 'bad';
}

const TONES: Record<RatioClass, { text: string; bg: string; border: string }> = {
  good: { text: 'text-emerald-600', bg: 'bg-emerald-50', border: 'border-emerald-200' },
  warn: { text: 'text-amber-600', bg: 'bg-amber-50', border: 'border-amber-200' },
  bad: { text: 'text-rose-600', bg: 'bg-rose-50', border: 'border-rose-200' },
};

export function ratioTone(cls: RatioClass): { text: string; bg: string; border: string } {
  return TONES[cls];
}

/** "Rp 1.5 jt", "Rp 12 rb", "Rp 999"; a negative amount is written whole. */
export function formatShortRupiah(v: number): string {
  if (v >= 1_000_000_000) return `Rp ${(v / 1_000_000_000).toFixed(1)} M`;
  if (v >= 1_000_000) return `Rp ${(v / 1_000_000).toFixed(1)} jt`;
  if (v >= 1_000) return `Rp ${(v / 1000).toFixed(0)} rb`;
  return `Rp ${v.toFixed(0)}`;
}

export type InsightSeverity = 'danger' | 'warning' | 'info' | 'success';

export interface Insight {
  id: string;
  severity: InsightSeverity;
  icon: InsightIcon;
  title: string;
  description: string;
  action?: { label: string; screen: string };
}

export type InsightIcon =
  | 'trending-up'
  | 'trending-down'
  | 'percent'
  | 'droplet'
  | 'receipt'
  | 'landmark'
  | 'wallet'
  | 'pie-chart'
  | 'file-text'
  | 'calendar'
  | 'scale'
  | 'check';

export interface InsightInput {
  dashboard?: DashboardSummary | null;
  revenueTrend?: { labels: string[]; values: number[] } | null;
  cashFlow?: { labels: string[]; cash_in: number[]; cash_out: number[]; net: number[] } | null;
  expenseBreakdown?: { categories: string[]; amounts: number[]; colors?: string[] } | null;
  grossMargin?: number | null;
  draftJournalsCount?: number;
  fiscalPeriods?: { id: string; name: string; status: string; end_date: string }[] | null;
  reconciliations?:
    { id: string; status: string; difference?: number; period_start?: string; period_end?: string }[] | null;
}

const SEVERITY_ORDER: InsightSeverity[] = ['danger', 'warning', 'info', 'success'];

export function buildFinanceInsights(input: InsightInput, now: number = Date.now()): Insight[] {
  const out: Insight[] = [];
  const R = formatShortRupiah;

  const values = input.revenueTrend?.values ?? [];
  if (values.length >= 2) {
    const last = values[values.length - 1];
    const previous = values[values.length - 2];
    const f = pctChange(last, previous);
    if (f !== null && f >= 0.15) {
      out.push({
        id: 'rev_up',
        severity: 'success',
        icon: 'trending-up',
        title: `Pendapatan naik ${(f * 100).toFixed(1)}% bulan ini`,
        description: `Dari ${R(previous)} → ${R(last)}. Pertahankan momentum dengan menambah promosi yang sedang berjalan.`,
      });
    } else if (f !== null && f <= -0.15) {
      out.push({
        id: 'rev_down',
        severity: 'warning',
        icon: 'trending-down',
        title: `Pendapatan turun ${(Math.abs(f) * 100).toFixed(1)}% bulan ini`,
        description: `Dari ${R(previous)} → ${R(last)}. Cek kategori produk yang berkontribusi besar terhadap penurunan.`,
        action: { label: 'Lihat Penjualan', screen: 'orders' },
      });
    }
  }

  const margin = input.grossMargin ?? 0;
  if (margin > 0 && margin < 0.3) {
    out.push({
      id: 'margin_low',
      severity: 'warning',
      icon: 'percent',
      title: `Margin kotor rendah (${(margin * 100).toFixed(1)}%)`,
      description: 'Berada di bawah ambang sehat 30%. Kaji harga jual atau efisiensi HPP per kategori produk.',
      action: { label: 'Buka Laba Rugi', screen: 'incomeStatement' },
    });
  }

  const d = input.dashboard;
  if (d) {
    const liquid = amount(d.cash_balance) + amount(d.bank_balance);
    const obligations = amount(d.accounts_payable) + amount(d.tax_liability);
    // Without obligations there is no coverage to speak of.
    if (obligations > 0) {
      const ratio = liquid / obligations;
      if (ratio < 1) {
        out.push({
          id: 'liq_low',
          severity: 'danger',
          icon: 'droplet',
          title: 'Likuiditas tipis',
          description: `Saldo kas+bank ${R(liquid)} lebih kecil dari kewajiban ${R(obligations)}. Pertimbangkan menunda pengeluaran non-esensial atau percepat penagihan piutang.`,
        });
      } else if (ratio < 1.5) {
        out.push({
          id: 'liq_warn',
          severity: 'warning',
          icon: 'droplet',
          title: 'Likuiditas perlu perhatian',
          description: `Coverage ${ratio.toFixed(2)}× — sehat ≥ 2×. Pantau arus kas mingguan.`,
        });
      }
    }
    if (values.length >= 1) {
      const mean = values.reduce((s, v) => s + v, 0) / values.length;
      const receivable = amount(d.accounts_receivable);
      if (mean > 0 && receivable > 2 * mean) {
        out.push({
          id: 'ar_high',
          severity: 'warning',
          icon: 'receipt',
          title: 'Piutang menumpuk',
          description: `Piutang usaha ${R(receivable)} > 2× rata-rata pendapatan bulanan (${R(mean)}). Tindaklanjuti faktur jatuh tempo.`,
          action: { label: 'Lihat Faktur', screen: 'invoices' },
        });
      }
    }
    const tax = amount(d.tax_liability);
    if (tax > 5_000_000) {
      out.push({
        id: 'tax_high',
        severity: 'info',
        icon: 'landmark',
        title: 'Pajak terutang signifikan',
        description: `Saldo pajak terutang ${R(tax)}. Pastikan kalender pajak terjadwal sebelum jatuh tempo.`,
        action: { label: 'Buka Dashboard Pajak', screen: 'taxDashboard' },
      });
    }
  }

  const net = input.cashFlow?.net ?? [];
  const recent = net.slice(-3);
  if (recent.length >= 2 && recent.every((v) => v < 0)) {
    out.push({
      id: 'cf_neg',
      severity: 'danger',
      icon: 'wallet',
      title: 'Arus kas negatif 3 bulan beruntun',
      description: `Pengeluaran melebihi penerimaan dalam ${recent.length} bulan terakhir. Audit beban operasional terbesar.`,
    });
  }

  const amounts = input.expenseBreakdown?.amounts ?? [];
  const total = amounts.reduce((s, v) => s + v, 0);
  if (total > 0) {
    let top = 0;
    amounts.forEach((v, i) => {
      if (v > amounts[top]) top = i;
    });
    const share = amounts[top] / total;
    if (share > 0.45) {
      out.push({
        id: 'exp_concentration',
        severity: 'info',
        icon: 'pie-chart',
        title: `Beban "${input.expenseBreakdown?.categories[top] ?? ''}" dominan`,
        description: `Menyerap ${(share * 100).toFixed(0)}% dari total beban. Evaluasi efisiensi atau cari supplier alternatif.`,
      });
    }
  }

  const drafts = input.draftJournalsCount ?? 0;
  if (drafts > 5) {
    out.push({
      id: 'drafts',
      severity: 'info',
      icon: 'file-text',
      title: `${drafts} jurnal masih berstatus draft`,
      description: 'Posting jurnal yang sudah lengkap agar laporan keuangan akurat.',
      action: { label: 'Buka Jurnal', screen: 'journals' },
    });
  }

  for (const period of input.fiscalPeriods ?? []) {
    if (period.status === 'closed') continue;
    const days = (now - Date.parse(`${period.end_date.slice(0, 10)}T00:00:00Z`)) / DAY_MS;
    if (!(days > 7)) continue;
    out.push({
      id: `fp_open_${period.id}`,
      severity: 'warning',
      icon: 'calendar',
      title: `Periode "${period.name}" belum ditutup`,
      description: `Berakhir ${Math.floor(days)} hari yang lalu. Tutup periode untuk mengunci jurnal.`,
      action: { label: 'Tutup Periode', screen: 'fiscalClose' },
    });
  }

  const open = (input.reconciliations ?? []).find(
    (r) => r.status === 'discrepancy' || (r.status === 'draft' && amount(r.difference) !== 0),
  );
  if (open) {
    out.push({
      id: `rec_${open.id}`,
      severity: 'warning',
      icon: 'scale',
      title: `Selisih rekonsiliasi ${R(Math.abs(amount(open.difference)))}`,
      description: `Rekonsiliasi periode ${open.period_start ?? ''} − ${open.period_end ?? ''} belum selesai.`,
      action: { label: 'Buka Rekonsiliasi', screen: 'bankReconciliation' },
    });
  }

  if (out.length === 0 && amount(d?.net_income) > 0) {
    out.push({
      id: 'all_good',
      severity: 'success',
      icon: 'check',
      title: 'Posisi keuangan sehat',
      description: 'Tidak ada anomali signifikan. Lanjutkan kebiasaan baik dalam pencatatan transaksi.',
    });
  }

  return out
    .map((insight, i) => ({ insight, i }))
    .sort(
      (a, b) => SEVERITY_ORDER.indexOf(a.insight.severity) - SEVERITY_ORDER.indexOf(b.insight.severity) || a.i - b.i,
    )
    .map(({ insight }) => insight)
    .slice(0, 5);
}

export const FinanceMetrics = {
  parseLocalDate,
  formatIsoDate,
  addDays,
  addMonths,
  comparisonRange,
  comparisonDate,
  COMPARE_LABELS,
  monthStartIso,
  todayIso,
  pctChange,
  healthScore,
  balanceRatios,
  incomeMargins,
  classifyRatio,
  ratioTone,
  formatShortRupiah,
  buildFinanceInsights,
};
