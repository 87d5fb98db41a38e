// An online order's detail panel with its steps, and the dialog that rejects a new order.
import { useEffect, useState } from 'react';
import { openConfirmModal } from '../../ui/confirm_modal';
import { formatCurrency } from '../../ui/money_format';
import { TitledDialog } from '../../ui/titled_dialog';
import { cancelOrder, type OnlineOrder, onlineOrder, rejectOrder, setOrderStatus } from './online_orders_api';
import { MoneyLine, PlatformBadge, StatusBadge } from './order_pieces';
import { actionsFor } from './online_rules';

type Act = (write: () => Promise<unknown>, done: string, failed: string) => Promise<boolean>;

const time = (iso: string) => new Date(iso).toLocaleTimeString('id-ID', { hour: '2-digit', minute: '2-digit' });
const dayAndTime = (iso: string) =>
  `${new Date(iso).toLocaleDateString('id-ID', { day: '2-digit', month: 'short' })} ${time(iso)}`;

function Timeline({ o }: { o: OnlineOrder }) {
  const steps: [string, string | null | undefined, string][] = [
    ['Diterima: ', o.accepted_at, o.accepted_by_name ? ` oleh ${o.accepted_by_name}` : ''],
    ['Mulai masak: ', o.preparing_at, ''],
    ['Siap: ', o.ready_at, ''],
    ['Diambil: ', o.picked_up_at, ''],
    ['Selesai: ', o.completed_at, ''],
    ['Ditolak: ', o.rejected_at, o.reject_reason ? ` — ${o.reject_reason}` : ''],
    ['Batal: ', o.cancelled_at, o.cancel_reason ? ` — ${o.cancel_reason}` : ''],
    ['Est. pickup: ', o.estimated_pickup_at, ''],
  ];
  return (
    <div className="space-y-0.5 text-xs text-[var(--text2)]" data-testid="online-timeline">
      <p className="font-semibold text-[var(--text)]">Timeline</p>
      <p>Dibuat: {dayAndTime(o.created_at)}</p>
      {steps.map(([label, at, tail]) =>
        at ? (
          <p key={label}>
            {label}
            {time(at)}
            {tail}
          </p>
        ) : null,
      )}
    </div>
  );
}

export function OrderDetail({
  row,
  onClose,
  onAct,
  onAccept,
  onReject,
}: {
  row: OnlineOrder;
  onClose(): void;
  onAct: Act;
  onAccept(o: OnlineOrder): Promise<boolean>;
  onReject(o: OnlineOrder): void;
}) {
  const [order, setOrder] = useState(row);
  useEffect(() => {
    let live = true;
    onlineOrder(row.id)
      .then((o) => live && setOrder(o))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [row.id]);

  const o = order;
  const run = async (a: ReturnType<typeof actionsFor>[number]) => {
    if (a.kind === 'accept') return onAccept(o);
    if (a.kind === 'reject') return onReject(o);
    if (a.kind === 'status')
      return onAct(() => setOrderStatus(o.id, a.status), 'Status diperbarui', 'Gagal update status');
    const ok = await openConfirmModal({
      title: 'Batalkan order ini?',
      message: 'Order online akan dibatalkan dan customer akan diberitahu.',
      confirmText: 'Ya, batalkan',
      tone: 'danger',
    });
    if (ok) await onAct(() => cancelOrder(o.id), 'Order dibatalkan', 'Gagal batalkan order');
  };
  const commission = Number(o.commission_amount ?? 0);
  return (
    <TitledDialog id="online-order" title={`#${o.order_number}`} onClose={onClose} size="lg">
      <div className="space-y-4 text-sm">
        <div className="flex flex-wrap items-center gap-2">
          <StatusBadge status={o.status} />
          <PlatformBadge platform={o.platform} />
          <span>{o.order_type === 'pickup' ? '🏪 Pickup' : '🛵 Delivery'}</span>
        </div>
        {(o.customer_name || o.customer_phone) && (
          <div>
            <p className="font-semibold">Pelanggan</p>
            <p>{o.customer_name}</p>
            <p>{o.customer_phone}</p>
            {o.customer_address && <p>{o.customer_address}</p>}
            {o.customer_notes && <p>📝 {o.customer_notes}</p>}
          </div>
        )}
        {(o.driver_name || o.driver_phone) && (
          <div>
            <p className="font-semibold">Driver</p>
            <p>{o.driver_name}</p>
            <p>{o.driver_phone}</p>
            {o.driver_vehicle && <p>{o.driver_vehicle}</p>}
          </div>
        )}
        {o.items && (
          <div>
            <p className="font-semibold">Items</p>
            {o.items.map((i) => (
              <div key={i.id} className="flex justify-between gap-2">
                <div>
                  <p>
                    {i.quantity}x {i.product_name}
                  </p>
                  {i.variant_name && <p className="text-xs text-[var(--text2)]">{i.variant_name}</p>}
                  {i.notes && <p className="text-xs text-[var(--text2)]">{i.notes}</p>}
                </div>
                <span>{formatCurrency(Number(i.total ?? 0))}</span>
              </div>
            ))}
          </div>
        )}
        <div className="space-y-1 rounded-lg bg-[var(--surface2)] p-3" data-testid="online-money">
          <MoneyLine label="Subtotal" amount={Number(o.subtotal ?? 0)} />
          {Number(o.delivery_fee ?? 0) > 0 && (
            <MoneyLine label="Ongkir (dibayar pelanggan)" amount={Number(o.delivery_fee)} />
          )}
          {Number(o.platform_fee ?? 0) > 0 && (
            <MoneyLine label="Platform Fee (pelanggan)" amount={Number(o.platform_fee)} />
          )}
          {Number(o.discount_amount ?? 0) > 0 && <MoneyLine label="Diskon" amount={Number(o.discount_amount)} minus />}
          <MoneyLine label="Pendapatan kotor" amount={Number(o.subtotal ?? 0)} />
          {commission > 0 && (
            <>
              <MoneyLine label={`Komisi (${o.commission_rate}% × subtotal)`} amount={commission} minus />
              <MoneyLine label="Yang kamu terima" amount={Number(o.net_revenue ?? 0)} />
            </>
          )}
        </div>
        <Timeline o={o} />
        <div className="flex flex-wrap gap-2">
          {actionsFor(o.status).map((a) => (
            <button
              key={a.label}
              type="button"
              onClick={() => void run(a)}
              className={
                a.kind === 'reject' || a.kind === 'cancel'
                  ? 'rounded-lg border border-red-300 px-3 py-2 font-semibold text-red-700'
                  : 'rounded-lg bg-[var(--accent)] px-3 py-2 font-semibold text-white'
              }
            >
              {a.label}
            </button>
          ))}
        </div>
      </div>
    </TitledDialog>
  );
}

export function RejectDialog({ order, onClose, onAct }: { order: OnlineOrder; onClose(): void; onAct: Act }) {
  const [reason, setReason] = useState('');
  return (
    <TitledDialog id="online-reject" title="Tolak Pesanan" onClose={onClose}>
      <textarea
        aria-label="Alasan penolakan"
        placeholder="Alasan penolakan (wajib)..."
        value={reason}
        onChange={(e) => setReason(e.target.value)}
        className="w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] p-2 text-sm"
        rows={3}
      />
      <div className="mt-3 flex justify-end gap-2">
        <button type="button" onClick={onClose} className="rounded-lg border px-4 py-2 text-sm">
          Batal
        </button>
        <button
          type="button"
          disabled={reason.trim() === ''}
          onClick={() => void onAct(() => rejectOrder(order.id, reason), 'Order ditolak', 'Gagal tolak order')}
          className="rounded-lg bg-red-600 px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
        >
          Tolak
        </button>
      </div>
    </TitledDialog>
  );
}
