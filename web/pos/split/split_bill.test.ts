// Split-bill arithmetic: which bills finish, which do not, and which methods are charged.
import { describe, expect, it } from 'vitest';
import type { CartItem } from '../../shared/cart_store';
import { gatewayIdFor, paymentLabel } from './split_methods';
import { splitResults } from './split_operations';
import {
  type BillSplit,
  changeAssignment,
  choosePartError,
  equalSplits,
  itemSplits,
  spreadLine,
  splitFigures,
  type SplitMode,
} from './split_math';

const line = (variantId: string, qty: number, price: number): CartItem => ({
  variantId,
  productId: '',
  categoryId: null,
  name: variantId,
  variantName: '',
  price,
  qty,
});
const ITEMS = [line('a', 2, 15000), line('b', 1, 10000)];
const paid = (amount: number): BillSplit => ({ id: `p${amount}`, amount, status: 'paid', method: 'cash' });
const open = (amount: number): BillSplit => ({ id: `o${amount}`, amount, status: 'pending' });

describe('equal shares', () => {
  it.each([
    [100000, 3, [33333, 33333, 33334]],
    [10, 4, [2, 2, 2, 4]],
    [5, 20, [...Array(19).fill(0), 5]],
  ])('%i among %i', (total, n, shares) => {
    expect(equalSplits(total, n).map((p) => p.amount)).toEqual(shares);
  });
});

describe('when a bill may finish', () => {
  const table: [string, BillSplit[], number, SplitMode, boolean][] = [
    ['every part paid', [paid(60000), paid(40000)], 100000, 'amount', true],
    // A part of 0 has nothing to pay and cannot be chosen, so it must not hold the bill open.
    ['paid parts and a part of 0', [paid(100000), open(0)], 100000, 'amount', true],
    [
      'equal shares of a tiny total with zero parts',
      [paid(0), open(0), paid(5)].map((p, i) => (i === 2 ? p : { ...p, status: 'pending' as const })),
      5,
      'equal',
      true,
    ],
    ['one part still unpaid', [paid(60000), open(40000)], 100000, 'amount', false],
    ['parts paid but short of the total', [paid(60000), open(0)], 100000, 'amount', false],
    ['no parts', [], 100000, 'amount', false],
  ];
  it.each(table)('%s', (_, splits, total, mode, finishable) => {
    expect(splitFigures(splits, total, mode, []).finishable).toBe(finishable);
  });
});

describe('the results of a finished bill', () => {
  it('number the paid parts as the dialog does, past a part of 0 left unpaid', () => {
    const parts: BillSplit[] = [
      open(0),
      { ...paid(60000), cashReceived: 70000, changeAmount: 10000 },
      { ...paid(40000), method: 'qris', referenceId: 'ord-1' },
    ];
    const { results, received } = splitResults(parts);
    expect(results.map((r) => [r.index, r.method, r.amount, r.cashReceived, r.changeAmount])).toEqual([
      [2, 'cash', 60000, 70000, 10000],
      [3, 'qris', 40000, 40000, 0],
    ]);
    expect(received).toBe(110000);
  });
});

describe('item mode', () => {
  const total = 44400; // 40,000 with tax
  it('only some items assigned: the part takes the whole total but may not be paid', () => {
    let s = itemSplits(2);
    s = changeAssignment(s, ITEMS, total, 0, 'a', 1);
    expect(s.map((p) => p.amount)).toEqual([total, 0]);
    expect(splitFigures(s, total, 'item', ITEMS).exact).toBe(false);
    expect(choosePartError(s, 0, total, 'item', ITEMS)).toBe('Semua item harus dibagikan ke split sebelum dibayar');
  });

  it('everything assigned: the parts sum exactly to the total and the bill finishes once paid', () => {
    let s = itemSplits(3);
    s = changeAssignment(s, ITEMS, total, 0, 'a', 1);
    s = changeAssignment(s, ITEMS, total, 1, 'a', 1);
    s = changeAssignment(s, ITEMS, total, 2, 'b', 1);
    expect(s.reduce((a, p) => a + p.amount, 0)).toBe(total);
    expect(choosePartError(s, 0, total, 'item', ITEMS)).toBeNull();
    const allPaid = s.map((p) => ({ ...p, status: 'paid' as const }));
    expect(splitFigures(allPaid, total, 'item', ITEMS).finishable).toBe(true);
  });

  it('never assigns more than a line has, nor below 0', () => {
    let s = itemSplits(2);
    for (let i = 0; i < 3; i += 1) s = changeAssignment(s, ITEMS, total, 0, 'a', 1);
    expect(s[0].itemAssignments?.a).toBe(2);
    s = changeAssignment(s, ITEMS, total, 1, 'a', 1);
    expect(s[1].itemAssignments?.a ?? 0).toBe(0);
    s = changeAssignment(s, ITEMS, total, 1, 'a', -1);
    expect(s[1].itemAssignments?.a ?? 0).toBe(0);
  });

  it('spreads a line over the parts, the first ones taking the extra, and keeps fractions', () => {
    const s = spreadLine(itemSplits(3), [line('w', 7.5, 1000)], 7500, 'w');
    expect(s.map((p) => p.itemAssignments?.w)).toEqual([3, 2, 2.5]);
    expect(s.reduce((a, p) => a + p.amount, 0)).toBe(7500);
  });
});

describe('digital methods are charged through the gateway', () => {
  it.each([
    ['qris', 'qris'],
    ['gopay', 'ewallet_gopay'],
    ['shopeepay', 'ewallet_shopeepay'],
    ['ovo', 'ewallet_ovo'],
    ['dana', 'ewallet_dana'],
    ['bank_bca', 'va_bca'],
    ['bank_bni', 'va_bni'],
    ['bank_bri', 'va_bri'],
    ['bank_mandiri', 'va_mandiri'],
    ['bank_permata', 'va_permata'],
    ['ewallet_linkaja', 'ewallet_linkaja'],
    ['va_bsi', 'va_bsi'],
  ])('%s is charged as %s', (method, gatewayId) => {
    expect(gatewayIdFor(method)).toBe(gatewayId);
  });

  it.each(['cash', 'qris_toko', 'edc_debit', 'edc_credit', 'edc_gpn', 'credit'])(
    '%s is paid at the counter',
    (method) => {
      expect(gatewayIdFor(method)).toBeNull();
    },
  );

  it.each([
    ['ewallet_gopay', 'GoPay'],
    ['va_bca', 'Transfer BCA'],
    ['qris', 'QRIS'],
    ['ewallet_linkaja', 'ewallet linkaja'],
    ['gift_card', 'gift card'],
  ])('labels %s as %s', (method, label) => {
    expect(paymentLabel(method)).toBe(label);
  });
});
