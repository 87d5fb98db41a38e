// The review tab: the counted items ranked by the value of their difference, with the figures
// of the session above them.
import type { ReactNode } from 'react';
import { HelpPopover } from '../../ui/help_popover';
import { formatDateTime, formatQty, formatSignedCurrency, formatSignedQty, productLabel } from '../stock_format';
import type { OpnameItem, OpnameSession } from './opname_api';
import { isTinted, reviewFigures, reviewRows } from './opname_rules';

function Card({ title, value, hint, tone }: { title: ReactNode; value: string; hint?: string; tone?: string }) {
  return (
    <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4">
      <p className="text-xs font-medium text-[var(--text2)]">{title}</p>
      <p className={`mt-1 text-xl font-semibold tabular-nums ${tone ?? ''}`}>{value}</p>
      {hint && <p className="text-xs text-[var(--text3)]">{hint}</p>}
    </div>
  );
}

function signTone(v: number): string {
  return v < 0 ? 'text-[var(--danger)]' : 'text-[var(--success)]';
}

export function OpnameReview({ session, items }: { session: OpnameSession; items: readonly OpnameItem[] }) {
  const figures = reviewFigures(session, items);
  const rows = reviewRows(items);
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <Card
          title={
            <span className="inline-flex items-center gap-1">
              Total Variance
              <HelpPopover title="Total Variance">Nilai selisih = (Fisik − Sistem) × HPP</HelpPopover>
            </span>
          }
          value={formatSignedCurrency(figures.totalVariance)}
          tone={signTone(figures.totalVariance)}
        />
        <Card
          title="Item Variance"
          value={`${figures.varianceCount}/${figures.counted}`}
          hint="dari yang sudah dihitung"
        />
        <Card title="Selisih +" value={`${figures.plus} item`} tone="text-[var(--success)]" />
        <Card title="Selisih -" value={`${figures.minus} item`} tone="text-[var(--danger)]" />
      </div>
      {session.status === 'posted' && (
        <p className="rounded-lg bg-emerald-50 p-3 text-sm text-emerald-800">
          <strong>Sesi sudah di-post.</strong>
          {' Inventory updated + jurnal otomatis di akun 1400 Persediaan.'}
          {session.posted_at && ` · Posted ${formatDateTime(session.posted_at)}`}
        </p>
      )}
      <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
        <h3 className="px-4 pt-3 text-sm font-semibold">Detail Variance ({rows.length} item)</h3>
        <table className="mt-2 w-full text-sm [&_td]:px-4 [&_td]:py-2 [&_th]:px-4 [&_th]:py-2">
          <thead className="bg-[var(--surface2)] text-left text-xs font-semibold uppercase tracking-wide text-[var(--text2)]">
            <tr>
              <th>Produk</th>
              <th>Sistem</th>
              <th>Fisik</th>
              <th>Selisih</th>
              <th>Nilai</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-[var(--border)]">
            {rows.map((i) => {
              const diff = Number(i.variance_qty ?? 0);
              const value = Number(i.variance_value ?? 0);
              return (
                <tr
                  key={i.variant_id}
                  data-testid={`review-row-${i.variant_id}`}
                  data-tinted={isTinted(i) ? 'true' : undefined}
                  className={isTinted(i) ? 'bg-amber-50' : ''}
                >
                  <td>
                    <p className="font-medium">{productLabel(i)}</p>
                    <p className="text-xs text-[var(--text3)]">{i.sku || '—'}</p>
                  </td>
                  <td className="tabular-nums">{formatQty(i.system_qty)}</td>
                  <td className="tabular-nums">{formatQty(i.counted_qty)}</td>
                  <td
                    className={`tabular-nums ${diff < 0 ? 'text-[var(--danger)]' : diff > 0 ? 'text-[var(--success)]' : ''}`}
                  >
                    {formatSignedQty(diff)}
                  </td>
                  <td className="tabular-nums">{formatSignedCurrency(value)}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
