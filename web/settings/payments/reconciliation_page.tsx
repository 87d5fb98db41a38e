// The screen "paymentReconciliation": the gateway payments of a period as the cloud service
// sums them (gross, the gateway's fee, the net for the business) by method and by day.
import { useEffect, useState, type ReactNode } from 'react';
import { Scale } from 'lucide-react';
import { errorText } from '../../cloud/api_errors';
import { useScreenStore } from '../../shared/screen_store';
import { formatCurrency } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { type DateRange, presetRange, RANGE_PRESETS, type RangePreset } from './payment_rules';
import { loadReconciliation, type Reconciliation } from './payments_api';

const headerButton = 'rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm font-medium';
const dateInput = 'h-9 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 text-sm';

interface TotalsRow {
  key: string;
  first?: string;
  method: string;
  count: number;
  gross: number;
  fee: number;
  net: number;
}

export function ReconciliationPage() {
  const setScreen = useScreenStore((s) => s.setScreen);
  const [preset, setPreset] = useState<RangePreset>('30d');
  const [range, setRange] = useState<DateRange>(() => presetRange('30d', Date.now(), { from: '', to: '' }));
  const [serial, setSerial] = useState(0);
  const [data, setData] = useState<Reconciliation | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    setLoading(true);
    setError(null);
    loadReconciliation(range.from, range.to)
      .then((r) => live && setData(r))
      .catch((e: unknown) => live && setError(errorText(e, 'Gagal memuat rekonsiliasi')))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [range, serial]);

  const choose = (next: RangePreset) => {
    setPreset(next);
    if (next !== 'custom') setRange((current) => presetRange(next, Date.now(), current));
  };
  const editDate = (key: keyof DateRange, value: string) => {
    setPreset('custom');
    setRange((current) => ({ ...current, [key]: value }));
  };

  return (
    <div className="flex min-h-full flex-col" data-screen="paymentReconciliation">
      <PageHeader
        icon={<Scale size={20} />}
        title="Rekonsiliasi"
        subtitle="Ringkasan transaksi POS digital — gross, fee Xendit, dan net yang masuk ke rekening Anda"
        actions={
          <>
            <button type="button" className={headerButton} onClick={() => setScreen('paymentTransactions')}>
              Transaksi &amp; Refund →
            </button>
            <button type="button" className={headerButton} onClick={() => setScreen('paymentOnboarding')}>
              Status onboarding →
            </button>
          </>
        }
      />
      <div className="space-y-5 p-6">
        <div className="flex flex-wrap items-center gap-2" role="group" aria-label="Periode">
          {RANGE_PRESETS.map((p) => (
            <button
              key={p.id}
              type="button"
              aria-pressed={preset === p.id}
              onClick={() => choose(p.id)}
              className={`rounded-full px-3 py-1.5 text-sm font-medium ${
                preset === p.id ? 'bg-[var(--accent)] text-white' : 'bg-[var(--surface2)] text-[var(--text2)]'
              }`}
            >
              {p.label}
            </button>
          ))}
          <input
            type="date"
            aria-label="Dari tanggal"
            className={dateInput}
            value={range.from}
            onChange={(e) => editDate('from', e.target.value)}
          />
          <span aria-hidden="true">→</span>
          <input
            type="date"
            aria-label="Sampai tanggal"
            className={dateInput}
            value={range.to}
            onChange={(e) => editDate('to', e.target.value)}
          />
          <button type="button" className={headerButton} onClick={() => setSerial((n) => n + 1)}>
            Refresh
          </button>
        </div>
        {loading ? (
          <p className="text-sm text-[var(--text2)]">Memuat data…</p>
        ) : error ? (
          <p role="alert" className="rounded-lg bg-red-50 px-4 py-3 text-sm text-red-700">
            {error}
          </p>
        ) : data ? (
          <ReconciliationBody data={data} onOnboarding={() => setScreen('paymentOnboarding')} />
        ) : null}
      </div>
    </div>
  );
}

function ReconciliationBody({ data, onOnboarding }: { data: Reconciliation; onOnboarding: () => void }) {
  const { summary } = data;
  const others = summary.pending_count > 0 || summary.expired_count > 0 || summary.failed_count > 0;
  const methods: TotalsRow[] = data.by_method.map((m) => ({ key: m.payment_method, method: m.payment_method, ...m }));
  const days: TotalsRow[] = data.by_day.map((d) => ({
    key: `${d.Date}-${d.PaymentMethod}`,
    first: d.Date,
    method: d.PaymentMethod,
    count: d.Count,
    gross: d.GrossAmount,
    fee: d.FeeAmount,
    net: d.NetAmount,
  }));
  return (
    <>
      <div className="grid gap-4 md:grid-cols-3">
        <SummaryCard
          title="Total Diterima Customer"
          amount={summary.gross}
          note={`${summary.paid_count} transaksi sukses`}
        />
        <SummaryCard title="Fee Xendit" amount={summary.fee} note="Dipotong otomatis dari saldo Anda" />
        <SummaryCard
          title="Net ke Rekening Anda"
          amount={summary.net}
          note="Quilby tidak memotong biaya tambahan"
          accent
        />
      </div>
      {others && (
        <p
          data-testid="other-statuses"
          className="rounded-lg bg-[var(--surface2)] px-4 py-2 text-sm text-[var(--text2)]"
        >
          Status lain: <b>{summary.pending_count}</b> pending, <b>{summary.expired_count}</b> expired,{' '}
          <b>{summary.failed_count}</b> failed — informational saja, tidak masuk total di atas.
        </p>
      )}
      {methods.length > 0 && <TotalsTable title="Per Metode Pembayaran" rows={methods} testId="by-method" />}
      <TotalsTable
        title="Per Hari"
        firstHeader="Tanggal"
        rows={days}
        testId="by-day"
        empty="Belum ada transaksi pada periode ini."
      />
      <p className="text-xs text-[var(--text3)]">
        Quilby tidak mengambil biaya tambahan. Fee yang tercantum adalah biaya Xendit, dipotong langsung dari dana yang
        masuk. Dana net dicairkan ke rekening bank Anda sesuai jadwal settlement Xendit (default harian, Rp 2.500 per
        transfer). Detail akun ada di{' '}
        <button type="button" className="font-medium text-[var(--accent)] underline" onClick={onOnboarding}>
          halaman onboarding
        </button>
        .
      </p>
    </>
  );
}

function SummaryCard({
  title,
  amount,
  note,
  accent,
}: {
  title: string;
  amount: number;
  note: string;
  accent?: boolean;
}) {
  return (
    <div
      className={`rounded-xl border p-4 ${accent ? 'border-green-300 bg-green-50' : 'border-[var(--border)] bg-[var(--surface)]'}`}
    >
      <p className="text-sm text-[var(--text2)]">{title}</p>
      <p className="mt-1 text-2xl font-semibold">{formatCurrency(amount)}</p>
      <p className="mt-1 text-xs text-[var(--text3)]">{note}</p>
    </div>
  );
}

function TotalsTable({
  title,
  firstHeader,
  rows,
  testId,
  empty,
}: {
  title: string;
  firstHeader?: string;
  rows: TotalsRow[];
  testId: string;
  empty?: string;
}) {
  const cell = (content: ReactNode, right = false) => (
    <td className={`px-3 py-2 ${right ? 'text-right tabular-nums' : ''}`}>{content}</td>
  );
  return (
    <section className="rounded-xl border border-[var(--border)] bg-[var(--surface)]">
      <h2 className="border-b border-[var(--border)] px-4 py-3 font-semibold">{title}</h2>
      {rows.length === 0 ? (
        <p className="px-4 py-6 text-center text-sm text-[var(--text2)]">{empty}</p>
      ) : (
        <table className="w-full text-sm" data-testid={testId}>
          <thead className="text-left text-xs uppercase text-[var(--text3)]">
            <tr>
              {firstHeader && <th className="px-3 py-2">{firstHeader}</th>}
              <th className="px-3 py-2">Metode</th>
              <th className="px-3 py-2 text-right">Jumlah</th>
              <th className="px-3 py-2 text-right">Gross</th>
              <th className="px-3 py-2 text-right">Fee</th>
              <th className="px-3 py-2 text-right">Net</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((r) => (
              <tr key={r.key} className="border-t border-[var(--border)]">
                {firstHeader && cell(r.first)}
                {cell(r.method)}
                {cell(r.count, true)}
                {cell(formatCurrency(r.gross), true)}
                {cell(`-${formatCurrency(r.fee)}`, true)}
                {cell(formatCurrency(r.net), true)}
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
