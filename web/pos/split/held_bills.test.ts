// Held split bills in local storage: the round trip, the listing and its tidy-up.
import { beforeEach, describe, expect, it } from 'vitest';
import { computeTotals } from '../cart/cart_math';
import {
  heldSplitBillProgress,
  type HeldSplitBill,
  listHeldSplitBills,
  loadHeldSplitBill,
  removeHeldSplitBill,
  resumedTotals,
  saveHeldSplitBill,
} from './held_bills';

const bill = (txnId: string, outletId: string, over: Partial<HeldSplitBill> = {}): HeldSplitBill => ({
  txnId,
  outletId,
  userId: 'u1',
  orgId: 'org',
  txnNumber: `TRX-${txnId}`,
  total: 90000,
  subtotal: 81081,
  cartItems: [
    { variantId: 'v1', productId: 'p1', categoryId: null, name: 'Kopi', variantName: '', price: 1500.5, qty: 1.25 },
  ],
  tableNumber: '7',
  customerName: 'Budi',
  mode: 'equal',
  splits: [
    { id: 'a', amount: 30000, status: 'paid', method: 'cash', cashReceived: 50000, changeAmount: 20000 },
    { id: 'b', amount: 30000, status: 'pending' },
    { id: 'c', amount: 30000, status: 'pending' },
  ],
  ...over,
});

beforeEach(() => localStorage.clear());

describe('held split bills', () => {
  it('come back exactly as held, stamped, and keep their first creation time when held again', () => {
    const first = saveHeldSplitBill(bill('t1', 'o1'));
    expect(loadHeldSplitBill('t1')).toEqual(first);
    expect(first.createdAt).toBeTruthy();
    const again = saveHeldSplitBill({
      ...bill('t1', 'o1', { createdAt: first.createdAt }),
      splits: first.splits.map((p) => ({ ...p, status: 'paid' as const })),
    });
    expect(again.createdAt).toBe(first.createdAt);
    expect(JSON.parse(localStorage.getItem('quilby_split_sessions_index') ?? '[]')).toHaveLength(1);
    expect(localStorage.getItem('quilby_split_session_t1')).not.toBeNull();
  });

  it('list by outlet, newest first, and drop index entries whose bill is gone', () => {
    saveHeldSplitBill(bill('t1', 'o1', {}));
    saveHeldSplitBill(bill('t2', 'o2'));
    const t3 = saveHeldSplitBill(bill('t3', 'o1'));
    // Same millisecond is possible: make the order plain.
    localStorage.setItem('quilby_split_session_t3', JSON.stringify({ ...t3, updatedAt: '2999-01-01T00:00:00.000Z' }));
    expect(listHeldSplitBills('o1').map((b) => b.txnId)).toEqual(['t3', 't1']);
    localStorage.removeItem('quilby_split_session_t1');
    expect(
      listHeldSplitBills()
        .map((b) => b.txnId)
        .sort(),
    ).toEqual(['t2', 't3']);
    expect(
      JSON.parse(localStorage.getItem('quilby_split_sessions_index') ?? '[]')
        .map((e: { txnId: string }) => e.txnId)
        .sort(),
    ).toEqual(['t2', 't3']);
    removeHeldSplitBill('t2');
    expect(loadHeldSplitBill('t2')).toBeNull();
  });

  it('report their progress', () => {
    expect(heldSplitBillProgress(bill('t1', 'o1'))).toEqual({
      paidCount: 1,
      count: 3,
      paidAmount: 30000,
      remaining: 60000,
      percent: 33,
    });
    expect(heldSplitBillProgress(bill('t1', 'o1', { total: 0 })).percent).toBe(0);
  });
});

describe('a resumed bill', () => {
  const ppn = { ppn_rate: 0.11, tax_type: 'ppn' };
  // 81,081 + 11% is 90,000; 50 points of 100 took 5,000 off it.
  const withPoints = computeTotals({
    subtotal: 81081,
    taxConfig: ppn,
    promoDiscount: 0,
    pointsValue: 100,
    pointsChosen: 50,
    pointsBalance: 120,
  });
  it.each<[string, Partial<HeldSplitBill>, Record<string, number>]>([
    [
      'keeps the figures it was held with',
      { total: 85000, totals: withPoints },
      { toPay: 85000, pointsUsed: 50, pointsDiscount: 5000 },
    ],
    [
      'held before the figures were kept: still the amount it was held at',
      { total: 85000 },
      { toPay: 85000, subtotal: 81081, tax: 8919, pointsUsed: 0 },
    ],
  ])('%s', (_, over, expected) => {
    expect(resumedTotals(bill('t1', 'o1', over), ppn)).toMatchObject(expected);
  });
});
