// What the checkout lends the split bill: making the transaction, recording payments, charging
// through the gateway, and the three ways the dialog ends.
import type { LocalPaymentInput } from '../writers';
import type { GatewayCharge, ServerPaymentInput } from '../gateway/gateway_api';
import type { BillSplit, SplitMode } from './split_math';

export interface SplitResult {
  index: number;
  amount: number;
  method: string;
  cashReceived: number;
  changeAmount: number;
  approvalCode?: string;
  cardLast4?: string;
  referenceId?: string;
}

export interface SplitOperations {
  createLocalSale(): Promise<string | null>;
  createServerSale(): Promise<string | null>;
  recordOfflinePayment(p: LocalPaymentInput): Promise<void>;
  recordServerPayment(p: ServerPaymentInput): Promise<void>;
  /** Charges through the gateway under the method's gateway id. */
  chargeDigital(method: string, amount: number, transactionId: string): Promise<GatewayCharge>;
  checkCharge(orderId: string): Promise<string>;
  hold(transactionId: string, mode: SplitMode, splits: BillSplit[]): Promise<void>;
  allPaid(results: SplitResult[], received: number, transactionId: string | null, splits: BillSplit[]): Promise<void>;
  voidTransaction(transactionId: string): Promise<void>;
}

/** The paid parts, each numbered as the dialog numbers it (a part of 0 left unpaid keeps its
 *  place, so the receipt and the dialog agree). */
export function splitResults(splits: BillSplit[]): { results: SplitResult[]; received: number } {
  const results = splits.flatMap((p, i) =>
    p.status === 'paid'
      ? [
          {
            index: i + 1,
            amount: p.amount,
            method: p.method ?? 'cash',
            cashReceived: p.cashReceived ?? p.amount,
            changeAmount: p.changeAmount ?? 0,
            ...(p.approvalCode ? { approvalCode: p.approvalCode } : {}),
            ...(p.cardLast4 ? { cardLast4: p.cardLast4 } : {}),
            ...(p.referenceId ? { referenceId: p.referenceId } : {}),
          },
        ]
      : [],
  );
  return { results, received: results.reduce((s, r) => s + r.cashReceived, 0) };
}
