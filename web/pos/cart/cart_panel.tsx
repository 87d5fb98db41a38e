import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { Bike, Loader2, Minus, Plus, ShoppingBag, Trash2, UtensilsCrossed, X } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { type CartItem, type OrderType, useCartStore } from '../../shared/cart_store';
import { useStockMapStore } from '../../shared/stock_map_store';
import { formatCurrency } from '../../ui/money_format';
import { errorMessage, serverError } from '../api_errors';
import { lineTotal } from './cart_math';
import { foodServiceOn } from './fnb';
import {
  addKitchenItems,
  type DiningTableChoice,
  loadOrderTables,
  loadRunningOrder,
  removeKitchenItem,
  type RunningLine,
  sendToKitchen,
} from './kitchen_api';
import { QuantityInput } from './quantity_input';

interface Props {
  canIncrement(variantId: string): boolean;
  onPay(): void;
}

const ORDER_TYPES: { id: OrderType; label: string; Icon: typeof UtensilsCrossed }[] = [
  { id: 'dine_in', label: 'Dine In', Icon: UtensilsCrossed },
  { id: 'takeaway', label: 'Takeaway', Icon: ShoppingBag },
  { id: 'delivery', label: 'Delivery', Icon: Bike },
];

function CartLine({
  item,
  editMode,
  canIncrement,
}: {
  item: CartItem;
  editMode: boolean;
  canIncrement(id: string): boolean;
}) {
  const updateQty = useCartStore((s) => s.updateQty);
  return (
    <div className="flex items-center gap-2 border-b border-[var(--border)] py-2 text-sm" data-testid="cart-line">
      <div className="min-w-0 flex-1">
        <p className="truncate font-medium">{item.name}</p>
        {item.variantName && <p className="truncate text-xs text-[var(--text3)]">{item.variantName}</p>}
        <p className="text-xs text-[var(--text2)]">{formatCurrency(lineTotal(item.price, item.qty))}</p>
      </div>
      <button
        type="button"
        aria-label="Kurangi"
        onClick={() => updateQty(item.variantId, item.qty - 1)}
        className="rounded-md border border-[var(--border-default)] p-1"
      >
        {item.qty <= 1 ? <Trash2 size={14} /> : <Minus size={14} />}
      </button>
      <QuantityInput qty={item.qty} onChange={(q) => updateQty(item.variantId, q)} />
      <button
        type="button"
        aria-label="Tambah"
        onClick={() =>
          canIncrement(item.variantId)
            ? updateQty(item.variantId, item.qty + 1)
            : toast.error(editMode ? 'Stok habis' : 'Stok tidak cukup')
        }
        className="rounded-md border border-[var(--border-default)] p-1"
      >
        <Plus size={14} />
      </button>
    </div>
  );
}

function TablePicker({ outletId, onPick }: { outletId: string | null; onPick(t: DiningTableChoice): void }) {
  const [tables, setTables] = useState<DiningTableChoice[] | null>(null);
  useEffect(() => {
    let live = true;
    loadOrderTables(outletId)
      .then((list) => live && setTables(list))
      .catch(() => live && setTables([]));
    return () => {
      live = false;
    };
  }, [outletId]);
  return (
    <div className="space-y-1">
      <p className="text-xs font-semibold text-[var(--text2)]">Pilih meja untuk kirim ke dapur</p>
      {tables === null ? (
        <Loader2 size={14} className="animate-spin" />
      ) : tables.length === 0 ? (
        <p className="text-xs text-[var(--text3)]">Tidak ada meja tersedia</p>
      ) : (
        <div className="grid max-h-32 grid-cols-3 gap-1 overflow-auto">
          {tables.map((t) => (
            <button
              key={t.id}
              type="button"
              onClick={() => onPick(t)}
              className="rounded-lg border border-[var(--border-default)] p-1 text-left text-xs"
            >
              <span className="block font-semibold">{t.table_number}</span>
              <span className="block text-[var(--text3)]">
                {t.location ?? ''} · {t.capacity ?? 0} kursi
              </span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function CartPanel({ canIncrement, onPay }: Props) {
  const cart = useCartStore();
  const user = useAuthStore((s) => s.user);
  const outletId = useAuthStore((s) => s.outletId);
  const fnb = foodServiceOn(user);
  const [sending, setSending] = useState(false);
  const [running, setRunning] = useState<RunningLine[] | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const editMode = cart.draftTxnId !== null;
  const subtotal = cart.subtotal();
  const count = cart.totalItems();
  const dineIn = fnb && cart.orderType === 'dine_in';
  const kitchenMode = dineIn && cart.tableId !== null && cart.items.length > 0;

  useEffect(() => {
    if (!fnb && cart.orderType === 'dine_in') cart.setOrderType('takeaway');
  }, [fnb, cart]);

  useEffect(() => {
    if (!cart.draftTxnId) {
      setRunning(null);
      return;
    }
    let live = true;
    setRunning(null);
    loadRunningOrder(cart.draftTxnId)
      .then((lines) => live && setRunning(lines))
      .catch(() => live && setRunning([]));
    return () => {
      live = false;
    };
  }, [cart.draftTxnId]);

  const deduct = () => {
    const stock = useStockMapStore.getState();
    for (const line of cart.items) stock.deduct(line.variantId, line.qty);
  };

  const send = async () => {
    if (!outletId || sending) return;
    setSending(true);
    try {
      if (cart.draftTxnId) {
        await addKitchenItems(cart.draftTxnId, cart.items);
        deduct();
        cart.clear();
        toast.success('Item tambahan dikirim ke dapur!', { duration: 3000 });
      } else if (cart.tableId) {
        const number = await sendToKitchen({
          outletId,
          tableId: cart.tableId,
          guestCount: cart.guestCount,
          customerId: cart.customerId,
          notes: cart.notes,
          items: cart.items,
        });
        deduct();
        cart.clear();
        toast.success(`Pesanan dikirim ke dapur! ${number}`, { duration: 3000 });
      }
    } catch (e) {
      toast.error(serverError(e) ?? 'Gagal kirim');
    } finally {
      setSending(false);
    }
  };

  const remove = async (line: RunningLine) => {
    if (!cart.draftTxnId) return;
    setDeleting(line.id);
    try {
      const message = await removeKitchenItem(cart.draftTxnId, line.id);
      setRunning((list) => (list ?? []).filter((l) => l.id !== line.id));
      toast.success(message ?? 'Item dihapus');
    } catch (e) {
      toast.error(serverError(e) ?? errorMessage(e) ?? 'Gagal hapus');
    } finally {
      setDeleting(null);
    }
  };

  const lines = cart.items.map((item) => (
    <CartLine key={item.variantId} item={item} editMode={editMode} canIncrement={canIncrement} />
  ));

  return (
    <aside
      className="flex h-full w-[360px] shrink-0 flex-col border-l border-[var(--border)] bg-[var(--surface)]"
      data-testid="cart-panel"
    >
      {editMode ? (
        <div className="flex items-start justify-between border-b border-[var(--border)] p-3">
          <div>
            <h2 className="font-bold">Edit Pesanan Aktif</h2>
            <p className="text-xs text-[var(--text2)]">
              Meja {cart.tableNumber} · {running?.length ?? 0} item ·{' '}
              {formatCurrency((running ?? []).reduce((s, l) => s + l.total, 0))}
            </p>
          </div>
          <button type="button" aria-label="Tutup mode edit" onClick={() => cart.clear()}>
            <X size={18} />
          </button>
        </div>
      ) : (
        <div className="flex items-center justify-between border-b border-[var(--border)] p-3">
          <h2 className="font-bold">
            Keranjang <span className="text-sm font-normal text-[var(--text2)]">({count})</span>
          </h2>
          {cart.items.length > 0 && (
            <button type="button" onClick={() => cart.clear()} className="text-sm text-[var(--danger)]">
              Hapus Semua
            </button>
          )}
        </div>
      )}

      <div className="min-h-0 flex-1 overflow-auto px-3">
        {editMode && (
          <section className="py-2">
            <h3 className="text-xs font-semibold uppercase text-[var(--text2)]">
              Pesanan Saat Ini ({running?.length ?? 0})
            </h3>
            {running === null ? (
              <p className="py-2 text-sm text-[var(--text3)]">Memuat...</p>
            ) : (
              running.map((l) => (
                <div key={l.id} className="flex items-center gap-2 border-b border-[var(--border)] py-1.5 text-sm">
                  <span className="flex-1">
                    {l.quantity}× {l.product_name}
                    {l.notes && <span className="block text-xs text-[var(--text3)]">📝 {l.notes}</span>}
                  </span>
                  <span>{formatCurrency(l.total)}</span>
                  <button
                    type="button"
                    aria-label="Hapus item"
                    onClick={() => void remove(l)}
                    disabled={deleting === l.id}
                  >
                    {deleting === l.id ? <Loader2 size={14} className="animate-spin" /> : <Trash2 size={14} />}
                  </button>
                </div>
              ))
            )}
            <h3 className="mt-3 text-xs font-semibold uppercase text-[var(--text2)]">Item Tambahan Baru</h3>
          </section>
        )}
        {cart.items.length === 0 ? (
          <div className="flex flex-col items-center justify-center py-10 text-center text-sm text-[var(--text3)]">
            {!editMode && <p className="font-semibold text-[var(--text2)]">Keranjang kosong</p>}
            <p>Klik produk untuk menambahkan</p>
          </div>
        ) : (
          lines
        )}
      </div>

      {cart.items.length > 0 && (
        <div className="space-y-2 border-t border-[var(--border)] p-3">
          {editMode ? (
            <>
              <div className="flex justify-between text-sm">
                <span>Tambahan ({count} item)</span>
                <span className="font-semibold">+ {formatCurrency(subtotal)}</span>
              </div>
              <button
                type="button"
                disabled={sending}
                onClick={() => void send()}
                className="w-full rounded-xl bg-orange-500 py-3 font-semibold text-white disabled:opacity-60"
              >
                {sending ? 'Mengirim...' : `Kirim Tambahan ke Dapur — ${formatCurrency(subtotal)}`}
              </button>
            </>
          ) : (
            <>
              {fnb && (
                <div className="grid grid-cols-3 gap-1">
                  {ORDER_TYPES.map(({ id, label, Icon }) => (
                    <button
                      key={id}
                      type="button"
                      aria-pressed={cart.orderType === id}
                      onClick={() => cart.setOrderType(id)}
                      className={`flex items-center justify-center gap-1 rounded-lg border py-1.5 text-xs ${cart.orderType === id ? 'border-[var(--accent)] bg-[var(--accent-light)] font-semibold text-[var(--accent)]' : 'border-[var(--border-default)]'}`}
                    >
                      <Icon size={14} /> {label}
                    </button>
                  ))}
                </div>
              )}
              {dineIn && (
                <>
                  {cart.tableId ? (
                    <div className="flex items-center justify-between rounded-lg bg-[var(--surface2)] px-2 py-1 text-sm">
                      <span>
                        Meja <b>{cart.tableNumber}</b>
                      </span>
                      <button
                        type="button"
                        onClick={() => cart.setTableInfo(null, null)}
                        className="text-xs text-[var(--accent)]"
                      >
                        Ganti
                      </button>
                    </div>
                  ) : (
                    <TablePicker outletId={outletId} onPick={(t) => cart.setTableInfo(t.id, t.table_number)} />
                  )}
                  <input
                    value={cart.notes}
                    onChange={(e) => cart.setNotes(e.target.value)}
                    placeholder="Catatan pesanan (opsional)"
                    className="w-full rounded-lg border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1 text-sm"
                  />
                </>
              )}
              <div className="flex justify-between text-sm">
                <span>Subtotal ({count} item)</span>
                <span className="font-semibold">{formatCurrency(subtotal)}</span>
              </div>
              {kitchenMode ? (
                <div className="grid grid-cols-2 gap-2">
                  <button
                    type="button"
                    disabled={sending}
                    onClick={() => void send()}
                    className="rounded-xl bg-orange-500 py-3 text-sm font-semibold text-white disabled:opacity-60"
                  >
                    {sending ? 'Mengirim...' : `Kirim ke Dapur — ${formatCurrency(subtotal)}`}
                  </button>
                  <button
                    type="button"
                    onClick={onPay}
                    className="rounded-xl bg-[var(--accent)] py-3 text-sm font-semibold text-white"
                  >
                    Bayar Langsung
                  </button>
                </div>
              ) : (
                <button
                  type="button"
                  onClick={onPay}
                  className="w-full rounded-xl bg-[var(--accent)] py-3 font-semibold text-white"
                >
                  Bayar — {formatCurrency(subtotal)}
                </button>
              )}
            </>
          )}
        </div>
      )}
    </aside>
  );
}
