// The dashboard's chart panels: daily revenue, revenue against expenses, the expense
// composition and the payment-method split.
import {
  Area,
  AreaChart,
  Bar,
  BarChart,
  CartesianGrid,
  Cell,
  Pie,
  PieChart,
  ResponsiveContainer,
  Tooltip,
  XAxis,
  YAxis,
} from 'recharts';
import { formatCurrency, formatCurrencyShort } from '../../ui/money_format';
import type { DailyCash, ExpenseBreakdown, PaymentBreakdown } from '../accounting_api';
import { ChartCard, ChartTooltip } from '../finance_ui_kit';
import { axisAmount, dayLabel, expenseLegend, labelGap, PALETTE, shareText } from './dashboard_figures';

const SIZE = { width: 480, height: 220 };

export function DailyRevenueChart({ daily, days, loading }: { daily: DailyCash; days: number; loading: boolean }) {
  const points = daily.labels.map((label, i) => ({ label, sales: Number(daily.sales[i]) || 0 }));
  const total = points.reduce((s, p) => s + p.sales, 0);
  const average = points.length > 0 ? total / points.length : 0;
  return (
    <ChartCard
      title="Tren Pendapatan Harian"
      subtitle={`${days} hari terakhir · Pendapatan masuk per hari (akun 4xxx)`}
      loading={loading}
      empty={points.length === 0}
      rightSlot={
        <div className="flex gap-4 text-right text-xs">
          <span>
            <span className="block text-[var(--text3)]">Rata-rata/hari</span>
            <span className="font-semibold" data-testid="daily-average">
              {formatCurrency(Math.round(average))}
            </span>
          </span>
          <span>
            <span className="block text-[var(--text3)]">Total {days} hari</span>
            <span className="font-semibold" data-testid="daily-total">
              {formatCurrency(total)}
            </span>
          </span>
        </div>
      }
    >
      <div style={{ height: 220 }} data-testid="daily-revenue" data-points={points.length}>
        <ResponsiveContainer width="100%" height="100%" initialDimension={SIZE}>
          <AreaChart data={points} margin={{ top: 8, right: 8, left: 0, bottom: 0 }}>
            <defs>
              <linearGradient id="daily-revenue-fill" x1="0" x2="0" y1="0" y2="1">
                <stop offset="0%" stopColor="#1A6FE8" stopOpacity={0.3} />
                <stop offset="100%" stopColor="#1A6FE8" stopOpacity={0} />
              </linearGradient>
            </defs>
            <CartesianGrid strokeDasharray="3 3" vertical={false} stroke="var(--border)" />
            <XAxis dataKey="label" tickFormatter={dayLabel} interval={labelGap(points.length)} fontSize={11} />
            <YAxis tickFormatter={axisAmount} fontSize={11} width={48} />
            <Tooltip content={<ChartTooltip />} labelFormatter={(l) => dayLabel(String(l))} />
            <Area
              type="monotone"
              dataKey="sales"
              name="Pendapatan"
              stroke="#1A6FE8"
              fill="url(#daily-revenue-fill)"
              dot={points.length <= 30}
              isAnimationActive={false}
            />
          </AreaChart>
        </ResponsiveContainer>
      </div>
    </ChartCard>
  );
}

export function RevenueExpenseChart({ daily, days, loading }: { daily: DailyCash; days: number; loading: boolean }) {
  const points = daily.labels.map((label, i) => ({
    label,
    sales: Number(daily.sales[i]) || 0,
    expenses: Number(daily.expenses[i]) || 0,
  }));
  const barSize = days > 30 ? 6 : 12;
  return (
    <ChartCard
      title="Pendapatan vs Beban Harian"
      subtitle={`${days} hari terakhir · Hijau = pendapatan, merah = beban operasional`}
      loading={loading}
      empty={points.length === 0}
    >
      <div style={{ height: 220 }} data-testid="revenue-expense" data-bar-size={barSize}>
        <ResponsiveContainer width="100%" height="100%" initialDimension={SIZE}>
          <BarChart data={points} margin={{ top: 8, right: 8, left: 0, bottom: 0 }}>
            <CartesianGrid strokeDasharray="3 3" vertical={false} stroke="var(--border)" />
            <XAxis dataKey="label" tickFormatter={dayLabel} interval={labelGap(points.length)} fontSize={11} />
            <YAxis tickFormatter={axisAmount} fontSize={11} width={48} />
            <Tooltip content={<ChartTooltip />} labelFormatter={(l) => dayLabel(String(l))} />
            <Bar dataKey="sales" name="Pendapatan" fill="#10B981" barSize={barSize} isAnimationActive={false} />
            <Bar dataKey="expenses" name="Beban" fill="#EF4444" barSize={barSize} isAnimationActive={false} />
          </BarChart>
        </ResponsiveContainer>
      </div>
    </ChartCard>
  );
}

export function ExpenseCompositionChart({ breakdown, loading }: { breakdown: ExpenseBreakdown; loading: boolean }) {
  const slices = breakdown.categories.map((name, i) => ({ name, value: Number(breakdown.amounts[i]) || 0 }));
  const legend = expenseLegend(breakdown.categories, breakdown.amounts);
  return (
    <ChartCard
      title="Komposisi Beban"
      subtitle="HPP (5xxx) + Overhead (6xxx)"
      loading={loading}
      empty={slices.every((s) => s.value <= 0)}
    >
      <div className="flex items-center gap-4" data-testid="expense-composition">
        <div style={{ width: 160, height: 160 }}>
          <ResponsiveContainer width="100%" height="100%" initialDimension={{ width: 160, height: 160 }}>
            <PieChart>
              <Pie
                data={slices}
                dataKey="value"
                nameKey="name"
                innerRadius={48}
                outerRadius={72}
                paddingAngle={3}
                isAnimationActive={false}
              >
                {slices.map((s, i) => (
                  <Cell key={s.name} fill={PALETTE[i % PALETTE.length]} />
                ))}
              </Pie>
              <Tooltip content={<ChartTooltip />} />
            </PieChart>
          </ResponsiveContainer>
        </div>
        <ul className="flex flex-1 flex-col gap-1 text-sm">
          {legend.map((item) => (
            <li key={item.label} className="flex items-center gap-2" data-testid="expense-legend">
              <span className="inline-block h-2.5 w-2.5 rounded-full" style={{ background: item.colour }} />
              <span className="flex-1">{item.label}</span>
              <span className="font-semibold">{item.share}</span>
            </li>
          ))}
        </ul>
      </div>
    </ChartCard>
  );
}

export function PaymentMethodsPanel({ breakdown, loading }: { breakdown: PaymentBreakdown; loading: boolean }) {
  const total = breakdown.amounts.reduce((s, v) => s + (Number(v) || 0), 0);
  return (
    <ChartCard
      title="Metode Pembayaran"
      subtitle="Distribusi penerimaan periode ini"
      loading={loading}
      empty={breakdown.methods.length === 0}
    >
      <ul className="flex flex-col gap-3">
        {breakdown.methods.map((method, i) => {
          const amount = Number(breakdown.amounts[i]) || 0;
          return (
            <li key={method} data-testid="payment-method">
              <div className="flex justify-between text-sm">
                <span className="font-medium">{method}</span>
                <span>
                  {formatCurrencyShort(amount)} ·{' '}
                  <span className="text-[var(--text2)]">{shareText(amount, total)}</span>
                </span>
              </div>
              <div className="mt-1 h-2 overflow-hidden rounded-full bg-[var(--surface2)]">
                <div
                  className="h-full rounded-full"
                  style={{
                    width: `${total > 0 ? (amount / total) * 100 : 0}%`,
                    background: PALETTE[i % PALETTE.length],
                  }}
                />
              </div>
            </li>
          );
        })}
      </ul>
    </ChartCard>
  );
}
