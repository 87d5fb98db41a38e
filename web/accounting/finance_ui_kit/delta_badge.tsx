import { ArrowDownRight, ArrowUpRight, Minus } from 'lucide-react';

/** A change as a signed percentage: green when it is good, red when bad; a rise is good unless
 *  `inverse`. Without a base it reads "—". */
export function DeltaBadge({
  delta,
  label,
  inverse = false,
  size = 'sm',
  showIcon = true,
}: {
  delta: number | null | undefined;
  label?: string;
  inverse?: boolean;
  size?: 'sm' | 'md';
  showIcon?: boolean;
}) {
  const text = size === 'md' ? 'text-sm px-2 py-0.5' : 'text-xs px-1.5 py-0.5';
  if (delta === null || delta === undefined) {
    return (
      <span title="Tidak ada pembanding" className={`rounded-full bg-[var(--surface2)] text-[var(--text3)] ${text}`}>
        {label ?? '—'}
      </span>
    );
  }
  const flat = Math.abs(delta) < 0.001;
  const good = inverse ? delta < 0 : delta > 0;
  const tone = flat
    ? 'bg-[var(--surface2)] text-[var(--text2)]'
    : good
      ? 'bg-emerald-50 text-emerald-600'
      : 'bg-rose-50 text-rose-600';
  const Icon = flat ? Minus : delta > 0 ? ArrowUpRight : ArrowDownRight;
  const value = `${delta > 0 ? '+' : ''}${(delta * 100).toFixed(1)}%`;
  return (
    <span
      data-tone={flat ? 'neutral' : good ? 'good' : 'bad'}
      className={`inline-flex items-center gap-0.5 rounded-full font-medium ${tone} ${text}`}
    >
      {showIcon && <Icon size={size === 'md' ? 14 : 12} />}
      {label ?? value}
    </span>
  );
}
