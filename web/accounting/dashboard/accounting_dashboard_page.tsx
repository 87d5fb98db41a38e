// The screen "accountingDashboard": the automatic journals brought up to date, then the health
// score, the insights, the period's profit, the position today, the daily charts, the expense
// composition, the payment split and the way into the other accounting screens.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  BookOpen,
  Coins,
  Landmark,
  PieChart,
  RefreshCw,
  Scale,
  TrendingDown,
  TrendingUp,
  Wallet,
  type LucideIcon,
  BarChart3,
  ListChecks,
  Lock,
  Receipt,
} from 'lucide-react';
import { useScreenStore } from '../../shared/screen_store';
import { formatCurrency, formatCurrencyShort } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { AccountingApi, type DailyCash, type ExpenseBreakdown, type PaymentBreakdown } from '../accounting_api';
import { buildFinanceInsights, type DashboardSummary, healthScore } from '../finance_metrics';
import { HealthBreakdown, HealthGauge, InsightList, KpiCard } from '../finance_ui_kit';
import {
  DailyRevenueChart,
  ExpenseCompositionChart,
  PaymentMethodsPanel,
  RevenueExpenseChart,
} from './dashboard_charts';
import { monthlyOf, RANGE_DAYS, rangeOf, type RangeDays } from './dashboard_figures';

const SHORTCUTS: { screen: string; label: string; hint: string; icon: LucideIcon }[] = [
  { screen: 'journals', label: 'Jurnal Umum', hint: 'Manual & otomatis', icon: BookOpen },
  { screen: 'generalLedger', label: 'Buku Besar', hint: 'Mutasi per akun', icon: BookOpen },
  { screen: 'trialBalance', label: 'Neraca Saldo', hint: 'Trial balance', icon: Scale },
  { screen: 'incomeStatement', label: 'Laba Rugi', hint: 'Income statement', icon: TrendingUp },
  { screen: 'balanceSheet', label: 'Neraca', hint: 'Balance sheet', icon: Scale },
  { screen: 'cashFlow', label: 'Arus Kas', hint: 'Cash flow stmt', icon: TrendingUp },
  { screen: 'budget', label: 'Anggaran vs Aktual', hint: 'Budget tracking', icon: BarChart3 },
  { screen: 'cashTransactions', label: 'Kas Masuk/Keluar', hint: 'Approval workflow', icon: Coins },
  { screen: 'bankReconciliation', label: 'Rekonsiliasi Bank', hint: 'Match bank stmt', icon: Landmark },
  { screen: 'chartOfAccounts', label: 'Bagan Akun', hint: 'Tree view', icon: ListChecks },
  { screen: 'fiscalClose', label: 'Tutup Periode', hint: 'Lock journals', icon: Lock },
];

const NO_DAILY: DailyCash = { labels: [], sales: [], expenses: [], net: [] };
const NO_EXPENSES: ExpenseBreakdown = { categories: [], amounts: [], colors: [] };
const NO_PAYMENTS: PaymentBreakdown = { methods: [], amounts: [] };

interface Parts {
  summary: DashboardSummary | null;
  daily: DailyCash;
  expenses: ExpenseBreakdown;
  payments: PaymentBreakdown;
  margin: number | null;
  drafts: number;
}

const FIRST: Parts = {
  summary: null,
  daily: NO_DAILY,
  expenses: NO_EXPENSES,
  payments: NO_PAYMENTS,
  margin: null,
  drafts: 0,
};

const longDate = new Intl.DateTimeFormat('id-ID', { dateStyle: 'long' });
const n = (v: number | undefined) => v ?? 0;

export function AccountingDashboardPage() {
  const setScreen = useScreenStore((s) => s.setScreen);
  const [days, setDays] = useState<RangeDays>(30);
  const [parts, setParts] = useState<Parts>(FIRST);
  const [loaded, setLoaded] = useState(false);
  const [busy, setBusy] = useState(true);
  const [serial, setSerial] = useState(0);
  // Only the latest load may change the page: a range changed mid-load drops the older one.
  const latest = useRef(0);

  const load = useCallback(async (span: number) => {
    const mine = ++latest.current;
    setBusy(true);
    await AccountingApi.backfillJournals();
    const range = rangeOf(span);
    const [summary, daily, expenses, payments, margin, drafts] = await Promise.allSettled([
      AccountingApi.getDashboard(),
      AccountingApi.charts.dailyCash(span),
      AccountingApi.charts.expenseBreakdown(range),
      AccountingApi.charts.paymentBreakdown(range),
      AccountingApi.charts.margin(range),
      AccountingApi.journals.list({ per_page: 1, status: 'draft' }),
    ]);
    if (mine !== latest.current) return;
    setParts((old) => ({
      summary: summary.status === 'fulfilled' ? summary.value : old.summary,
      daily: daily.status === 'fulfilled' ? daily.value : old.daily,
      expenses: expenses.status === 'fulfilled' ? expenses.value : old.expenses,
      payments: payments.status === 'fulfilled' ? payments.value : old.payments,
      margin: margin.status === 'fulfilled' ? margin.value : old.margin,
      drafts: drafts.status === 'fulfilled' ? drafts.value.total : old.drafts,
    }));
    setLoaded(true);
    setBusy(false);
  }, []);

  useEffect(() => {
    void load(days);
  }, [load, days, serial]);
  // Nothing is changed by a load that ends after the page has gone.
  useEffect(
    () => () => {
      latest.current++;
    },
    [],
  );

  const { summary, daily, expenses, payments, margin, drafts } = parts;
  const placeholders = !loaded;
  const health = useMemo(() => (summary ? healthScore(summary, margin) : null), [summary, margin]);
  const insights = useMemo(() => {
    if (busy) return [];
    const monthly = monthlyOf(daily);
    return buildFinanceInsights({
      dashboard: summary,
      revenueTrend: monthly.revenueTrend,
      cashFlow: monthly.cashFlow,
      expenseBreakdown: expenses,
      grossMargin: margin,
      draftJournalsCount: drafts,
    });
  }, [busy, summary, daily, expenses, margin, drafts]);

  const s = summary ?? {};
  const liabilities = n(s.accounts_payable) + n(s.tax_liability);
  const liquid = n(s.cash_balance) + n(s.bank_balance);
  const netIncome = n(s.net_income);
  const netRevenue = n(s.net_revenue);
  const statusColour =
    health?.status === 'success'
      ? 'text-emerald-600'
      : health?.status === 'danger'
        ? 'text-rose-600'
        : 'text-amber-600';

  return (
    <div className="flex min-h-full flex-col">
      <PageHeader
        icon={<PieChart size={20} />}
        title="Dashboard Akuntansi"
        subtitle={`Data per ${longDate.format(new Date())} · SAK EMKM · Skor kesehatan + insight otomatis`}
        actions={
          <>
            <select
              aria-label="Rentang"
              value={days}
              onChange={(e) => setDays(Number(e.target.value) as RangeDays)}
              className="h-9 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm"
            >
              {RANGE_DAYS.map((d) => (
                <option key={d} value={d}>
                  {d} Hari Terakhir
                </option>
              ))}
            </select>
            <button
              type="button"
              onClick={() => setSerial((x) => x + 1)}
              className="inline-flex h-9 items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 text-sm"
            >
              <RefreshCw size={16} className={busy && loaded ? 'animate-spin' : undefined} data-testid="refresh-icon" />
              Refresh
            </button>
          </>
        }
      />
      <div className="flex flex-col gap-6 p-6" data-loading={placeholders ? '' : undefined}>
        <section className="grid gap-4 lg:grid-cols-[minmax(0,2fr)_minmax(0,3fr)]">
          <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-5">
            <h2 className="text-sm font-semibold">Skor Kesehatan Finansial</h2>
            <p className="text-xs text-[var(--text2)]">Komposit dari likuiditas, profitabilitas &amp; solvabilitas</p>
            <div className="mt-4 flex items-center gap-6">
              <div className="flex flex-col items-center gap-2">
                <HealthGauge health={health} size={140} loading={placeholders} />
                {health && (
                  <span className={`text-sm font-semibold ${statusColour}`} data-testid="health-status">
                    Status: {health.label}
                  </span>
                )}
              </div>
              <div className="flex-1">
                <HealthBreakdown health={health} loading={placeholders} />
              </div>
            </div>
            <p className="mt-4 text-xs text-[var(--text3)]">
              Skor 70–100 sehat, 40–69 perlu perhatian, &lt; 40 kritis. Klik insight di kanan untuk tindak lanjut.
            </p>
          </div>
          <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-5">
            <InsightList insights={insights} loading={placeholders} />
          </div>
        </section>

        <section>
          <h2 className="text-sm font-semibold">Laba Rugi Periode</h2>
          <p className="mb-3 text-xs text-[var(--text2)]">Akumulasi jurnal terkini</p>
          <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
            <KpiCard
              label="Pendapatan Bersih"
              value={formatCurrency(netRevenue)}
              icon={<TrendingUp size={16} />}
              tone="blue"
              sparkline={daily.sales.map(Number)}
              hint="dari akun 4xxx"
              loading={placeholders}
            />
            <KpiCard
              label="Total Beban"
              value={formatCurrency(n(s.total_expenses))}
              icon={<TrendingDown size={16} />}
              tone="amber"
              hint="akun 6xxx + 5xxx"
              loading={placeholders}
            />
            <KpiCard
              label="Laba Bersih"
              value={formatCurrency(netIncome)}
              icon={<Wallet size={16} />}
              tone={netIncome >= 0 ? 'violet' : 'rose'}
              hint={netRevenue > 0 ? `Margin ${((netIncome / netRevenue) * 100).toFixed(1)}%` : undefined}
              loading={placeholders}
            />
            <KpiCard
              label="Margin Kotor"
              value={margin === null ? '—' : `${(margin * 100).toFixed(1)}%`}
              icon={<Receipt size={16} />}
              tone="emerald"
              hint="(Pendapatan − HPP) / Pendapatan"
              loading={placeholders}
            />
          </div>
        </section>

        <section>
          <h2 className="text-sm font-semibold">Posisi Keuangan</h2>
          <p className="mb-3 text-xs text-[var(--text2)]">Saldo akumulasi s.d. hari ini</p>
          <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
            <KpiCard
              label="Saldo Kas"
              value={formatCurrency(n(s.cash_balance))}
              icon={<Wallet size={16} />}
              tone="emerald"
              hint="Kas Register + Brankas"
              loading={placeholders}
            />
            <KpiCard
              label="Saldo Bank"
              value={formatCurrency(n(s.bank_balance))}
              icon={<Landmark size={16} />}
              tone="blue"
              hint="QRIS + BCA + Mandiri + BRI"
              loading={placeholders}
            />
            <KpiCard
              label="Piutang Usaha"
              value={formatCurrency(n(s.accounts_receivable))}
              icon={<Receipt size={16} />}
              tone="teal"
              hint="Akun 1300"
              loading={placeholders}
            />
            <KpiCard
              label="Total Kewajiban"
              value={formatCurrency(liabilities)}
              icon={<Scale size={16} />}
              tone="rose"
              hint={`Utang ${formatCurrencyShort(n(s.accounts_payable))} · Pajak ${formatCurrencyShort(n(s.tax_liability))}`}
              loading={placeholders}
            />
          </div>
        </section>

        <section className="grid gap-4 xl:grid-cols-2">
          <DailyRevenueChart daily={daily} days={days} loading={placeholders} />
          <RevenueExpenseChart daily={daily} days={days} loading={placeholders} />
        </section>

        <section className="grid gap-4 xl:grid-cols-3">
          <ExpenseCompositionChart breakdown={expenses} loading={placeholders} />
          <PaymentMethodsPanel breakdown={payments} loading={placeholders} />
          <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-5">
            <h2 className="text-sm font-semibold">Ringkasan Posisi Keuangan</h2>
            <p className="mb-3 text-xs text-[var(--text2)]">Neraca sederhana periode ini</p>
            <dl className="flex flex-col gap-2 text-sm" data-testid="position-summary">
              {[
                ['Total Kas & Bank', 'Aset likuid tersedia', liquid],
                ['Piutang Usaha', 'Belum tertagih', n(s.accounts_receivable)],
                ['Utang Dagang', 'Ke supplier (akun 2100)', n(s.accounts_payable)],
                ['Liabilitas Pajak', 'PPN + PPh terutang', n(s.tax_liability)],
              ].map(([label, hint, value]) => (
                <div key={label as string} className="flex justify-between gap-3">
                  <dt>
                    <span className="block">{label}</span>
                    <span className="block text-xs text-[var(--text3)]">{hint}</span>
                  </dt>
                  <dd className="font-semibold">{formatCurrency(value as number)}</dd>
                </div>
              ))}
              <div className="mt-2 flex justify-between gap-3 border-t border-[var(--border)] pt-2">
                <dt>
                  <span className="block font-semibold">Posisi Bersih (Likuid − Kewajiban)</span>
                  <span className="block text-xs text-[var(--text3)]">Likuiditas tersedia setelah kewajiban</span>
                  <span className="block text-xs text-[var(--text3)]">
                    Posisi Bersih = (Kas + Bank) − Total Kewajiban
                  </span>
                </dt>
                <dd
                  className={`font-bold ${liquid - liabilities >= 0 ? 'text-emerald-600' : 'text-rose-600'}`}
                  data-testid="net-position"
                >
                  {formatCurrency(liquid - liabilities)}
                </dd>
              </div>
            </dl>
          </div>
        </section>

        <section>
          <h2 className="mb-3 text-sm font-semibold">Modul Akuntansi</h2>
          <div className="grid gap-3 sm:grid-cols-3 xl:grid-cols-6">
            {SHORTCUTS.map(({ screen, label, hint, icon: Icon }) => (
              <button
                key={screen}
                type="button"
                onClick={() => setScreen(screen)}
                className="flex items-center gap-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-3 text-left hover:border-[var(--accent)]"
              >
                <Icon size={18} className="text-[var(--accent)]" />
                <span>
                  <span className="block text-sm font-semibold">{label}</span>
                  <span className="block text-xs text-[var(--text3)]">{hint}</span>
                </span>
              </button>
            ))}
          </div>
        </section>
      </div>
    </div>
  );
}
