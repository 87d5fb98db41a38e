import { describe, expect, it } from 'vitest';
import {
  canAddMore,
  computeTotals,
  parseQuantityText,
  pointChoices,
  quickCashAmounts,
  tileColour,
  TILE_COLOURS,
} from './cart_math';

const base = { promoDiscount: 0, pointsValue: 0, pointsChosen: 0, pointsBalance: 0 };

describe('checkout totals', () => {
  it.each([
    { name: 'exclusive 11%', subtotal: 100_000, tax: { ppn_rate: 0.11 }, expTax: 11_000, toPay: 111_000 },
    {
      name: 'inclusive 11%',
      subtotal: 100_000,
      tax: { ppn_rate: 0.11, include_tax: true },
      expTax: 9_910,
      toPay: 100_000,
    },
    { name: 'no configuration: 10%', subtotal: 100_000, tax: null, expTax: 10_000, toPay: 110_000 },
    {
      name: 'include_tax must be exactly true',
      subtotal: 100_000,
      tax: { ppn_rate: 0.11, include_tax: 1 as unknown as boolean },
      expTax: 11_000,
      toPay: 111_000,
    },
    { name: 'rate 0', subtotal: 47_500, tax: { ppn_rate: 0 }, expTax: 0, toPay: 47_500 },
  ])('$name', ({ subtotal, tax, expTax, toPay }) => {
    const t = computeTotals({ ...base, subtotal, taxConfig: tax });
    expect([t.tax, t.toPay]).toEqual([expTax, toPay]);
  });

  it('labels the tax "PPN" only for tax type ppn', () => {
    expect(computeTotals({ ...base, subtotal: 1, taxConfig: { tax_type: 'ppn' } }).taxLabel).toBe('PPN');
    expect(computeTotals({ ...base, subtotal: 1, taxConfig: { tax_type: 'pb1' } }).taxLabel).toBe('Pajak');
  });

  it.each([
    // gross 50.000, 100 per point, at most 10%: 50 points; the balance and the choice cap it further
    { chosen: 50, balance: 80, maxPct: 10, promo: 0, redeemable: 50, used: 50, toPay: 45_000 },
    { chosen: 200, balance: 30, maxPct: 10, promo: 0, redeemable: 50, used: 30, toPay: 47_000 },
    // without a maximum all but one rupiah may be paid with points
    { chosen: 1000, balance: 1000, maxPct: null, promo: 0, redeemable: 499, used: 499, toPay: 100 },
    // a promotion covering the whole bill leaves no room for points, and still 1 to pay
    { chosen: 10, balance: 10, maxPct: null, promo: 60_000, redeemable: 0, used: 0, toPay: 1 },
  ])(
    'points: chosen $chosen, balance $balance, max $maxPct%, promo $promo',
    ({ chosen, balance, maxPct, promo, redeemable, used, toPay }) => {
      const t = computeTotals({
        subtotal: 50_000,
        taxConfig: { ppn_rate: 0 },
        promoDiscount: promo,
        pointsValue: 100,
        maxRedeemPercent: maxPct,
        pointsChosen: chosen,
        pointsBalance: balance,
      });
      expect({
        redeemable: t.redeemablePoints,
        used: t.pointsUsed,
        discount: t.pointsDiscount,
        toPay: t.toPay,
      }).toEqual({
        redeemable,
        used,
        discount: used * 100,
        toPay,
      });
    },
  );

  it('hides point choices that are zero or repeat another', () => {
    expect(pointChoices(50, 80)).toEqual([{ label: 'Maks', points: 50 }]);
    expect(pointChoices(500, 120)).toEqual([
      { label: 'Maks', points: 120 },
      { label: '50', points: 50 },
      { label: '100', points: 100 },
    ]);
    expect(pointChoices(0, 100)).toEqual([]);
  });

  it.each([
    { toPay: 47_500, list: [47_500, 48_000, 50_000, 60_000, 100_000] },
    { toPay: 50_000, list: [50_000, 60_000, 100_000] },
    { toPay: 1, list: [1, 1_000, 5_000, 10_000, 20_000] },
    { toPay: 123_456, list: [123_456, 124_000, 125_000, 130_000, 140_000] },
  ])('quick cash for $toPay', ({ toPay, list }) => {
    expect(quickCashAmounts(toPay)).toEqual(list);
  });
});

describe('cart lines', () => {
  it.each([
    ['1,5', 1.5],
    ['2', 2],
    [' 3 ', 3],
    ['0,25', 0.25],
    ['0', null],
    ['-1', null],
    ['', null],
    ['abc', null],
    ['1,5,2', null],
    ['Infinity', null],
  ])('quantity text %j reads as %j', (text, value) => {
    expect(parseQuantityText(text)).toBe(value);
  });

  it.each([
    { stock: 2, inCart: 2, ok: false },
    { stock: 2, inCart: 1, ok: true },
    { stock: 2.7, inCart: 2, ok: false },
    { stock: 2.7, inCart: 1, ok: true },
    { stock: 0, inCart: 0, ok: false },
    { stock: -3, inCart: 0, ok: false },
    { stock: undefined, inCart: 10_000, ok: true },
  ])('stock $stock with $inCart in the cart: may add = $ok', ({ stock, inCart, ok }) => {
    expect(canAddMore(stock, inCart)).toBe(ok);
  });

  it('picks tile colours from the name hash', () => {
    // h("A") = 65, h("AB") = 66 + 65*31 = 2081
    expect(tileColour('A')).toBe(TILE_COLOURS[5]);
    expect(tileColour('AB')).toBe(TILE_COLOURS[1]);
    expect(tileColour('')).toBe(TILE_COLOURS[0]);
    // long names wrap through 32 bits and still land in the table
    expect(TILE_COLOURS).toContain(tileColour('Nasi Goreng Spesial Telur Ceplok Dua Dengan Kerupuk'));
  });
});
