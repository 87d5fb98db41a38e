// One kitchen order on the display: where it goes, how long it has waited, its items as buttons
// the cook taps forward, and the order's own steps.
import { formatElapsed, isLate, type KitchenItem, type KitchenOrder, nextItemStatus, readyPercent } from './kds_api';

const LOOKS: Record<string, string> = {
  ready: 'border-emerald-300 bg-emerald-50',
  preparing: 'border-sky-300 bg-sky-50',
  served: 'border-neutral-300 bg-neutral-100',
};
const PENDING_LOOK = 'border-amber-300 bg-amber-50';

const button = 'rounded-lg px-3 py-2 text-sm font-semibold text-white disabled:opacity-50';

function ItemButton({ item, onStep }: { item: KitchenItem; onStep(item: KitchenItem, status: string): void }) {
  const next = nextItemStatus(item.status);
  const ready = item.status === 'ready';
  return (
    <button
      type="button"
      disabled={next === null}
      onClick={() => next && onStep(item, next)}
      data-testid={`kds-item-${item.id}`}
      data-status={item.status}
      className="w-full rounded-lg border border-[var(--border)] bg-[var(--surface)] px-3 py-2 text-left text-sm disabled:opacity-70"
    >
      <span className={`font-semibold ${ready ? 'line-through text-[var(--text3)]' : ''}`}>
        {item.quantity}× {item.product_name}
      </span>
      {item.variant_name && item.variant_name !== 'Default' && (
        <span className="block text-xs text-[var(--text2)]">{item.variant_name}</span>
      )}
      {item.notes && <span className="block text-xs text-amber-700">📝 {item.notes}</span>}
      {!ready && (
        <span className="mt-1 flex justify-between text-xs text-[var(--text3)]">
          <span>{formatElapsed(item.elapsed_sec)}</span>
          <span>{item.status === 'pending' ? 'TAP = Mulai ▶' : 'TAP = Siap ✓'}</span>
        </span>
      )}
    </button>
  );
}

export function OrderCard({
  order,
  onItemStep,
  onOrderStep,
  onCancel,
}: {
  order: KitchenOrder;
  onItemStep(item: KitchenItem, status: string): void;
  onOrderStep(order: KitchenOrder, status: string): void;
  onCancel(order: KitchenOrder): void;
}) {
  const late = isLate(order);
  const percent = readyPercent(order);
  const number = order.order_number || '?';
  const title = order.table_number ? `Meja ${order.table_number}` : `#${number}`;
  const open = order.status === 'pending' || order.status === 'preparing';
  return (
    <article
      data-testid={`kds-order-${order.id}`}
      data-status={order.status}
      data-late={late || undefined}
      className={`flex flex-col gap-3 rounded-2xl border-2 p-4 ${LOOKS[order.status] ?? PENDING_LOOK} ${
        late ? 'ring-4 ring-red-500' : ''
      }`}
    >
      <header className="flex items-start justify-between gap-2">
        <div>
          <h2 className="flex items-center gap-2 text-lg font-bold">
            {title}
            {order.source === 'qr' && (
              <span className="rounded bg-violet-100 px-1.5 py-0.5 text-xs text-violet-700">QR</span>
            )}
            {order.source === 'online' && (
              <span className="rounded bg-orange-100 px-1.5 py-0.5 text-xs text-orange-700">Online</span>
            )}
          </h2>
          {order.table_number && order.order_number && (
            <p className="text-xs text-[var(--text2)]">#{order.order_number}</p>
          )}
        </div>
        <div className="text-right">
          <p className={`font-mono text-lg font-bold ${late ? 'text-red-600' : ''}`} data-testid="kds-elapsed">
            {formatElapsed(order.elapsed_sec)}
          </p>
          <p className="text-xs text-[var(--text2)]">
            {order.items_ready ?? 0}/{order.items_total ?? 0} siap
          </p>
        </div>
      </header>
      {order.notes && (
        <div className="rounded-lg bg-amber-100 px-3 py-2 text-sm">
          <p className="text-xs font-semibold">📝 Catatan Pesanan</p>
          <p>{order.notes}</p>
        </div>
      )}
      <div className="flex flex-col gap-1.5">
        {(order.items ?? []).map((item) => (
          <ItemButton key={item.id} item={item} onStep={onItemStep} />
        ))}
      </div>
      {percent !== null && (
        <div className="flex items-center gap-2 text-xs">
          <div className="h-2 flex-1 overflow-hidden rounded-full bg-[var(--surface2)]">
            <div className="h-full bg-emerald-500" style={{ width: `${percent}%` }} />
          </div>
          <span>{percent}%</span>
        </div>
      )}
      {order.status !== 'cancelled' && (
        <div className="flex flex-wrap gap-2">
          {order.status === 'pending' && (
            <button type="button" className={`${button} bg-sky-600`} onClick={() => onOrderStep(order, 'preparing')}>
              Mulai Masak
            </button>
          )}
          {order.status === 'preparing' && (
            <button type="button" className={`${button} bg-emerald-600`} onClick={() => onOrderStep(order, 'ready')}>
              Semua Siap
            </button>
          )}
          {order.status === 'ready' && (
            <button type="button" className={`${button} bg-neutral-700`} onClick={() => onOrderStep(order, 'served')}>
              Disajikan
            </button>
          )}
          {open && (
            <button type="button" className={`${button} bg-rose-600`} onClick={() => onCancel(order)}>
              Batal
            </button>
          )}
        </div>
      )}
    </article>
  );
}
