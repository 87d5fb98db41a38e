// A cart paid through the gateway from the checkout: the server transaction, the charge, and,
// once paid, the same follow-ups as any other payment.
import { api } from '../../cloud/api';
import { useCartStore } from '../../shared/cart_store';
import { cancelDraftSave, deleteDraftCart } from '../cart/draft_cart';
import { promptDialog } from '../../ui/dialog_host';
import { errorMessage, serverError } from '../api_errors';
import {
  type CheckoutContext,
  type CheckoutMemory,
  finishPayment,
  type FinishResult,
  type Notifier,
  toastNotifier,
} from '../checkout/sale_flow';
import {
  createCharge,
  ensureServerTransaction,
  type GatewayCharge,
  type GatewayMemory,
  isOvo,
  reconcileText,
  recordServerPayment,
  type ServerSaleInput,
} from './gateway_api';

export type Started = { ok: true; charge: GatewayCharge } | { ok: false; error: string };

export function serverSaleInput(ctx: CheckoutContext): ServerSaleInput {
  const { cart } = ctx;
  return {
    outletId: ctx.outletId ?? '',
    customerId: cart.customerId,
    orderType: cart.orderType,
    tableNumber: cart.tableNumber,
    guestCount: cart.guestCount,
    notes: cart.notes,
    items: cart.items,
  };
}

/** Asks the OVO push number; null after telling why it is refused. */
export async function askOvoPhone(
  question: string,
  ask = promptDialog,
): Promise<{ phone: string } | { error: string }> {
  const answer = await ask({ title: question, defaultValue: '+62' });
  const phone = (answer ?? '').trim();
  if (phone.length < 10) return { error: 'Nomor HP wajib untuk OVO push' };
  return { phone };
}

export async function startGatewayPayment(
  ctx: CheckoutContext,
  gw: GatewayMemory,
  method: string,
  phone?: string,
): Promise<Started> {
  if (!ctx.connected) return { ok: false, error: 'Pembayaran digital membutuhkan koneksi internet' };
  if (!(method === 'qris' || method.startsWith('ewallet_') || method.startsWith('va_')))
    return { ok: false, error: `Metode ${method} belum didukung.` };
  if (isOvo(method) && !phone) return { ok: false, error: 'Nomor HP wajib untuk OVO push' };
  try {
    // A kitchen order is already on the server; anything else is made there once and reused.
    const txnId = ctx.cart.draftTxnId ?? (await ensureServerTransaction(serverSaleInput(ctx), gw));
    const charge = await createCharge({
      outletId: ctx.outletId ?? '',
      txnId,
      method,
      amount: ctx.totals.toPay,
      ...(phone ? { phone } : {}),
    });
    return { ok: true, charge };
  } catch (e) {
    return { ok: false, error: serverError(e) ?? errorMessage(e) ?? 'Gagal membuat pembayaran' };
  }
}

export function gatewayTxnId(ctx: CheckoutContext, gw: GatewayMemory): string | null {
  return ctx.cart.draftTxnId ?? gw.serverTxnId;
}

/** The money is taken: complete and record it, empty the cart and its saved copy (a restart
 *  must not offer a paid cart again), then run the checkout's own follow-ups. When recording
 *  fails the cashier gets the order id to reconcile by hand. */
export async function settleGatewaySale(
  ctx: CheckoutContext,
  memory: CheckoutMemory,
  gw: GatewayMemory,
  charge: GatewayCharge,
  notify: Notifier = toastNotifier,
): Promise<FinishResult | null> {
  const txnId = gatewayTxnId(ctx, gw);
  if (!txnId) return null;
  let failure: string | null = null;
  try {
    await api.post(`/transactions/${encodeURIComponent(txnId)}/complete`);
  } catch (e) {
    failure = serverError(e) ?? errorMessage(e) ?? 'complete gagal';
  }
  try {
    await recordServerPayment({
      transactionId: txnId,
      method: charge.method,
      amount: ctx.totals.toPay,
      referenceId: charge.orderId,
    });
  } catch (e) {
    failure ??= errorMessage(e) ?? 'gagal';
  }
  if (failure) notify.error(reconcileText(failure, charge.orderId), 12000);
  Object.assign(memory, { saleId: txnId, newSale: false, paid: true, totals: ctx.totals });
  cancelDraftSave();
  useCartStore.getState().clear();
  await deleteDraftCart();
  const { subtotal, tax, toPay } = ctx.totals;
  return finishPayment(
    ctx,
    memory,
    { receiptFallback: { id: txnId, subtotal, tax_amount: tax, total: toPay } },
    notify,
  );
}

/** An ended charge voids its server transaction; the next attempt starts a fresh one. */
export async function voidEndedCharge(ctx: CheckoutContext, gw: GatewayMemory, status: string): Promise<void> {
  const txnId = gw.serverTxnId;
  if (!txnId || ctx.cart.draftTxnId) return;
  gw.serverTxnId = null;
  gw.itemsPosted = 0;
  try {
    await api.post(`/transactions/${encodeURIComponent(txnId)}/void`, {
      reason: `Pembayaran digital ${status.toLowerCase()}`,
    });
  } catch {
    // The service may already have closed it.
  }
}
