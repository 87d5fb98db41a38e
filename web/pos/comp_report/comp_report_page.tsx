// The screen "compReport": the sales given away free over a period, with their totals, each
// sale's who-and-why, and the sums by category and by day. The service computes it all.
import { Gift } from 'lucide-react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import toast from 'react-hot-toast';
import { formatCurrency } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { serverError } from '../api_errors';
import { type CompReport, LISTED_LIMIT, loadCompReport } from './comp_report_api';
import { categoriesByValue, daysMerged, defaultPeriod, jakartaShiftStart, jakartaTime } from './comp_report_figures';

const input = 'h-10 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm';
const th = 'px-3 py-2 text-left text-xs font-semibold uppercase text-[var(--text3)]';
const td = 'px-3 py-2 align-top';

function Figure({ id, label, value, note }: { id: string; label: string; value: ReactNode; note: ReactNode }) {
  return (
    <div data-figure={id} className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4">
      <p className="text-xs font-medium text-[var(--text2)]">{label}</p>
      <p data-value className="mt-1 text-xl font-semibold">
        {value}
      </p>
      <p className="mt-0.5 text-xs text-[var(--text3)]">{note}</p>
    </div>
  );
}

function Section({
  id,
  title,
  aside,
  children,
}: {
  id: string;
  title: string;
  aside?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section data-section={id} className="rounded-xl border border-[var(--border)] bg-[var(--surface)]">
      <div className="flex items-baseline gap-2 border-b border-[var(--border)] px-4 py-3">
        <h2 className="font-semibold">{title}</h2>
        {aside && <span className="text-sm text-[var(--text2)]">{aside}</span>}
      </div>
      <div className="overflow-x-auto">{children}</div>
    </section>
  );
}

function Empty({ colSpan, text }: { colSpan: number; text: string }) {
  return (
    <tr>
      <td colSpan={colSpan} className="px-3 py-8 text-center text-sm text-[var(--text2)]">
        {text}
      </td>
    </tr>
  );
}

/** A count and a sum per category or per day. */
function SumTable({
  heading,
  mark,
  rows,
}: {
  heading: string;
  mark: 'data-category' | 'data-day';
  rows: { key: string; count: number; subtotal: number }[];
}) {
  return (
    <table className="w-full text-sm">
      <thead>
        <tr>
          <th className={th}>{heading}</th>
          <th className={th}>Jumlah</th>
          <th className={th}>Subtotal</th>
        </tr>
      </thead>
      <tbody>
        {rows.length === 0 ? (
          <Empty colSpan={3} text="Belum ada data" />
        ) : (
          rows.map((r) => (
            <tr key={r.key} {...{ [mark]: r.key }} className="border-t border-[var(--border)]">
              <td className={td}>{r.key}</td>
              <td className={td}>{r.count}</td>
              <td className={td}>{formatCurrency(r.subtotal)}</td>
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}

export function CompReportPage() {
  const [period, setPeriod] = useState(() => defaultPeriod());
  const [report, setReport] = useState<CompReport | null>(null);
  const [loading, setLoading] = useState(false);

  const load = useCallback(async (from: string, to: string) => {
    setLoading(true);
    try {
      setReport(await loadCompReport(from, to));
    } catch (e) {
      toast.error(serverError(e) ?? 'Gagal memuat laporan');
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    const first = defaultPeriod();
    void load(first.from, first.to);
  }, [load]);

  const s = report?.summary;
  const rows = report?.transactions ?? [];
  const days = daysMerged(report?.by_day ?? []);
  const categories = categoriesByValue(s?.by_category ?? {}, s?.by_category_count ?? {});
  return (
    <div className="flex min-h-full flex-col" data-screen="compReport">
      <PageHeader
        icon={<Gift size={20} />}
        title="Laporan Complimentary"
        subtitle="Transaksi gratis (entertainment, keluarga, sample) — dikecualikan dari PPN/PPh"
      />
      <div className="flex flex-col gap-5 p-6">
        <div className="flex flex-wrap items-end gap-3">
          {(['from', 'to'] as const).map((end) => (
            <label key={end} className="text-sm">
              <span className="mb-1 block text-[var(--text2)]">{end === 'from' ? 'Dari' : 'Sampai'}</span>
              <input
                type="date"
                aria-label={end === 'from' ? 'Dari' : 'Sampai'}
                className={input}
                value={period[end]}
                onChange={(e) => setPeriod((p) => ({ ...p, [end]: e.target.value }))}
              />
            </label>
          ))}
          <button
            type="button"
            disabled={loading}
            onClick={() => void load(period.from, period.to)}
            className="h-10 rounded-lg bg-[var(--accent)] px-4 text-sm font-semibold text-white disabled:opacity-60"
          >
            {loading ? 'Memuat...' : 'Terapkan'}
          </button>
        </div>

        <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
          <Figure id="count" label="Total Transaksi Gratis" value={s?.count ?? 0} note="Dikecualikan dari pajak" />
          <Figure
            id="subtotal"
            label="Total Subtotal"
            value={formatCurrency(s?.total_subtotal ?? 0)}
            note="Nilai yang diberikan gratis"
          />
          <Figure
            id="cogs"
            label="Total COGS"
            value={formatCurrency(s?.total_cogs ?? 0)}
            note="Modal yang dikorbankan"
          />
          <Figure
            id="period"
            label="Periode"
            value={report ? `${report.from.slice(0, 10)} → ${report.to.slice(0, 10)}` : '—'}
            note={`${days.length} hari ada aktivitas`}
          />
        </div>

        <Section
          id="detail"
          title="Detail Transaksi"
          aside={
            <span data-listed>
              {rows.length} transaksi
              {rows.length >= LISTED_LIMIT && ' (dibatasi 500 — persempit periode untuk lihat lebih)'}
            </span>
          }
        >
          <table className="w-full text-sm">
            <thead>
              <tr>
                {['No. Struk', 'Waktu', 'Kasir', 'Shift', 'Approver (PIN)', 'Kategori', 'Alasan', 'Subtotal'].map(
                  (h) => (
                    <th key={h} className={th}>
                      {h}
                    </th>
                  ),
                )}
              </tr>
            </thead>
            <tbody>
              {rows.length === 0 ? (
                <Empty colSpan={8} text="Belum ada transaksi gratis di periode ini" />
              ) : (
                rows.map((r) => (
                  <tr key={r.transaction_id} data-row={r.transaction_id} className="border-t border-[var(--border)]">
                    <td className={`${td} font-mono text-xs`}>{r.transaction_number}</td>
                    <td className={td}>
                      <span className="block">{jakartaTime(r.completed_at)}</span>
                      <span className="block text-xs text-[var(--text3)]">{r.outlet_name ?? ''}</span>
                    </td>
                    <td className={td}>{r.cashier_name || '—'}</td>
                    <td className={td} data-cell="shift">
                      {r.shift_id ? (
                        <>
                          <span className="block">Mulai {jakartaShiftStart(r.shift_started_at)}</span>
                          <span className="block text-xs text-[var(--text3)]">#{r.shift_id.slice(0, 8)}</span>
                        </>
                      ) : (
                        <span className="text-[var(--text3)]">Tanpa shift aktif</span>
                      )}
                    </td>
                    <td className={td} data-cell="approver">
                      {r.approver_name ? (
                        <>
                          <span className="block">{r.approver_name}</span>
                          <span className="block text-xs text-[var(--text3)]">acc {jakartaTime(r.comp_marked_at)}</span>
                        </>
                      ) : (
                        '—'
                      )}
                    </td>
                    <td className={td}>{r.category}</td>
                    <td className={td}>
                      <span className="line-clamp-2">{r.reason_note || '—'}</span>
                    </td>
                    <td className={`${td} text-right`}>
                      <span className="block">{formatCurrency(Number(r.subtotal ?? 0))}</span>
                      {Number(r.total_cogs ?? 0) > 0 && (
                        <span className="block text-xs text-[var(--text3)]">
                          COGS {formatCurrency(Number(r.total_cogs))}
                        </span>
                      )}
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </Section>

        <div className="grid gap-5 lg:grid-cols-2">
          <Section id="category" title="Per Kategori">
            <SumTable
              heading="Kategori"
              mark="data-category"
              rows={categories.map((c) => ({ key: c.category, count: c.count, subtotal: c.subtotal }))}
            />
          </Section>
          <Section id="day" title="Per Hari">
            <SumTable
              heading="Tanggal"
              mark="data-day"
              rows={days.map((d) => ({ key: d.date, count: d.count, subtotal: d.total_subtotal }))}
            />
          </Section>
        </div>
      </div>
    </div>
  );
}
