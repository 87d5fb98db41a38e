import type { HealthResult, HealthStatus } from '../finance_metrics';
import { Skeleton } from '../../ui/skeleton';

const COLOURS: Record<HealthStatus, string> = { danger: '#EF4444', warning: '#F59E0B', success: '#10B981' };
const STROKE = 10;

/** A ring whose arc is the score's share of the circle, coloured by the status. */
export function HealthGauge({
  health,
  size = 120,
  loading = false,
}: {
  health?: HealthResult | null;
  size?: number;
  loading?: boolean;
}) {
  if (loading) return <Skeleton variant="circle" width={size} height={size} />;
  const score = health?.score ?? 0;
  const colour = COLOURS[health?.status ?? 'warning'];
  const radius = (size - STROKE) / 2;
  const circumference = 2 * Math.PI * radius;
  return (
    <div
      role="img"
      aria-label={`Skor kesehatan finansial: ${score} dari 100`}
      className="relative inline-flex items-center justify-center"
      style={{ width: size, height: size }}
    >
      <svg width={size} height={size} className="-rotate-90">
        <circle
          cx={size / 2}
          cy={size / 2}
          r={radius}
          fill="none"
          stroke={colour}
          strokeOpacity={0.15}
          strokeWidth={STROKE}
        />
        <circle
          data-testid="health-arc"
          cx={size / 2}
          cy={size / 2}
          r={radius}
          fill="none"
          stroke={colour}
          strokeWidth={STROKE}
          strokeLinecap="round"
          strokeDasharray={`${(circumference * Math.min(100, Math.max(0, score))) / 100} ${circumference}`}
        />
      </svg>
      <div className="absolute flex flex-col items-center">
        <span className="text-3xl font-bold text-[var(--text)]">{score}</span>
        <span className="text-xs text-[var(--text3)]">dari 100</span>
      </div>
    </div>
  );
}

const PARTS = [
  { key: 'liquidity', label: 'Likuiditas', hint: 'Kemampuan menutup kewajiban jangka pendek dengan kas' },
  { key: 'profitability', label: 'Profitabilitas', hint: 'Margin kotor dan margin bersih' },
  { key: 'solvency', label: 'Solvabilitas', hint: 'Rasio hutang terhadap aset' },
] as const;

const barColour = (v: number) => (v >= 70 ? '#10B981' : v >= 40 ? '#F59E0B' : '#EF4444');

export function HealthBreakdown({ health, loading = false }: { health?: HealthResult | null; loading?: boolean }) {
  return (
    <div className="flex flex-col gap-3">
      {PARTS.map((part) => {
        const value = health?.breakdown[part.key] ?? 0;
        return (
          <div key={part.key} data-testid={`health-${part.key}`}>
            <div className="flex items-baseline justify-between text-sm">
              <span className="font-medium text-[var(--text)]" title={part.hint}>
                {part.label}
              </span>
              {loading ? <Skeleton variant="text" width={32} /> : <span className="font-semibold">{value}</span>}
            </div>
            <p className="text-xs text-[var(--text3)]">{part.hint}</p>
            <div className="mt-1 h-2 overflow-hidden rounded-full bg-[var(--surface2)]">
              <div className="h-full rounded-full" style={{ width: `${value}%`, background: barColour(value) }} />
            </div>
          </div>
        );
      })}
    </div>
  );
}
