import type { ReactNode } from 'react';
import { BarChart3 } from 'lucide-react';
import { HelpPopover } from '../../ui/help_popover';
import { Skeleton } from '../../ui/skeleton';

const PADDING = { none: '', sm: 'p-3', md: 'p-5' } as const;

/** A titled panel: placeholders while loading, the empty message when there is nothing. */
export function ChartCard({
  title,
  subtitle,
  height = 220,
  loading = false,
  empty = false,
  emptyMessage = 'Belum ada data untuk periode ini',
  rightSlot,
  info,
  bodyPadding = 'md',
  children,
}: {
  title: ReactNode;
  subtitle?: ReactNode;
  height?: number;
  loading?: boolean;
  empty?: boolean;
  emptyMessage?: string;
  rightSlot?: ReactNode;
  info?: ReactNode;
  bodyPadding?: keyof typeof PADDING;
  children?: ReactNode;
}) {
  return (
    <section className="flex flex-col rounded-xl border border-[var(--border)] bg-[var(--surface)]">
      <header className="flex items-start justify-between gap-3 border-b border-[var(--border)] px-5 py-3">
        <div className="min-w-0">
          <h2 className="flex items-center gap-1 text-sm font-semibold text-[var(--text)]">
            {title}
            {info && <HelpPopover>{info}</HelpPopover>}
          </h2>
          {subtitle && <p className="text-xs text-[var(--text2)]">{subtitle}</p>}
        </div>
        {rightSlot}
      </header>
      <div className={PADDING[bodyPadding]}>
        {loading ? (
          <Skeleton height={height} />
        ) : empty ? (
          <div
            className="flex flex-col items-center justify-center gap-2 text-sm text-[var(--text3)]"
            style={{ height }}
          >
            <BarChart3 size={28} />
            {emptyMessage}
          </div>
        ) : (
          children
        )}
      </div>
    </section>
  );
}
