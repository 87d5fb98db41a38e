import type { ReactNode } from 'react';
import { HelpPopover } from '../../ui/help_popover';
import { Skeleton } from '../../ui/skeleton';
import { DeltaBadge } from './delta_badge';
import { Sparkline } from './sparkline';

export type KpiTone = 'blue' | 'emerald' | 'amber' | 'rose' | 'violet' | 'teal' | 'orange' | 'slate';

const TONES: Record<KpiTone, { tile: string; colour: string }> = {
  blue: { tile: 'bg-blue-50 text-blue-600', colour: '#1A6FE8' },
  emerald: { tile: 'bg-emerald-50 text-emerald-600', colour: '#10B981' },
  amber: { tile: 'bg-amber-50 text-amber-600', colour: '#F59E0B' },
  rose: { tile: 'bg-rose-50 text-rose-600', colour: '#EF4444' },
  violet: { tile: 'bg-violet-50 text-violet-600', colour: '#8B5CF6' },
  teal: { tile: 'bg-teal-50 text-teal-600', colour: '#14B8A6' },
  orange: { tile: 'bg-orange-50 text-orange-600', colour: '#F97316' },
  slate: { tile: 'bg-slate-100 text-slate-600', colour: '#64748B' },
};

/** The value's type steps down as its text grows. */
function valueSize(text: string): string {
  if (text.length >= 19) return 'text-base';
  if (text.length >= 16) return 'text-lg';
  if (text.length >= 13) return 'text-xl';
  if (text.length >= 10) return 'text-2xl';
  return 'text-3xl';
}

export function KpiCard({
  label,
  value,
  icon,
  tone = 'blue',
  sparkline,
  delta,
  deltaLabel,
  inverseDelta = false,
  hint,
  comparison,
  info,
  onClick,
  loading = false,
}: {
  label: string;
  value: string;
  icon?: ReactNode;
  tone?: KpiTone;
  sparkline?: readonly number[];
  delta?: number | null;
  deltaLabel?: string;
  inverseDelta?: boolean;
  hint?: ReactNode;
  comparison?: ReactNode;
  info?: ReactNode;
  onClick?: () => void;
  loading?: boolean;
}) {
  const look = TONES[tone];
  const body = (
    <>
      <div className="flex items-start justify-between gap-2">
        <span className="flex items-center gap-1 text-xs font-medium text-[var(--text2)]">
          {label}
          {info && <HelpPopover>{info}</HelpPopover>}
        </span>
        {icon && <span className={`flex h-8 w-8 items-center justify-center rounded-lg ${look.tile}`}>{icon}</span>}
      </div>
      {loading ? (
        <div className="flex flex-col gap-2">
          <Skeleton height={28} width="70%" />
          <Skeleton variant="text" width="50%" />
        </div>
      ) : (
        <>
          <span data-testid="kpi-value" className={`font-bold text-[var(--text)] ${valueSize(value)}`}>
            {value}
          </span>
          {(delta !== undefined || deltaLabel !== undefined) && (
            <DeltaBadge delta={delta} label={deltaLabel} inverse={inverseDelta} />
          )}
          {hint && <span className="text-xs text-[var(--text3)]">{hint}</span>}
          {comparison && <span className="text-xs text-[var(--text2)]">{comparison}</span>}
          {sparkline && sparkline.length > 1 && (
            <Sparkline data={sparkline} width={64} height={24} stroke={look.colour} />
          )}
        </>
      )}
    </>
  );
  const frame = 'flex flex-col gap-1.5 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4 text-left';
  return onClick ? (
    <button type="button" onClick={onClick} className={`${frame} hover:border-[var(--accent)]`} aria-label={label}>
      {body}
    </button>
  ) : (
    <div className={frame} data-testid={`kpi-${label}`}>
      {body}
    </div>
  );
}
