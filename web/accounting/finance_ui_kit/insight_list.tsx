import {
  Calendar,
  CircleCheck,
  Droplet,
  FileText,
  Landmark,
  Percent,
  PieChart,
  Receipt,
  Scale,
  TrendingDown,
  TrendingUp,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import { useScreenStore } from '../../shared/screen_store';
import { Skeleton } from '../../ui/skeleton';
import type { Insight, InsightIcon, InsightSeverity } from '../finance_metrics';

const ICONS: Record<InsightIcon, LucideIcon> = {
  'trending-up': TrendingUp,
  'trending-down': TrendingDown,
  percent: Percent,
  droplet: Droplet,
  receipt: Receipt,
  landmark: Landmark,
  wallet: Wallet,
  'pie-chart': PieChart,
  'file-text': FileText,
  calendar: Calendar,
  scale: Scale,
  check: CircleCheck,
};

const TINTS: Record<InsightSeverity, string> = {
  danger: 'bg-rose-100 text-rose-600',
  warning: 'bg-amber-100 text-amber-600',
  info: 'bg-sky-100 text-sky-600',
  success: 'bg-emerald-100 text-emerald-600',
};

export function InsightList({
  insights,
  loading = false,
  compact = false,
}: {
  insights: readonly Insight[];
  loading?: boolean;
  compact?: boolean;
}) {
  const setScreen = useScreenStore((s) => s.setScreen);
  return (
    <section className="flex flex-col gap-3">
      <header>
        <h2 className="text-sm font-semibold text-[var(--text)]">Insight Otomatis</h2>
        <p className="text-xs text-[var(--text2)]">Pengamatan dari data akuntansi terkini</p>
      </header>
      {loading ? (
        Array.from({ length: 3 }, (_, i) => <Skeleton key={i} height={compact ? 40 : 56} />)
      ) : insights.length === 0 ? (
        <p className="text-sm text-[var(--text3)]">Belum ada insight tersedia.</p>
      ) : (
        <ul className="flex flex-col gap-2">
          {insights.map((insight) => {
            const Icon = ICONS[insight.icon];
            const action = insight.action;
            return (
              <li key={insight.id} data-testid={`insight-${insight.id}`} data-severity={insight.severity}>
                <button
                  type="button"
                  disabled={!action}
                  onClick={() => action && setScreen(action.screen)}
                  className="flex w-full items-start gap-3 rounded-lg border border-[var(--border)] p-3 text-left enabled:hover:bg-[var(--surface2)]"
                >
                  <span
                    className={`flex h-8 w-8 shrink-0 items-center justify-center rounded-lg ${TINTS[insight.severity]}`}
                  >
                    <Icon size={16} />
                  </span>
                  <span className="min-w-0 flex-1">
                    <span className="block text-sm font-semibold text-[var(--text)]">{insight.title}</span>
                    {!compact && <span className="block text-xs text-[var(--text2)]">{insight.description}</span>}
                    {action && (
                      <span className="mt-1 block text-xs font-semibold text-[var(--accent)]">{action.label} →</span>
                    )}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
