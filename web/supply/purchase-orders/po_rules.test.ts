// The purchase page's own decisions: the price a change of unit gives, the preview of a line,
// what a delivery lists and sends, and what each status offers.
import { describe, expect, it } from 'vitest';
import { deliveredLines, offers, receivingEntries, todayUtc } from './po_rules';
import type { PurchaseOrder } from './po_types';
import { linePreview, priceForUnit, unitFactor } from './purchase_units';

describe('a change of unit on a purchase line', () => {
  it.each([
    // unit, material unit, cost per material unit, price, hint
    ['kg', 'gram', 50, '50000', 'Auto: 1 kg = 1000 gram'],
    ['gram', 'kg', 14000, '14', 'Auto: 1 gram = 0.001 kg'],
    ['ons', 'gram', 50, '5000', 'Auto: 1 ons = 100 gram'],
    ['liter', 'ml', 30, '30000', 'Auto: 1 liter = 1000 ml'],
    ['lusin', 'pcs', 2000, '24000', 'Auto: 1 lusin = 12 pcs'],
    ['pcs', 'lusin', 24000, '1999.99', 'Auto: 1 pcs = 0.083333 lusin'],
    ['mg', 'kg', 14000, '0.01', 'Auto: 1 mg = 0.000001 kg'],
    ['gram', 'gram', 50, '50', null],
  ])('%s of a material in %s at %d costs %s', (unit, materialUnit, cost, price, hint) => {
    expect(priceForUnit(unit, materialUnit, cost)).toEqual({ price, hint });
  });

  it.each([
    ['botol', 'ml'],
    ['ml', 'gram'],
    ['box', 'pcs'],
    ['gram', 'sdm'],
  ])('%s on %s keeps the price and asks for one', (unit, materialUnit) => {
    expect(priceForUnit(unit, materialUnit, 30)).toEqual({ price: null, hint: 'Isi harga manual' });
  });

  it('reads the table one way only', () => {
    expect(unitFactor('sdm', 'ml')).toBe(15);
    expect(unitFactor('ml', 'sdm')).toBeNull();
    expect(unitFactor('custom-x', 'custom-x')).toBe(1);
  });

  it('previews quantity × price in whole rupiah once both are given', () => {
    expect(linePreview('2.5', 'kg', '12000.4')).toBe('2.5 kg × Rp 12.000,4 = Rp 30.001');
    expect(linePreview('', 'kg', '12000')).toBeNull();
    expect(linePreview('2', 'kg', '')).toBeNull();
  });
});

function order(status: string, extra: Partial<PurchaseOrder> = {}): PurchaseOrder {
  return {
    id: 'po',
    po_number: 'PO-1',
    status,
    subtotal: 0,
    tax_amount: 0,
    discount_amount: 0,
    total: 0,
    items: [
      { id: 'a', quantity: 2, unit: 'kg', unit_cost: 1, total: 2, received_qty: 1.5 },
      { id: 'b', quantity: 3, unit: 'lusin', unit_cost: 1, total: 3, received_qty: 3 },
      { id: 'c', quantity: 0.3, unit: 'kg', unit_cost: 1, total: 0, received_qty: 0.1 },
    ],
    ...extra,
  };
}

describe('a delivery', () => {
  it('lists only the lines still short, each prefilled with what is missing', () => {
    const entries = receivingEntries(order('partial'));
    expect(entries.map((e) => [e.item.id, e.received_qty])).toEqual([
      ['a', '0.5'],
      ['c', '0.2'],
    ]);
  });

  it('sends only quantities above 0, as numbers, batch and expiry as typed', () => {
    const [a, c] = receivingEntries(order('partial'));
    const sent = deliveredLines([
      { ...a, received_qty: '0.5', batch_number: 'B-1', expiry_date: '2029-09-30' },
      { ...c, received_qty: '0' },
    ]);
    expect(sent).toEqual([{ item_id: 'a', received_qty: 0.5, batch_number: 'B-1', expiry_date: '2029-09-30' }]);
    expect(deliveredLines([{ ...a, received_qty: 'abc' }])).toEqual([]);
  });
});

describe('what an order offers', () => {
  const shown = (o: PurchaseOrder) =>
    Object.entries(offers(o))
      .filter(([, on]) => on)
      .map(([k]) => k);
  it.each([
    ['draft', 'unpaid', ['addLines', 'approve', 'remove', 'orderDocuments']],
    ['approved', 'unpaid', ['order', 'cancel', 'orderDocuments', 'pay']],
    ['ordered', 'unpaid', ['receive', 'orderDocuments', 'pay']],
    ['partial', 'partial', ['receive', 'orderDocuments', 'pay']],
    ['received', 'unpaid', ['receiptDocuments', 'orderDocuments', 'pay']],
    ['received', 'paid', ['receiptDocuments', 'orderDocuments']],
    ['cancelled', 'unpaid', ['orderDocuments']],
  ])('%s and %s: %j', (status, payment, want) => {
    expect(shown(order(status, { payment_status: payment }))).toEqual(want);
  });

  it('offers no documents without lines', () => {
    expect(offers(order('draft', { items: [] })).orderDocuments).toBe(false);
  });
});

describe("the order's default date", () => {
  it('is the UTC date, the day before in Jakarta until 07:00', () => {
    expect(todayUtc(new Date('2029-03-01T23:30:00Z'))).toBe('2029-03-01');
    expect(todayUtc(new Date('2029-03-01T16:59:00Z'))).toBe('2029-03-01');
  });
});
