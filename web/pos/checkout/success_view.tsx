import { useState } from 'react';
import { CheckCircle2, Printer } from 'lucide-react';
import { formatCurrency } from '../../ui/money_format';
import type { CheckoutTotals } from '../cart/cart_math';
import { printerWidth } from '../../shared/printer_settings';
import { loadReceiptTemplate, printReceiptText } from '../receipt/print_receipt';
import { splitChangeTotal } from '../receipt/receipt_figures';
import { buildReceiptText } from '../receipt/receipt_layout';
import type { AppliedPromo, ReceiptPayment, SplitPaymentLine } from '../receipt/receipt_types';
import { ReceiptView } from '../receipt/receipt_view';
import type { FinishResult } from './sale_flow';

export interface PaidSale {
  /** Null when the payment is stored but its receipt could not be read. */
  result: FinishResult | null;
  method: string;
  cashReceived: number;
  totals: CheckoutTotals;
  promos: AppliedPromo[];
  /** The checkout wrote the sale itself, so its stored total holds the discounts. */
  newSale: boolean;
  /** The parts of a split bill, in order. */
  splits?: SplitPaymentLine[];
}

const isSplit = (paid: PaidSale) => (paid.splits?.length ?? 0) > 0;

export function receiptPayment(paid: PaidSale): ReceiptPayment {
  const { totals, result } = paid;
  return {
    taxLabel: totals.taxLabel,
    promoDiscount: totals.promoDiscount,
    promos: paid.promos,
    pointsUsed: totals.pointsUsed,
    pointsDiscount: totals.pointsDiscount,
    pointsEarned: result?.pointsEarned ?? 0,
    pointsBalance: result?.pointsBalance ?? 0,
    earnDescription: result?.earnDescription ?? '',
    method: paid.method,
    // A split bill lists its parts instead of one cash line.
    cashReceived: paid.method === 'cash' && !isSplit(paid) ? paid.cashReceived : 0,
    amountCharged: totals.toPay,
    discountsInTransaction: paid.newSale,
    ...(paid.splits && paid.splits.length > 0 ? { splits: paid.splits } : {}),
  };
}

export function SuccessView({ paid, onNew }: { paid: PaidSale; onNew(): void }) {
  const [printing, setPrinting] = useState(false);
  const pay = receiptPayment(paid);
  const splits = paid.splits ?? [];
  const change = isSplit(paid)
    ? splitChangeTotal(splits)
    : paid.method === 'cash'
      ? paid.cashReceived - paid.totals.toPay
      : 0;

  const print = async () => {
    if (!paid.result || printing) return;
    setPrinting(true);
    try {
      const width = printerWidth();
      const text = buildReceiptText(paid.result.receipt, await loadReceiptTemplate(), pay, width);
      await printReceiptText(text, width);
    } finally {
      setPrinting(false);
    }
  };

  return (
    <div
      className="flex h-full min-h-0 flex-1 flex-col items-center gap-4 overflow-auto bg-[var(--bg)] p-6 text-[var(--text)]"
      data-screen="checkout-success"
    >
      <CheckCircle2 size={56} className="text-[var(--success)]" />
      <h1 className="text-2xl font-bold">Pembayaran berhasil</h1>
      <div className="flex flex-wrap justify-center gap-2 text-sm">
        {isSplit(paid) && (
          <span className="rounded-full bg-[var(--bg-info)] px-3 py-1">Split Bill · {splits.length} pembayaran</span>
        )}
        {change > 0 && (
          <span className="rounded-full bg-[var(--bg-success)] px-3 py-1 font-semibold">
            Kembalian: {formatCurrency(change)}
          </span>
        )}
        {(paid.result?.pointsEarned ?? 0) > 0 && (
          <span className="rounded-full bg-[var(--bg-info)] px-3 py-1">
            +{paid.result?.pointsEarned} poin · Saldo {paid.result?.pointsBalance}
          </span>
        )}
        {paid.result?.invoiceNumber && (
          <span className="rounded-full bg-[var(--bg-info)] px-3 py-1">Faktur: {paid.result.invoiceNumber}</span>
        )}
      </div>
      {paid.result && <ReceiptView txn={paid.result.receipt} pay={pay} />}
      <div className="flex gap-2">
        <button
          type="button"
          disabled={!paid.result || printing}
          onClick={() => void print()}
          className="flex items-center gap-2 rounded-xl border border-[var(--border-default)] px-5 py-3 font-semibold disabled:opacity-50"
        >
          <Printer size={18} /> Cetak Struk
        </button>
        <button
          type="button"
          onClick={onNew}
          className="rounded-xl bg-[var(--accent)] px-5 py-3 font-semibold text-white"
        >
          Transaksi Baru
        </button>
      </div>
    </div>
  );
}
