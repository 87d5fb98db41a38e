// The screen "onlineOrders": the outlet's orders from the delivery platforms and those typed in by
// hand. A 5 s poll keeps the list and the counts current; a rise in new orders beeps.
import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { Globe, Plus, RefreshCw, Search, Volume2, VolumeX } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { errorText } from '../../cloud/api_errors';
import { formatCurrency } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { ManualOrderForm } from './manual_order_form';
import { newOrderBeep } from './new_order_beep';
import {
  acceptOrder,
  listOnlineOrders,
  type OnlineOrder,
  onlineSummary,
  type OnlineSummary,
  type OrderFilters,
  zeroSummary,
} from './online_orders_api';
import { PlatformBadge, StatusBadge } from './order_pieces';
import { beepCheck, formatOrderAge, PLATFORM_IDS, platformLook, STATUS_CHIPS, UNSEEN } from './online_rules';
import { OrderDetail, RejectDialog } from './order_detail';

const POLL_MS = 5000;

const iconButton =
  'rounded-lg border border-[var(--border-default)] p-2 text-[var(--text2)] hover:bg-[var(--surface2)]';

export function OnlineOrdersPage() {
  const outletId = useAuthStore((s) => s.outletId);
  const [filters, setFilters] = useState<OrderFilters>({ status: '', platform: '', search: '' });
  const [orders, setOrders] = useState<OnlineOrder[]>([]);
  const [summary, setSummary] = useState<OnlineSummary>(zeroSummary);
  const [loading, setLoading] = useState(false);
  const [soundOn, setSoundOn] = useState(true);
  const [detail, setDetail] = useState<OnlineOrder | null>(null);
  const [rejecting, setRejecting] = useState<OnlineOrder | null>(null);
  const [manual, setManual] = useState(false);

  const remembered = useRef(UNSEEN);
  // Answers for an earlier outlet or filter are dropped.
  const generation = useRef(0);
  const filtersRef = useRef(filters);
  filtersRef.current = filters;

  const load = useCallback(async () => {
    if (!outletId) return;
    const asked = generation.current;
    const [list, counts] = await Promise.allSettled([
      listOnlineOrders(outletId, filtersRef.current),
      onlineSummary(outletId),
    ]);
    if (asked !== generation.current) return;
    if (list.status === 'fulfilled') setOrders(list.value);
    if (counts.status === 'fulfilled') setSummary(counts.value);
    setLoading(false);
  }, [outletId]);

  useEffect(() => {
    generation.current += 1;
    setOrders([]);
    setSummary(zeroSummary());
    setDetail(null);
    remembered.current = UNSEEN;
    setLoading(true);
    void load();
    const poll = setInterval(() => void load(), POLL_MS);
    return () => clearInterval(poll);
  }, [load, filters]);

  useEffect(() => {
    const { beep, remember } = beepCheck(remembered.current, summary.new, soundOn);
    remembered.current = remember;
    if (beep) newOrderBeep();
  }, [summary.new, soundOn]);

  const act = async (write: () => Promise<unknown>, done: string, failed: string): Promise<boolean> => {
    try {
      await write();
    } catch (e) {
      toast.error(errorText(e, failed));
      return false;
    }
    setDetail(null);
    setRejecting(null);
    toast.success(done);
    await load();
    return true;
  };
  const accept = (o: OnlineOrder) => act(() => acceptOrder(o.id), 'Order diterima', 'Gagal terima order');

  const newCount = summary.new;
  return (
    <div className="flex min-h-full flex-col" data-screen="onlineOrders">
      <PageHeader
        icon={<Globe size={20} />}
        title="Order Online"
        subtitle={newCount > 0 ? `${newCount} pesanan baru` : `${summary.total} total pesanan`}
        actions={
          <div className="flex items-center gap-2">
            {newCount > 0 && (
              <span className="animate-pulse rounded-full bg-red-600 px-3 py-1 text-xs font-bold text-white">
                {newCount} Baru!
              </span>
            )}
            <button
              type="button"
              aria-label={soundOn ? 'Matikan suara' : 'Nyalakan suara'}
              aria-pressed={soundOn}
              title="Suara pesanan baru"
              className={iconButton}
              onClick={() => setSoundOn((on) => !on)}
            >
              {soundOn ? <Volume2 size={18} /> : <VolumeX size={18} />}
            </button>
            <button
              type="button"
              onClick={() => setManual(true)}
              className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
            >
              <Plus size={16} /> Input Manual
            </button>
            <button type="button" aria-label="Muat ulang" className={iconButton} onClick={() => void load()}>
              <RefreshCw size={18} />
            </button>
          </div>
        }
      />
      <div className="flex flex-wrap items-center gap-2 border-b border-[var(--border)] px-6 py-3">
        <div className="flex flex-wrap gap-1" role="tablist" aria-label="Status">
          {STATUS_CHIPS.map((c) => {
            const count = c.id === '' ? summary.total : summary[c.id as keyof OnlineSummary];
            const on = filters.status === c.id;
            return (
              <button
                key={c.id || 'all'}
                type="button"
                role="tab"
                aria-selected={on}
                onClick={() => setFilters((f) => ({ ...f, status: c.id }))}
                className={`rounded-full px-3 py-1 text-xs font-semibold ${
                  on ? 'bg-[var(--accent)] text-white' : 'bg-[var(--surface2)] text-[var(--text2)]'
                }`}
              >
                {c.label}
                {count > 0 ? ` (${count})` : ''}
              </button>
            );
          })}
        </div>
        <select
          aria-label="Platform"
          value={filters.platform}
          onChange={(e) => setFilters((f) => ({ ...f, platform: e.target.value }))}
          className="rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 py-1.5 text-sm"
        >
          <option value="">Semua Platform</option>
          {PLATFORM_IDS.map((id) => (
            <option key={id} value={id}>
              {platformLook(id).label}
            </option>
          ))}
        </select>
        <label className="ml-auto flex items-center gap-2 rounded-lg border border-[var(--border-default)] px-2 py-1.5">
          <Search size={16} className="text-[var(--text3)]" />
          <input
            aria-label="Cari order"
            placeholder="Cari order..."
            value={filters.search}
            onChange={(e) => setFilters((f) => ({ ...f, search: e.target.value }))}
            className="bg-transparent text-sm outline-none"
          />
        </label>
      </div>
      <div className="flex-1 space-y-2 p-6">
        {loading && orders.length === 0 ? (
          <p className="text-sm text-[var(--text2)]">Memuat...</p>
        ) : orders.length === 0 ? (
          <div className="py-16 text-center text-[var(--text2)]">
            <p className="font-semibold">Belum ada pesanan online</p>
            <p className="text-sm">Klik &quot;Input Manual&quot; untuk menambahkan pesanan</p>
          </div>
        ) : (
          orders.map((o) => (
            <div
              key={o.id}
              role="button"
              tabIndex={0}
              data-testid={`online-order-${o.id}`}
              onClick={() => setDetail(o)}
              onKeyDown={(e) => e.key === 'Enter' && setDetail(o)}
              className={`flex cursor-pointer items-center gap-3 rounded-xl border p-3 ${
                o.status === 'new' ? 'border-red-300 bg-red-50' : 'border-[var(--border)] bg-[var(--surface)]'
              }`}
            >
              <PlatformBadge platform={o.platform} />
              <div className="min-w-0 flex-1">
                <p className="flex items-center gap-2 text-sm font-semibold">
                  #{o.order_number.slice(-8)} <StatusBadge status={o.status} />
                </p>
                <p className="truncate text-xs text-[var(--text2)]">
                  {o.customer_name ?? ''} · {o.item_count ?? 0} item ·{' '}
                  {o.order_type === 'pickup' ? 'Pickup' : 'Delivery'}
                </p>
              </div>
              <div className="text-right">
                <p className="text-sm font-semibold">{formatCurrency(Number(o.total ?? 0))}</p>
                <p className="text-xs text-[var(--text3)]">{formatOrderAge(o.created_at)}</p>
              </div>
              {o.status === 'new' && (
                <div className="flex gap-1" onClick={(e) => e.stopPropagation()}>
                  <button
                    type="button"
                    onClick={() => void accept(o)}
                    className="rounded-lg bg-emerald-600 px-3 py-1.5 text-xs font-semibold text-white"
                  >
                    Terima
                  </button>
                  <button
                    type="button"
                    onClick={() => setRejecting(o)}
                    className="rounded-lg border border-red-300 px-3 py-1.5 text-xs font-semibold text-red-700"
                  >
                    Tolak
                  </button>
                </div>
              )}
            </div>
          ))
        )}
      </div>
      {detail && (
        <OrderDetail
          row={detail}
          onClose={() => setDetail(null)}
          onAct={act}
          onAccept={accept}
          onReject={(o) => setRejecting(o)}
        />
      )}
      {rejecting && <RejectDialog order={rejecting} onClose={() => setRejecting(null)} onAct={act} />}
      {manual && outletId && (
        <ManualOrderForm
          outletId={outletId}
          onClose={() => setManual(false)}
          onSaved={() => {
            setManual(false);
            void load();
          }}
        />
      )}
    </div>
  );
}
