// The payment gateway as the cloud service offers it: the server transaction a charge belongs
// to, the charge itself, and its status.
import { api } from '../../cloud/api';
import type { CartItem, OrderType } from '../../shared/cart_store';
import { httpStatus, serverError } from '../api_errors';

export const GATEWAY_POLL_MS = 3000;

/** "QRIS", "EWALLET_DANA", "VA_BCA": the name the service takes for a gateway id. */
export function gatewayMethodName(id: string): string | null {
  if (id === 'qris') return 'QRIS';
  if (id.startsWith('ewallet_')) return `EWALLET_${id.slice(8).toUpperCase()}`;
  if (id.startsWith('va_')) return `VA_${id.slice(3).toUpperCase()}`;
  return null;
}

export interface ServerSaleInput {
  outletId: string;
  customerId: string | null;
  orderType: OrderType;
  tableNumber: string;
  guestCount: number;
  notes: string;
  items: CartItem[];
}

/** What one checkout has sent to the service, so a retry continues instead of starting over. */
export interface GatewayMemory {
  serverTxnId: string | null;
  /** Cart lines already added to the server transaction, in cart order. */
  itemsPosted: number;
}

export function freshGatewayMemory(): GatewayMemory {
  return { serverTxnId: null, itemsPosted: 0 };
}

/** The server transaction of the cart, made once: a retry after a failed charge, or after a
 *  line failed to post, reuses it and posts only the lines still missing. */
export async function ensureServerTransaction(input: ServerSaleInput, memory: GatewayMemory): Promise<string> {
  if (!memory.serverTxnId) {
    const body: Record<string, unknown> = { outlet_id: input.outletId, order_type: input.orderType };
    if (input.customerId) body.customer_id = input.customerId;
    if (input.tableNumber) body.table_number = input.tableNumber;
    if (input.guestCount > 0) body.guest_count = input.guestCount;
    if (input.notes) body.notes = input.notes;
    const res = await api.post('/transactions', body);
    const id = (res.data as { id?: unknown } | null)?.id;
    if (typeof id !== 'string' || id === '') throw new Error('Gagal membuat transaksi server');
    memory.serverTxnId = id;
    memory.itemsPosted = 0;
  }
  const id = memory.serverTxnId;
  while (memory.itemsPosted < input.items.length) {
    const line = input.items[memory.itemsPosted];
    await api.post(`/transactions/${encodeURIComponent(id)}/items`, { variant_id: line.variantId, quantity: line.qty });
    memory.itemsPosted += 1;
  }
  return id;
}

export interface GatewayCharge {
  orderId: string;
  method: string;
  /** Dynamic QRIS: the code's text; e-wallet: its checkout link. */
  qrString: string | null;
  accountNumber: string | null;
  bankName: string | null;
}

const text = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : null);

export async function createCharge(args: {
  outletId: string;
  txnId: string;
  method: string;
  amount: number;
  phone?: string;
}): Promise<GatewayCharge> {
  const name = gatewayMethodName(args.method);
  if (!name) throw new Error(`Metode ${args.method} belum didukung.`);
  const body: Record<string, unknown> = {
    outlet_id: args.outletId,
    pos_transaction_id: args.txnId,
    payment_method: name,
    amount: args.amount,
  };
  if (args.phone) body.customer_phone = args.phone;
  const res = await api.post('/xendit-pos/payments', body);
  const d = (res.data ?? {}) as Record<string, unknown>;
  const orderId = text(d.id);
  if (!orderId) throw new Error('Gagal membuat pembayaran');
  return {
    orderId,
    method: args.method,
    qrString: text(d.qr_string) ?? text(d.checkout_url),
    accountNumber: text(d.account_number),
    bankName: text(d.bank_name),
  };
}

/** The charge's status; "PENDING" when the service does not say. */
export async function checkCharge(orderId: string): Promise<string> {
  try {
    const res = await api.get(`/xendit-pos/payments/${encodeURIComponent(orderId)}/status`);
    return text((res.data as { status?: unknown } | null)?.status) ?? 'PENDING';
  } catch {
    return 'PENDING';
  }
}

export type ChargeState = 'paid' | 'ended' | 'waiting';

/** The checkout reads the gateway's own words only. */
export function checkoutChargeState(status: string): ChargeState {
  if (status === 'PAID') return 'paid';
  if (status === 'EXPIRED' || status === 'FAILED') return 'ended';
  return 'waiting';
}

/** The split bill also reads the provider-style words. */
export function splitChargeState(status: string): ChargeState {
  if (['PAID', 'SETTLED', 'paid', 'settlement', 'capture'].includes(status)) return 'paid';
  if (['EXPIRED', 'FAILED', 'expire', 'expired', 'cancel', 'cancelled', 'deny'].includes(status)) return 'ended';
  return 'waiting';
}

export interface PollHandlers {
  onPaid(): void;
  onEnded(status: string): void;
}

/** Asks every interval, one question at a time, until paid or ended; answers the stop. */
export function pollCharge(
  orderId: string,
  read: (status: string) => ChargeState,
  handlers: PollHandlers,
  intervalMs = GATEWAY_POLL_MS,
  check = checkCharge,
): () => void {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const tick = async () => {
    const status = await check(orderId);
    if (stopped) return;
    const state = read(status);
    if (state === 'paid') {
      stopped = true;
      handlers.onPaid();
    } else if (state === 'ended') {
      stopped = true;
      handlers.onEnded(status);
    } else timer = setTimeout(() => void tick(), intervalMs);
  };
  timer = setTimeout(() => void tick(), intervalMs);
  return () => {
    stopped = true;
    if (timer) clearTimeout(timer);
  };
}

export interface ServerPaymentInput {
  transactionId: string;
  method: string;
  amount: number;
  receivedAmount?: number;
  referenceId?: string;
  /** Made once per payment by the page: the service answers a repeat with the first payment. */
  paymentId?: string;
}

export async function recordServerPayment(p: ServerPaymentInput): Promise<void> {
  try {
    await api.post('/payments', {
      ...(p.paymentId ? { id: p.paymentId } : {}),
      transaction_id: p.transactionId,
      method: p.method,
      amount: p.amount,
      received_amount: p.receivedAmount ?? p.amount,
      reference_id: p.referenceId,
    });
  } catch (e) {
    throw new Error(
      `/payments ${httpStatus(e) ?? '?'}: ${serverError(e) ?? (e instanceof Error ? e.message : 'unknown')}`,
    );
  }
}

export function reconcileText(cause: string, orderId: string): string {
  return `Gateway sudah diterima tapi gagal disimpan ke server: ${cause.slice(0, 150)}.\nOrder ID: ${orderId} — catat untuk rekonsiliasi manual.`;
}

export function isOvo(method: string): boolean {
  return method === 'ewallet_ovo';
}
