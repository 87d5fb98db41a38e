import { describe, expect, it } from 'vitest';
import {
  actionsFor,
  beepCheck,
  emptyItem,
  formatOrderAge,
  itemsComplete,
  manualOrderBody,
  type ManualForm,
  manualTotals,
  platformLook,
  productChoices,
  readQuantity,
  statusLook,
  UNSEEN,
} from './online_rules';

/** The remembered count through a run of checks: each [shown new count, sound on]. */
function beeps(checks: [number, boolean][]): number {
  let remembered = UNSEEN;
  let count = 0;
  for (const [shown, on] of checks) {
    const r = beepCheck(remembered, shown, on);
    remembered = r.remember;
    if (r.beep) count += 1;
  }
  return count;
}

describe('the new-order beep', () => {
  it.each([
    [
      'three new orders when the page opens: once, at the first summary',
      [
        [0, true],
        [3, true],
      ],
      1,
    ],
    [
      'a first summary with nothing new',
      [
        [0, true],
        [0, true],
      ],
      0,
    ],
    [
      'each rise beeps, a fall does not',
      [
        [0, true],
        [1, true],
        [2, true],
        [1, true],
        [2, true],
      ],
      3,
    ],
    [
      'a rise while sound is off never beeps later either',
      [
        [0, true],
        [0, false],
        [2, false],
        [2, true],
      ],
      0,
    ],
    [
      'a rise after sound comes back beeps',
      [
        [0, true],
        [1, false],
        [1, true],
        [2, true],
      ],
      1,
    ],
  ] as [string, [number, boolean][], number][])('%s', (_name, checks, expected) => {
    expect(beeps(checks)).toBe(expected);
  });

  it('remembers only, while nothing was remembered', () => {
    expect(beepCheck(UNSEEN, 5, true)).toEqual({ beep: false, remember: 5 });
  });
});

describe('online order labels and steps', () => {
  it('shows unknown platforms as "Lainnya" and unknown statuses as "Baru"', () => {
    expect(platformLook('tokopedia').label).toBe('Lainnya');
    expect(platformLook('grabfood')).toEqual({ label: 'GrabFood', color: '#059669', bg: '#d1fae5' });
    expect(statusLook('lost').label).toBe('Baru');
  });

  it.each([
    ['new', ['Terima & Kirim ke Dapur', 'Tolak Order']],
    ['accepted', ['Mulai Masak', 'Batalkan Order']],
    ['preparing', ['Siap Diambil', 'Batalkan Order']],
    ['ready', ['Sudah Diambil Driver', 'Selesai (Pickup)', 'Batalkan Order']],
    ['picked_up', ['Selesai', 'Batalkan Order']],
    ['completed', []],
    ['rejected', []],
    ['cancelled', []],
  ])('offers for %s: %j', (status, labels) => {
    expect(actionsFor(status).map((a) => a.label)).toEqual(labels);
  });

  it.each([
    [0, 'Baru saja'],
    [59_999, 'Baru saja'],
    [60_000, '1 menit lalu'],
    [59 * 60_000 + 59_999, '59 menit lalu'],
    [60 * 60_000, '1j 0m lalu'],
    [125 * 60_000, '2j 5m lalu'],
  ])('an order %i ms old is "%s"', (age, text) => {
    const created = '2026-03-01T10:00:00.000Z';
    expect(formatOrderAge(created, Date.parse(created) + age)).toBe(text);
  });
});

describe('the manual order form', () => {
  const item = (unitPrice: number, quantity = 1, name = 'Nasi') => ({ ...emptyItem(), name, unitPrice, quantity });

  it('shows the commission unrounded: 12.5 % of 10,001 is 1,250.125', () => {
    expect(manualTotals([item(10001)], '', '12.5')).toEqual({
      subtotal: 10001,
      fee: 0,
      customerPays: 10001,
      rate: 12.5,
      commission: 1250.125,
      net: 8750.875,
    });
    expect(manualTotals([item(5000, 2), item(1000, 3)], '7000', 'abc')).toMatchObject({
      subtotal: 13000,
      customerPays: 20000,
      commission: 0,
      net: 13000,
    });
  });

  it.each([
    ['3', 3],
    ['0', 1],
    ['-2', 1],
    ['', 1],
    ['2.7', 2],
    ['x', 1],
  ])('reads the quantity %j as %i', (text, n) => expect(readQuantity(text)).toBe(n));

  it('needs every item named, counted and priced above 0', () => {
    expect(itemsComplete([item(1000)])).toBe(true);
    expect(itemsComplete([item(1000), item(0)])).toBe(false);
    expect(itemsComplete([item(1000, 1, '  ')])).toBe(false);
  });

  it('offers each variant with its online price, marked only where it differs', () => {
    const choices = productChoices([
      {
        id: 'p1',
        name: 'Kopi',
        variants: [
          { id: 'v1', variant_name: 'Default', price: 18000, online_price: 18000 },
          { id: 'v2', variant_name: 'Large', price: 22000, online_price: 25000 },
          { id: 'v3', variant_name: null, price: 15000, online_price: null },
        ],
      },
      { id: 'p2', name: 'Roti', price: null, variants: [] },
    ]);
    expect(choices.map((c) => c.label)).toEqual([
      'Kopi (Rp 18.000)',
      'Kopi — Large (Rp 25.000 online)',
      'Kopi (Rp 15.000)',
      'Roti (Rp 0)',
    ]);
    expect(choices[1]).toMatchObject({ name: 'Kopi', variantName: 'Large', variantId: 'v2', price: 25000 });
    expect(choices[3].variantId).toBeNull();
  });

  it('leaves empty texts out of the body, and the address and driver out of a pickup', () => {
    const form: ManualForm = {
      platform: 'grabfood',
      orderType: 'pickup',
      customerName: ' Sinta ',
      customerPhone: '',
      customerAddress: 'Jl. Mawar 1',
      customerNotes: '',
      driverName: 'Agus',
      driverPhone: '0812',
      deliveryFee: '',
      commissionRate: '20',
      notes: '',
      items: [{ ...item(10001), variantId: 'v9', variantName: 'Pedas', notes: ' ' }],
    };
    expect(manualOrderBody('o1', form)).toEqual({
      outlet_id: 'o1',
      platform: 'grabfood',
      order_type: 'pickup',
      customer_name: 'Sinta',
      delivery_fee: 0,
      commission_rate: 20,
      items: [{ product_name: 'Nasi', quantity: 1, unit_price: 10001, variant_id: 'v9', variant_name: 'Pedas' }],
    });
    const delivery = manualOrderBody('o1', { ...form, orderType: 'delivery' });
    expect(delivery).toMatchObject({ customer_address: 'Jl. Mawar 1', driver_name: 'Agus', driver_phone: '0812' });
  });
});
