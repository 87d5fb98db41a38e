import { describe, expect, it } from 'vitest';
import { adjustmentAmount, inventoryCsvRows, minimumStock, movementLook, stockStatus } from './inventory_rules';

describe('the stock status', () => {
  it.each([
    { quantity: 0, min_stock: 0, status: 'Habis' },
    { quantity: -2, min_stock: 5, status: 'Habis' },
    { quantity: 3, min_stock: 0, status: 'Aman' },
    { quantity: 3, min_stock: 3, status: 'Menipis' },
    { quantity: 3.5, min_stock: 3, status: 'Aman' },
  ])('$quantity with minimum $min_stock is $status', ({ quantity, min_stock, status }) => {
    expect(stockStatus({ quantity, min_stock })).toBe(status);
  });
});

describe('the adjust dialog', () => {
  it.each([
    { text: '-5', amount: -5 },
    { text: '2.5', amount: 2.5 },
    { text: '0', amount: null },
    { text: '', amount: null },
    { text: 'lima', amount: null },
  ])('reads the amount "$text" as $amount', ({ text, amount }) => {
    expect(adjustmentAmount(text)).toBe(amount);
  });

  it.each([
    { text: '2.5', min: 2.5 },
    { text: '0', min: 0 },
    { text: '-1', min: null },
    { text: 'x', min: null },
  ])('reads the minimum "$text" as $min', ({ text, min }) => {
    expect(minimumStock(text)).toBe(min);
  });
});

describe('movement labels', () => {
  it('names the known types and shows an unknown one as it came', () => {
    expect(movementLook('sale')).toEqual({ label: 'Penjualan', badge: 'warning' });
    expect(movementLook('refund')).toEqual({ label: 'refund', badge: 'neutral' });
    expect(movementLook('constructor')).toEqual({ label: 'constructor', badge: 'neutral' });
  });
});

describe('the CSV of the shown rows', () => {
  it('writes the status by the same rule as the table', () => {
    expect(
      inventoryCsvRows([
        {
          id: 'i1',
          variant_id: 'v1',
          outlet_id: 'o1',
          product_name: 'Kopi',
          sku: 'K1',
          quantity: 0,
          min_stock: 0,
          unit: 'pcs',
        },
        { id: 'i2', variant_id: 'v2', outlet_id: 'o1', product_name: null, quantity: 3, min_stock: 3, unit: 'kg' },
      ]),
    ).toEqual([
      ['Kopi', 'K1', 0, 0, 'pcs', 'Habis'],
      ['', '', 3, 3, 'kg', 'Menipis'],
    ]);
  });
});
