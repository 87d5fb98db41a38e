// The checkout's steps from pressing pay to the success screen, apart from the screen itself.
// Sales paid at the counter are written to the local store first and reach the cloud service
// through the outbox; a kitchen order is completed instead of being sold again.
import toast from 'react-hot-toast';
import { api } from '../../cloud/api';
import { LocalDb } from '../../local-data/local_db';
import { LocalReads } from '../../local-data/local_reads';
import { syncNow } from '../../local-data/sync_engine';
import type { CartItem, OrderType } from '../../shared/cart_store';
import { useStockMapStore } from '../../shared/stock_map_store';
import { formatCurrency } from '../../ui/money_format';
import { errorMessage, isTransportOrServerFault, serverError, serverErrorCode } from '../api_errors';
import type { CheckoutTotals } from '../cart/cart_math';
import type { AppliedPromo, ReceiptTransaction } from '../receipt/receipt_types';
import { writeLocalPayment, writeLocalSale, type LocalPaymentInput } from '../writers';
import { completeKitchenOrderLocally, copyKitchenOrder, transactionFromAnswer } from './kitchen_order_local';

export interface Notifier {
  error(text: string, durationMs?: number): void;
  success(text: string): void;
}

export const toastNotifier: Notifier = {
  error: (text, durationMs) => void toast.error(text, durationMs ? { duration: durationMs } : undefined),
  success: (text) => void toast.success(text),
};

export interface CheckoutCart {
  items: CartItem[];
  orderType: OrderType;
  tableId: string | null;
  tableNumber: string;
  guestCount: number;
  notes: string;
  customerId: string | null;
  customerName: string;
  draftTxnId: string | null;
}

export interface CheckoutContext {
  orgId: string | null;
  outletId: string | null;
  outletCode: string | null;
  userId: string;
  userName: string;
  connected: boolean;
  cart: CheckoutCart;
  totals: CheckoutTotals;
  promos: AppliedPromo[];
}

/** What one checkout has already done, kept across retries so a retry never sells twice. */
export interface CheckoutMemory {
  saleId: string | null;
  /** The sale was written by this checkout (not a continued kitchen order). */
  newSale: boolean;
  paid: boolean;
  /** The totals the sale was written with; a retry charges these, not a recomputation. */
  totals: CheckoutTotals | null;
}

export function freshMemory(): CheckoutMemory {
  return { saleId: null, newSale: false, paid: false, totals: null };
}

const NOT_FOUND_OFFLINE =
  'Pesanan dapur tidak ditemukan di perangkat ini. Aktifkan internet untuk sinkron, lalu coba lagi.';
const NOT_FOUND_ONLINE =
  'Pesanan dapur tidak ditemukan di server (mungkin sudah di-void). Hapus dari keranjang & buat ulang.';

function causeText(e: unknown): string {
  if (typeof e === 'string') return e;
  const text = serverError(e) ?? errorMessage(e);
  if (text) return text;
  try {
    return JSON.stringify(e);
  } catch {
    return String(e);
  }
}

function isStockRefusal(e: unknown): boolean {
  if (serverErrorCode(e) === 'insufficient_stock') return true;
  return (serverError(e) ?? '').toLowerCase().includes('stok tidak mencukupi');
}

async function localRowExists(id: string): Promise<boolean> {
  return (await LocalDb.queryOne('SELECT id FROM transactions WHERE id = ?', [id])) !== null;
}

async function completeKitchenOrder(ctx: CheckoutContext, id: string, notify: Notifier): Promise<string | null> {
  let found = await localRowExists(id);
  if (!found && ctx.connected) {
    await copyKitchenOrder(id);
    found = await localRowExists(id);
  }
  if (!found) {
    notify.error(ctx.connected ? NOT_FOUND_ONLINE : NOT_FOUND_OFFLINE, 8000);
    return null;
  }
  if (ctx.connected) {
    try {
      await api.post(`/transactions/${encodeURIComponent(id)}/complete`);
      if (ctx.cart.tableId)
        void api
          .put(`/tables/${encodeURIComponent(ctx.cart.tableId)}/status`, { status: 'cleaning' })
          .catch(() => undefined);
      return id;
    } catch (e) {
      if (isStockRefusal(e)) {
        notify.error(serverError(e) ?? 'Stok tidak mencukupi', 7000);
        return null;
      }
      // The service answered about this order (voided, already paid, ...): completing it here
      // would sell what the service refused.
      if (!isTransportOrServerFault(e)) {
        notify.error(serverError(e) ?? 'Gagal menyelesaikan pesanan dapur', 6000);
        return null;
      }
    }
  }
  await completeKitchenOrderLocally(id);
  return id;
}

/** Answers the transaction id, or null after telling the cashier why not. At most one sale is
 *  written per checkout: a remembered one is answered again. */
export async function createSale(
  ctx: CheckoutContext,
  memory: CheckoutMemory,
  notify: Notifier = toastNotifier,
): Promise<string | null> {
  if (memory.saleId) return memory.saleId;
  if (!ctx.outletId) {
    notify.error('Outlet belum dipilih');
    return null;
  }
  try {
    if (ctx.cart.draftTxnId) {
      const id = await completeKitchenOrder(ctx, ctx.cart.draftTxnId, notify);
      if (id) Object.assign(memory, { saleId: id, newSale: false, totals: ctx.totals });
      return id;
    }
    const { cart, totals } = ctx;
    const discountAmount = totals.pointsDiscount + totals.promoDiscount;
    const id = await writeLocalSale({
      orgId: ctx.orgId ?? '',
      outletId: ctx.outletId,
      userId: ctx.userId,
      outletCode: ctx.outletCode || undefined,
      customerId: cart.customerId,
      orderType: cart.orderType,
      tableNumber: cart.tableNumber || undefined,
      tableId: cart.tableId ?? undefined,
      guestCount: cart.guestCount > 0 ? cart.guestCount : undefined,
      notes: cart.notes || undefined,
      items: cart.items,
      subtotal: totals.subtotal,
      discountAmount,
      discountType: totals.promoDiscount > 0 ? 'promo' : totals.pointsDiscount > 0 ? 'loyalty' : undefined,
      taxAmount: totals.tax,
      total: totals.toPay,
      source: 'pos',
    });
    if (!(await localRowExists(id)))
      throw new Error('Transaction created but not found in local DB (commit may have failed silently)');
    Object.assign(memory, { saleId: id, newSale: true, totals });
    return id;
  } catch (e) {
    notify.error(`Gagal membuat transaksi: ${causeText(e).slice(0, 200)}`, 6000);
    return null;
  }
}

export type CounterPayment = Omit<LocalPaymentInput, 'transactionId'>;

/** The sale (written once) and its payment (written once). Throws when the payment write fails;
 *  the sale stays remembered, so pressing pay again only writes the payment. */
export async function payAtCounter(
  ctx: CheckoutContext,
  memory: CheckoutMemory,
  payment: CounterPayment,
  notify: Notifier = toastNotifier,
): Promise<string | null> {
  const id = await createSale(ctx, memory, notify);
  if (!id) return null;
  if (!memory.paid) {
    await writeLocalPayment({ ...payment, transactionId: id });
    memory.paid = true;
  }
  return id;
}

export interface FinishOptions {
  /** Credit sales: the payment terms of the invoice to make. */
  creditTerms?: string;
  /** What the receipt shows when neither the service nor the local store has the sale (one
   *  paid through the gateway is only on the service). */
  receiptFallback?: ReceiptTransaction;
}

export interface FinishResult {
  receipt: ReceiptTransaction;
  pointsEarned: number;
  pointsBalance: number;
  earnDescription: string;
  invoiceNumber: string | null;
}

async function receiptTransaction(
  ctx: CheckoutContext,
  id: string,
  fallback?: ReceiptTransaction,
): Promise<ReceiptTransaction> {
  let txn: ReceiptTransaction | null = null;
  if (ctx.connected) {
    try {
      txn = transactionFromAnswer(
        (await api.get(`/transactions/${encodeURIComponent(id)}`)).data,
      ) as ReceiptTransaction | null;
    } catch {
      txn = null;
    }
  }
  txn ??= (await LocalReads.getTransaction(id)) as unknown as ReceiptTransaction | null;
  txn ??= fallback ?? null;
  if (!txn) throw new Error('receipt transaction missing');
  // The local row knows ids only; the names come from the session and the checkout.
  return {
    ...txn,
    user_name: txn.user_name || ctx.userName || null,
    customer_name: txn.customer_name || ctx.cart.customerName || null,
  };
}

async function makeInvoice(id: string, terms: string, connected: boolean, notify: Notifier): Promise<string | null> {
  if (!connected) {
    notify.error('Faktur belum dibuat karena offline. Buat faktur untuk transaksi ini setelah tersambung.', 8000);
    return null;
  }
  try {
    const res = await api.post('/invoices/from-transaction', { transaction_id: id, payment_terms: terms });
    const number = (res.data as { invoice_number?: unknown } | null)?.invoice_number;
    return typeof number === 'string' && number !== '' ? number : null;
  } catch (e) {
    notify.error(`Faktur gagal dibuat: ${serverError(e) ?? errorMessage(e) ?? 'server tidak menjawab'}`, 8000);
    return null;
  }
}

function readNumber(body: unknown, key: string): number {
  const value = body && typeof body === 'object' ? (body as Record<string, unknown>)[key] : undefined;
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

/** After the payment is stored: the stock map, the cloud follow-ups and the receipt. The sale is
 *  pushed first, so the service knows it before it is asked to invoice or reward it. */
export async function finishPayment(
  ctx: CheckoutContext,
  memory: CheckoutMemory,
  options: FinishOptions = {},
  notify: Notifier = toastNotifier,
): Promise<FinishResult | null> {
  const stock = useStockMapStore.getState();
  for (const line of ctx.cart.items) stock.deduct(line.variantId, line.qty);
  const id = memory.saleId;
  if (!id) {
    notify.error('Kesalahan internal: ID transaksi tidak terset. Hubungi support.');
    return null;
  }
  const totals = memory.totals ?? ctx.totals;
  const { cart, connected } = ctx;
  const quiet = async (run: () => Promise<unknown>) => {
    try {
      await run();
    } catch {
      // Follow-ups never undo a payment.
    }
  };

  if (connected) await quiet(syncNow);
  if (connected && memory.newSale && cart.orderType === 'dine_in' && cart.tableId) {
    const tableId = cart.tableId;
    await quiet(() =>
      api.post(`/tables/${encodeURIComponent(tableId)}/assign`, {
        transaction_id: id,
        guest_count: cart.guestCount > 0 ? cart.guestCount : 0,
      }),
    );
  }
  const invoiceNumber =
    options.creditTerms !== undefined ? await makeInvoice(id, options.creditTerms, connected, notify) : null;

  try {
    const receipt = await receiptTransaction(ctx, id, options.receiptFallback);
    if (connected && ctx.promos.length > 0) {
      await quiet(() =>
        api.post('/promotions/record-usage', { transaction_id: id, customer_id: cart.customerId, promos: ctx.promos }),
      );
    }
    let pointsEarned = 0;
    let pointsBalance = 0;
    let earnDescription = '';
    const customerId = cart.customerId;
    if (connected && customerId) {
      await quiet(async () => {
        await quiet(() => api.post('/loyalty/expire', { customer_id: customerId }));
        if (totals.pointsUsed > 0) {
          await quiet(() =>
            api.post('/loyalty/redeem', {
              customer_id: customerId,
              points: totals.pointsUsed,
              description: `Diskon ${formatCurrency(totals.pointsDiscount)} (${totals.pointsUsed} poin)`,
              transaction_id: id,
            }),
          );
        }
        const [config, balance] = await Promise.all([
          api.get('/loyalty/config'),
          api.get(`/loyalty/balance/${encodeURIComponent(customerId)}`),
        ]);
        const c = (config.data ?? {}) as Record<string, unknown>;
        const perPoint = readNumber(c, 'points_per_rupiah');
        if (c.redeem_enabled === true && perPoint > 0) {
          const earned = Math.floor(totals.toPay / perPoint);
          if (earned > 0) {
            pointsEarned = earned;
            pointsBalance = readNumber(balance.data, 'current_balance');
            earnDescription = typeof c.earn_description === 'string' ? c.earn_description : '';
          }
        }
      });
      await quiet(() => api.post('/whatsapp/send/receipt', { transaction_id: id, customer_id: customerId }));
    }
    notify.success('Pembayaran berhasil!');
    return { receipt, pointsEarned, pointsBalance, earnDescription, invoiceNumber };
  } catch {
    notify.error('Pembayaran berhasil tapi gagal memuat struk');
    return null;
  }
}
