import { describe, expect, it } from 'vitest';
import type { Product } from './catalogue_api';
import { costTotal, formFromProduct, marginPercent, productBody, productCsvRows } from './product_rules';

describe('the margin', () => {
  it.each([
    { price: 10_000, cost: 6_500, margin: 35 },
    { price: 0, cost: 500, margin: null },
    { price: null, cost: 0, margin: null },
    // Half away from zero: Math.round(-12.5) would give -12.
    { price: 1_000, cost: 1_125, margin: -13 },
    { price: 1_000, cost: 875, margin: 13 },
    { price: 1_000, cost: 1_004, margin: 0 },
  ])('price $price and cost $cost give $margin', ({ price, cost, margin }) => {
    expect(marginPercent(price, cost)).toBe(margin);
  });
});

describe('the cost calculator', () => {
  it('adds quantity times unit price and counts what does not read as 0', () => {
    expect(
      costTotal([
        { name: 'Tepung', qty: '0.25', unitPrice: '12000' },
        { name: 'Gula', qty: '2', unitPrice: '1500.5' },
        { name: 'Kemasan', qty: 'satu', unitPrice: '800' },
      ]),
    ).toBeCloseTo(6001);
  });
});

describe('the CSV of the shown page', () => {
  it('leaves price, cost and margin empty for a product without variants', () => {
    const products: Product[] = [
      {
        id: 'p1',
        name: 'Kopi, "Susu"',
        category_name: 'Kopi',
        barcode: '899',
        is_active: true,
        variants: [{ id: 'v1', price: 10_000, cost: 6_500, sku: 'KS-1' }],
      },
      { id: 'p2', name: 'Paket', is_active: false, variants: [] },
    ];
    expect(productCsvRows(products)).toEqual([
      ['Kopi, "Susu"', 'Kopi', 'KS-1', '899', 10_000, 6_500, 35, 'Aktif'],
      ['Paket', '', '', '', '', '', '', 'Nonaktif'],
    ]);
  });
});

describe('the body of an edit', () => {
  const product: Product = {
    id: 'p1',
    name: 'Kopi',
    description: 'Robusta',
    category_id: 'cat-1',
    variants: [{ id: 'v1', price: 10000, cost: 6500 }],
  };
  it('clears a category or description the user took away, and leaves out what was never there', () => {
    const before = formFromProduct(product);
    const cases: { change: Partial<typeof before>; category?: string | null; description?: string | null }[] = [
      { change: {}, category: 'cat-1', description: 'Robusta' },
      { change: { categoryId: '' }, category: null, description: 'Robusta' },
      { change: { description: '  ' }, category: 'cat-1', description: null },
    ];
    for (const c of cases) {
      const body = productBody({ ...before, ...c.change }, before);
      expect(body.category_id).toBe(c.category);
      expect(body.description).toBe(c.description);
    }
    const fresh = productBody({ ...formFromProduct(null), name: 'Teh' });
    expect('category_id' in fresh || 'description' in fresh).toBe(false);
  });
});
