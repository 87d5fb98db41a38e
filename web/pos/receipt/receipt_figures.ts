// The money figures a receipt shows, shared by the printed text and the preview, so both say
// the same: TOTAL is what was charged and each discount appears once.
import type { ReceiptPayment, ReceiptTransaction, SplitPaymentLine } from './receipt_types';
import { baseMethodId } from '../split/split_methods';

export function num(value: unknown): number {
  const n =
    typeof value === 'number'
      ? value
      : typeof value === 'string'
        ? Number(value)
        : typeof value === 'bigint'
          ? Number(value)
          : NaN;
  return Number.isFinite(n) ? n : 0;
}

export interface ReceiptFigures {
  subtotal: number;
  tax: number;
  /** Discounts of the transaction other than the checkout's promotions and points. */
  otherDiscount: number;
  promoDiscount: number;
  pointsUsed: number;
  pointsDiscount: number;
  total: number;
  /** Cash handed over, when the sale was paid in cash (not split). */
  cashReceived: number;
  change: number;
}

export function receiptFigures(txn: ReceiptTransaction, pay: ReceiptPayment = {}): ReceiptFigures {
  const promoDiscount = Math.max(0, num(pay.promoDiscount));
  const pointsDiscount = Math.max(0, num(pay.pointsDiscount));
  const storedDiscount = Math.max(0, num(txn.discount_amount));
  const otherDiscount = pay.discountsInTransaction
    ? Math.max(0, storedDiscount - promoDiscount - pointsDiscount)
    : storedDiscount;
  let total: number;
  if (pay.amountCharged !== undefined && pay.amountCharged !== null) total = num(pay.amountCharged);
  else if (pay.discountsInTransaction) total = num(txn.total);
  else
    total =
      promoDiscount > 0 || pointsDiscount > 0
        ? Math.max(1, num(txn.total) - promoDiscount - pointsDiscount)
        : num(txn.total);
  const cashReceived = num(pay.cashReceived);
  return {
    subtotal: num(txn.subtotal),
    tax: num(txn.tax_amount),
    otherDiscount,
    promoDiscount,
    pointsUsed: Math.max(0, num(pay.pointsUsed)),
    pointsDiscount,
    total,
    cashReceived,
    change: cashReceived > 0 ? Math.max(0, cashReceived - total) : 0,
  };
}

/** A split part's line: a cash part shows the cash handed over. */
export function splitShown(part: SplitPaymentLine): number {
  return part.method === 'cash' && num(part.cashReceived) > 0 ? num(part.cashReceived) : part.amount;
}

export function splitChangeTotal(parts: readonly SplitPaymentLine[]): number {
  return parts.reduce((sum, part) => sum + num(part.changeAmount), 0);
}

/** The receipt's number; a sale whose record could not be read back shows its id instead. */
export function receiptNumber(txn: ReceiptTransaction): string {
  return txn.transaction_number || txn.id || '';
}

const METHOD_LABELS: Record<string, string> = {
  cash: 'Tunai',
  qris: 'QRIS',
  qris_toko: 'QRIS Toko',
  gopay: 'GoPay',
  shopeepay: 'ShopeePay',
  ovo: 'OVO',
  dana: 'DANA',
  edc_debit: 'Kartu Debit',
  edc_credit: 'Kartu Kredit',
  edc_gpn: 'Kartu GPN',
  bank_bca: 'Transfer BCA',
  bank_bni: 'Transfer BNI',
  bank_bri: 'Transfer BRI',
  bank_mandiri: 'Transfer Mandiri',
  bank_permata: 'Transfer Permata',
};

export function methodLabel(method: string | null | undefined): string {
  if (!method) return 'Tunai';
  // Gateway ids ("ewallet_gopay", "va_bca") print as the method the shop enabled.
  return METHOD_LABELS[baseMethodId(method)] ?? method;
}

export function orderTypeLabel(type: string): string {
  if (type === 'dine_in') return 'Dine In';
  if (type === 'takeaway') return 'Take Away';
  if (type === 'delivery') return 'Delivery';
  return type;
}

// SQLite's own default time text has no zone; it is UTC.
function parseTime(text: string): Date {
  const sqlite = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}(:\d{2}(\.\d+)?)?$/.test(text);
  return new Date(sqlite ? `${text.replace(' ', 'T')}Z` : text);
}

/** "05 Jan 2025 09.07" in the machine's local time. */
export function receiptDate(txn: ReceiptTransaction): string {
  const text = txn.completed_at || txn.created_at;
  if (!text) return '';
  const d = parseTime(text);
  if (Number.isNaN(d.getTime())) return text;
  const day = d.toLocaleDateString('id-ID', { day: '2-digit', month: 'short', year: 'numeric' });
  const time = d.toLocaleTimeString('id-ID', { hour: '2-digit', minute: '2-digit' });
  return `${day} ${time}`;
}
