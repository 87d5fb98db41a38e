// The session list: the outlet and status filters, one row per session, and the way into a
// session, the trend and a new count.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { ClipboardCheck, Plus, RefreshCw, TrendingDown } from 'lucide-react';
import { errorText } from '../../cloud/api_errors';
import type { Outlet } from '../../cloud/entities';
import { EmptyState } from '../../ui/empty_state';
import { PageHeader } from '../../ui/page_header';
import { actionButton, DocumentListBody, listHead, FilterChips, primaryButton } from '../controls';
import { OutletFilter } from './outlet_filter';
import { StatusBadge } from '../status_badge';
import { formatDateTime, formatSignedCurrency } from '../stock_format';
import { listSessions, type OpnameSession } from './opname_api';
import { OPNAME_STATUS, progressPercent, scopeLabel, STATUS_FILTERS } from './opname_rules';

export function ProgressBar({ counted, total }: { counted: number; total: number }) {
  const p = progressPercent(counted, total);
  return (
    <div className="h-2 w-full overflow-hidden rounded-full bg-[var(--surface2)]" role="progressbar" aria-valuenow={p}>
      <div className={`h-full ${p === 100 ? 'bg-emerald-500' : 'bg-sky-500'}`} style={{ width: `${p}%` }} />
    </div>
  );
}

export function OpnameList({
  outlets,
  onOpen,
  onNew,
  onTrend,
}: {
  outlets: readonly Outlet[];
  onOpen: (id: string) => void;
  onNew: () => void;
  onTrend: () => void;
}) {
  const [outletId, setOutletId] = useState('');
  const [status, setStatus] = useState('');
  const [sessions, setSessions] = useState<OpnameSession[]>([]);
  const [loading, setLoading] = useState(true);
  const [serial, setSerial] = useState(0);

  useEffect(() => {
    let live = true;
    setLoading(true);
    listSessions(status, outletId)
      .then((list) => live && setSessions(list))
      .catch((e: unknown) => live && toast.error(errorText(e, 'Gagal memuat sesi opname')))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [status, outletId, serial]);

  const refresh = () => setSerial((n) => n + 1);

  return (
    <div className="flex min-h-full flex-col" data-screen="stockOpname">
      <PageHeader
        icon={<ClipboardCheck size={20} />}
        title="Stock Opname"
        subtitle="Hitung fisik vs sistem · variance auto-jurnal SAK EMKM"
        actions={
          <>
            <button type="button" className={actionButton} onClick={onTrend}>
              <TrendingDown size={16} />
              Tren Shrinkage
            </button>
            <button type="button" className={actionButton} onClick={refresh}>
              <RefreshCw size={16} />
              Refresh
            </button>
            <button type="button" className={primaryButton} onClick={onNew}>
              <Plus size={16} />
              Mulai Opname
            </button>
          </>
        }
      />
      <div className="space-y-4 p-6">
        <div className="flex flex-wrap items-center gap-3">
          <OutletFilter outlets={outlets} value={outletId} onChange={setOutletId} />
          <FilterChips label="Status" options={STATUS_FILTERS} value={status} onChange={setStatus} />
        </div>
        <DocumentListBody
          loading={loading}
          empty={sessions.length === 0}
          emptyState={
            <EmptyState
              title="Belum ada sesi opname"
              description="Opname menghitung selisih antara stok fisik dan sistem. Variance otomatis di-post ke jurnal."
              primaryAction={{ label: 'Mulai Opname', onClick: onNew }}
              secondaryAction={{ label: 'Refresh', onClick: refresh }}
            />
          }
        >
          <thead className={listHead}>
            <tr>
              <th>Kode</th>
              <th>Outlet</th>
              <th>Scope</th>
              <th>Progress</th>
              <th>Variance</th>
              <th>Status</th>
              <th>Tanggal</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-[var(--border)]">
            {sessions.map((s) => (
              <tr
                key={s.id}
                data-testid={`session-${s.id}`}
                onClick={() => onOpen(s.id)}
                className="cursor-pointer hover:bg-[var(--surface2)]"
              >
                <td className="font-mono font-semibold">{s.code}</td>
                <td>{s.outlet_name || s.outlet_id.slice(0, 8)}</td>
                <td>{scopeLabel(s.scope)}</td>
                <td className="min-w-40">
                  <ProgressBar counted={s.counted_items} total={s.total_items} />
                  <span className="text-xs text-[var(--text2)]">
                    {s.counted_items}/{s.total_items}
                  </span>
                </td>
                <td>
                  {s.variance_count > 0 ? (
                    <>
                      <p
                        className={`font-semibold tabular-nums ${s.total_variance_value < 0 ? 'text-[var(--danger)]' : 'text-[var(--success)]'}`}
                      >
                        {formatSignedCurrency(s.total_variance_value)}
                      </p>
                      <p className="text-xs text-[var(--text2)]">{s.variance_count} item</p>
                    </>
                  ) : (
                    '—'
                  )}
                </td>
                <td>
                  <StatusBadge look={OPNAME_STATUS[s.status]} status={s.status} />
                </td>
                <td className="text-xs">
                  <p>{formatDateTime(s.created_at)}</p>
                  {s.started_by_name && <p className="text-[var(--text2)]">oleh {s.started_by_name}</p>}
                </td>
              </tr>
            ))}
          </tbody>
        </DocumentListBody>
      </div>
    </div>
  );
}
