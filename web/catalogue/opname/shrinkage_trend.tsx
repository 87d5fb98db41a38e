// The shrinkage trend: losses and gains of the sessions posted within a period, by reason and
// by the products that lose most.
import { useEffect, useState } from 'react';
import { ArrowLeft, TrendingDown } from 'lucide-react';
import type { Outlet } from '../../cloud/entities';
import { formatCurrency } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { actionButton, FilterChips } from '../controls';
import { OutletFilter } from './outlet_filter';
import { formatQty, formatSignedCurrency, productLabel } from '../stock_format';
import { getShrinkage, type Shrinkage } from './opname_api';
import { reasonLabel } from './opname_rules';

const PERIODS: readonly (readonly ['30' | '90' | '180' | '365', string])[] = [
  ['30', '30 hari'],
  ['90', '90 hari'],
  ['180', '6 bulan'],
  ['365', '1 tahun'],
];

function Card({ title, value, hint, tone }: { title: string; value: string; hint: string; tone?: string }) {
  return (
    <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4">
      <p className="text-xs font-medium text-[var(--text2)]">{title}</p>
      <p className={`mt-1 text-xl font-semibold tabular-nums ${tone ?? ''}`}>{value}</p>
      <p className="text-xs text-[var(--text3)]">{hint}</p>
    </div>
  );
}

const signTone = (v: number) => (v < 0 ? 'text-[var(--danger)]' : 'text-[var(--success)]');

export function ShrinkageTrend({ outlets, onBack }: { outlets: readonly Outlet[]; onBack: () => void }) {
  const [period, setPeriod] = useState<(typeof PERIODS)[number][0]>('90');
  const [outletId, setOutletId] = useState('');
  const [data, setData] = useState<Shrinkage | null>(null);
  const [state, setState] = useState<'loading' | 'failed' | 'ready'>('loading');

  useEffect(() => {
    let live = true;
    setState('loading');
    getShrinkage(Number(period), outletId)
      .then((d) => {
        if (!live) return;
        setData(d);
        setState('ready');
      })
      .catch(() => live && setState('failed'));
    return () => {
      live = false;
    };
  }, [period, outletId]);

  return (
    <div className="flex min-h-full flex-col" data-screen="stockOpname" data-view="trend">
      <PageHeader
        icon={<TrendingDown size={20} />}
        title="Tren Shrinkage"
        subtitle="Susut & selisih stok dari opname posted · deteksi produk rawan rugi"
        actions={
          <button type="button" className={actionButton} onClick={onBack}>
            <ArrowLeft size={16} />
            Kembali
          </button>
        }
      />
      <div className="space-y-4 p-6">
        <div className="flex flex-wrap items-center gap-3">
          <FilterChips label="Periode" options={PERIODS} value={period} onChange={setPeriod} />
          <OutletFilter outlets={outlets} value={outletId} onChange={setOutletId} />
        </div>
        {state === 'loading' && <p className="py-10 text-center text-sm text-[var(--text2)]">Memuat…</p>}
        {state === 'failed' && <p className="py-10 text-center text-sm text-[var(--danger)]">Gagal memuat</p>}
        {state === 'ready' && data && (
          <>
            <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
              <Card
                title="Kerugian (susut)"
                value={formatCurrency(data.loss_value)}
                hint="variance negatif"
                tone="text-[var(--danger)]"
              />
              <Card
                title="Lebih (surplus)"
                value={formatCurrency(data.gain_value)}
                hint="variance positif"
                tone="text-[var(--success)]"
              />
              <Card title="Net" value={formatSignedCurrency(data.net_value)} hint="" tone={signTone(data.net_value)} />
              <Card title="Sesi opname" value={String(data.session_count)} hint={`dalam ${data.days} hari`} />
            </div>
            <section className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
              <h3 className="px-4 pt-3 text-sm font-semibold">Breakdown per Alasan</h3>
              {data.by_reason.length === 0 ? (
                <p className="py-6 text-center text-sm text-[var(--text2)]">Belum ada variance</p>
              ) : (
                <table className="mt-2 w-full text-sm [&_td]:px-4 [&_td]:py-2 [&_th]:px-4 [&_th]:py-2">
                  <thead className="bg-[var(--surface2)] text-left text-xs font-semibold uppercase text-[var(--text2)]">
                    <tr>
                      <th>Alasan</th>
                      <th>Qty</th>
                      <th>Item</th>
                      <th>Nilai</th>
                    </tr>
                  </thead>
                  <tbody className="divide-y divide-[var(--border)]">
                    {data.by_reason.map((r) => (
                      <tr key={r.reason}>
                        <td>{reasonLabel(r.reason)}</td>
                        <td className="tabular-nums">{formatQty(r.total_qty)}</td>
                        <td className="tabular-nums">{r.item_count}</td>
                        <td className={`tabular-nums ${signTone(r.total_value)}`}>
                          {formatSignedCurrency(r.total_value)}
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              )}
            </section>
            <section className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
              <h3 className="px-4 pt-3 text-sm font-semibold">Produk Paling Sering Rugi (top 20)</h3>
              {data.top_products.length === 0 ? (
                <p className="py-6 text-center text-sm text-[var(--text2)]">Belum ada data</p>
              ) : (
                <table className="mt-2 w-full text-sm [&_td]:px-4 [&_td]:py-2 [&_th]:px-4 [&_th]:py-2">
                  <thead className="bg-[var(--surface2)] text-left text-xs font-semibold uppercase text-[var(--text2)]">
                    <tr>
                      <th>Produk</th>
                      <th>Total Qty</th>
                      <th>Sesi</th>
                      <th>Nilai</th>
                    </tr>
                  </thead>
                  <tbody className="divide-y divide-[var(--border)]">
                    {data.top_products.map((p, i) => (
                      <tr key={`${p.sku ?? ''}-${i}`}>
                        <td>
                          <p className="font-medium">{productLabel(p)}</p>
                          <p className="text-xs text-[var(--text3)]">{p.sku}</p>
                        </td>
                        <td className="tabular-nums">{formatQty(p.total_qty)}</td>
                        <td className="tabular-nums">{p.session_count}</td>
                        <td className="tabular-nums text-[var(--danger)]">{formatSignedCurrency(p.total_value)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              )}
            </section>
          </>
        )}
      </div>
    </div>
  );
}
