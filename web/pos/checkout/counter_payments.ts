// The payments settled at the counter, checked and shaped for the local payment writer.
import { formatCurrency } from '../../ui/money_format';
import { CARD_HEADINGS, type CardMethodId } from './payment_methods';
import type { CounterPayment } from './sale_flow';

export type Checked = { ok: true; payment: CounterPayment } | { ok: false; error: string };

export function cashPayment(toPay: number, received: number): Checked {
  if (received < toPay) return { ok: false, error: 'Uang tidak cukup' };
  return {
    ok: true,
    payment: { method: 'cash', amount: toPay, receivedAmount: received, changeAmount: received - toPay },
  };
}

export function qrisTokoPayment(toPay: number, confirmed: boolean): Checked {
  if (!confirmed) return { ok: false, error: 'Konfirmasi pembayaran dulu' };
  return { ok: true, payment: { method: 'qris_toko', amount: toPay, receivedAmount: toPay } };
}

export function cardPayment(method: CardMethodId, toPay: number, approvalCode: string, lastFour: string): Checked {
  const code = approvalCode.trim();
  if (code === '') return { ok: false, error: 'Masukkan approval code' };
  const four = lastFour.trim();
  return {
    ok: true,
    payment: {
      method,
      amount: toPay,
      receivedAmount: toPay,
      approvalCode: code,
      ...(four ? { cardLastFour: four } : {}),
      cardBrand: CARD_HEADINGS[method].brand,
    },
  };
}

export interface CustomerCredit {
  credit_limit: number | null;
  outstanding_balance: number;
  credit_status: string;
}

export function creditRemaining(credit: CustomerCredit): number {
  return (credit.credit_limit ?? 0) - credit.outstanding_balance;
}

export function creditPayment(toPay: number, customerId: string | null, credit: CustomerCredit | null): Checked {
  if (!customerId) return { ok: false, error: 'Pilih pelanggan terlebih dahulu' };
  if (!credit || credit.credit_limit === null) return { ok: false, error: 'Pelanggan belum memiliki limit kredit' };
  const remaining = creditRemaining(credit);
  if (toPay > remaining + 0.01)
    return { ok: false, error: `Melebihi sisa limit kredit (${formatCurrency(remaining)})` };
  return { ok: true, payment: { method: 'credit', amount: toPay, receivedAmount: 0 } };
}

export const PAYMENT_TERMS = [
  { id: 'Net7', label: 'Net 7 hari' },
  { id: 'Net14', label: 'Net 14 hari' },
  { id: 'Net30', label: 'Net 30 hari' },
  { id: 'Net60', label: 'Net 60 hari' },
] as const;
