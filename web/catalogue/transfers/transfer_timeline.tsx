// The transfer's steps with their times: made, approved, sent, received, and cancelled when it was.
import { formatDateTime } from '../stock_format';
import type { StockTransfer } from './transfer_api';

export function TransferTimeline({ transfer }: { transfer: StockTransfer }) {
  const cancelled = transfer.status === 'cancelled';
  const steps: { label: string; at: string | null | undefined; active: boolean }[] = [
    { label: 'Dibuat', at: transfer.created_at, active: true },
    { label: 'Disetujui', at: transfer.approved_at, active: Boolean(transfer.approved_at) && !cancelled },
    { label: 'Dikirim', at: transfer.dispatched_at, active: Boolean(transfer.dispatched_at) },
    { label: 'Diterima', at: transfer.received_at, active: Boolean(transfer.received_at) },
  ];
  if (cancelled) steps.push({ label: 'Dibatalkan', at: transfer.cancelled_at, active: true });
  return (
    <ol className="flex flex-wrap gap-3" aria-label="Timeline">
      {steps.map((s) => (
        <li
          key={s.label}
          data-active={s.active ? 'true' : undefined}
          className={`min-w-36 flex-1 rounded-lg border p-3 text-sm ${s.active ? 'border-[var(--accent)] bg-[var(--accent-light)]' : 'border-[var(--border)] text-[var(--text3)]'}`}
        >
          <p className="font-semibold">{s.label}</p>
          <p className="text-xs">{s.active && s.at ? formatDateTime(s.at) : '—'}</p>
        </li>
      ))}
    </ol>
  );
}
