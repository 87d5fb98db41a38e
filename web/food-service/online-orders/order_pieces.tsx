// Pieces the online-orders page, its detail and its form share: the platform and status badges
// and a line of money.
import { Clock } from 'lucide-react';
import { formatCurrency } from '../../ui/money_format';
import { platformLook, statusLook } from './online_rules';

export function PlatformBadge({ platform }: { platform: string }) {
  const look = platformLook(platform);
  return (
    <span className="rounded-full px-2 py-0.5 text-xs font-semibold" style={{ color: look.color, background: look.bg }}>
      {look.label}
    </span>
  );
}

export function StatusBadge({ status }: { status: string }) {
  const look = statusLook(status);
  return (
    <span className="inline-flex items-center gap-1 text-xs font-semibold" style={{ color: look.color }}>
      <Clock size={12} />
      {look.label}
    </span>
  );
}

export function MoneyLine({ label, amount, minus = false }: { label: string; amount: number; minus?: boolean }) {
  return (
    <div className="flex justify-between">
      <span>{label}</span>
      <span>
        {minus ? '-' : ''}
        {formatCurrency(amount)}
      </span>
    </div>
  );
}
