// Part-paid split bills kept in the web view's local storage, to be continued later.
import type { TaxConfig } from '../../cloud/entities';
import type { CartItem } from '../../shared/cart_store';
import { type CheckoutTotals, computeTotals } from '../cart/cart_math';
import type { AppliedPromo } from '../receipt/receipt_types';
import type { BillSplit, SplitMode } from './split_math';

export interface HeldSplitBill {
  txnId: string;
  outletId: string | null;
  userId: string | null;
  orgId: string | null;
  txnNumber: string | null;
  total: number;
  subtotal: number;
  cartItems: CartItem[];
  tableNumber: string;
  customerName: string;
  mode: SplitMode;
  splits: BillSplit[];
  createdAt?: string;
  updatedAt?: string;
  /** What the checkout knew when the bill was held: the points and promotions behind `total`,
   *  and whose points they were. Bills held by earlier versions lack them. */
  totals?: CheckoutTotals;
  customerId?: string | null;
  promos?: AppliedPromo[];
}

interface IndexEntry {
  txnId: string;
  outletId: string | null;
  userId: string | null;
  updatedAt: string;
}

const PREFIX = 'quilby_split_session_';
const INDEX_KEY = 'quilby_split_sessions_index';

function readIndex(): IndexEntry[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(INDEX_KEY) ?? '[]');
    return Array.isArray(parsed)
      ? parsed.filter((e): e is IndexEntry => !!e && typeof (e as IndexEntry).txnId === 'string')
      : [];
  } catch {
    return [];
  }
}

function writeIndex(entries: IndexEntry[]): void {
  localStorage.setItem(INDEX_KEY, JSON.stringify(entries));
}

/** Stamps and stores the bill; a full storage is the caller's to report. */
export function saveHeldSplitBill(bill: HeldSplitBill): HeldSplitBill {
  const now = new Date().toISOString();
  const stored = { ...bill, createdAt: bill.createdAt ?? now, updatedAt: now };
  localStorage.setItem(PREFIX + bill.txnId, JSON.stringify(stored));
  writeIndex([
    ...readIndex().filter((e) => e.txnId !== bill.txnId),
    { txnId: bill.txnId, outletId: bill.outletId, userId: bill.userId, updatedAt: now },
  ]);
  return stored;
}

export function loadHeldSplitBill(txnId: string): HeldSplitBill | null {
  try {
    const text = localStorage.getItem(PREFIX + txnId);
    if (!text) return null;
    const parsed = JSON.parse(text) as HeldSplitBill;
    return parsed && typeof parsed === 'object' && Array.isArray(parsed.splits) ? parsed : null;
  } catch {
    return null;
  }
}

export function removeHeldSplitBill(txnId: string): void {
  try {
    localStorage.removeItem(PREFIX + txnId);
    writeIndex(readIndex().filter((e) => e.txnId !== txnId));
  } catch {
    // Nothing to undo: a stale entry is dropped by the next listing.
  }
}

export function listHeldSplitBills(outletId?: string | null, userId?: string | null): HeldSplitBill[] {
  const index = readIndex();
  const bills: HeldSplitBill[] = [];
  const missing = new Set<string>();
  for (const entry of index) {
    if (outletId && entry.outletId !== outletId) continue;
    if (userId && entry.userId !== userId) continue;
    const bill = loadHeldSplitBill(entry.txnId);
    if (bill) bills.push(bill);
    else missing.add(entry.txnId);
  }
  if (missing.size > 0) {
    try {
      writeIndex(index.filter((e) => !missing.has(e.txnId)));
    } catch {
      // Listing never fails for a tidy-up.
    }
  }
  return bills.sort((a, b) => (b.updatedAt ?? '').localeCompare(a.updatedAt ?? ''));
}

export interface HeldProgress {
  paidCount: number;
  count: number;
  paidAmount: number;
  remaining: number;
  percent: number;
}

export function heldSplitBillProgress(bill: HeldSplitBill): HeldProgress {
  const paid = bill.splits.filter((p) => p.status === 'paid');
  const paidAmount = paid.reduce((s, p) => s + p.amount, 0);
  return {
    paidCount: paid.length,
    count: bill.splits.length,
    paidAmount,
    remaining: Math.max(0, bill.total - paidAmount),
    percent: bill.total > 0 ? Math.round((paidAmount / bill.total) * 100) : 0,
  };
}

/** The figures a resumed bill is paid and printed with: always the amount it was held at, not
 *  what the cart would cost without the points or promotions taken off it. */
export function resumedTotals(bill: HeldSplitBill, taxConfig: TaxConfig | null): CheckoutTotals {
  const base =
    bill.totals ??
    computeTotals({
      subtotal: bill.subtotal,
      taxConfig,
      promoDiscount: 0,
      pointsValue: 0,
      pointsChosen: 0,
      pointsBalance: 0,
    });
  return { ...base, toPay: bill.total };
}
