import { describe, expect, it } from 'vitest';
import { buildReceiptText, layoutFor, toSerialText } from './receipt_layout';
import { methodLabel } from './receipt_figures';
import type { ReceiptPayment, ReceiptTransaction } from './receipt_types';

process.env.TZ = 'Asia/Jakarta';

const NBSP = '\u00A0';
const rp = (digits: string) => `Rp${NBSP}${digits}`;

// A cash sale the checkout wrote itself: its stored total and discount already hold the
// promotion (2.000) and the points (5 points, 500).
const localSale: ReceiptTransaction = {
  transaction_number: 'TRX-JKT1-20250104-ab12',
  completed_at: '2025-01-04T23:30:00.000Z', // 06.30 on the 5th in Jakarta
  user_name: 'Kasir Demo',
  order_type: 'dine_in',
  table_number: '7',
  subtotal: 45000,
  tax_amount: 4950,
  discount_amount: 2500,
  total: 47450,
  items: [
    { product_name: 'Es Teh Manis', quantity: 2, unit_price: 5000, total: 10000 },
    {
      product_name: 'Nasi Goreng Spesial Telur Ceplok Dua Dengan Kerupuk Udang Besar',
      quantity: 1,
      unit_price: 35000,
      total: 35000,
    },
  ],
};

const cashPayment: ReceiptPayment = {
  taxLabel: 'PPN',
  method: 'cash',
  cashReceived: 50000,
  promoDiscount: 2000,
  pointsUsed: 5,
  pointsDiscount: 500,
  amountCharged: 47450,
  discountsInTransaction: true,
};

describe('receipt layout', () => {
  it('pads and centres to the width, joining an overlong pair with one space', () => {
    const L = layoutFor(48);
    const line = L.pad('Subtotal', '1234567890');
    expect(line).toBe(`Subtotal${' '.repeat(30)}1234567890`);
    expect(line).toHaveLength(48);
    expect(layoutFor(32).pad('A'.repeat(20), 'B'.repeat(20))).toBe(`${'A'.repeat(20)} ${'B'.repeat(20)}`);
    expect(layoutFor(32).center('ABCD')).toBe(`${' '.repeat(14)}ABCD`);
    expect(layoutFor(32).center('X'.repeat(40))).toBe('X'.repeat(40));
  });

  it('prints the whole 32-column receipt of a local cash sale with each discount once', () => {
    const text = buildReceiptText(
      localSale,
      {
        store_name: 'Warung Sari',
        store_address: 'Jl. Melati 5 , Jakarta',
        show_address: true,
        store_phone: '0812',
        show_phone: true,
        footer_text: 'Terima kasih',
      },
      cashPayment,
      32,
    );
    const expected = [
      '',
      '          WARUNG SARI',
      '          Jl. Melati 5',
      '            Jakarta',
      '           Tel: 0812',
      '',
      '-'.repeat(32),
      `No.       TRX-JKT1-20250104-ab12`,
      `Tanggal        05 Jan 2025 06.30`,
      `Kasir                 Kasir Demo`,
      `Tipe              Dine In Meja 7`,
      '-'.repeat(32),
      'Es Teh Manis',
      `  2 x ${rp('5.000')}         ${rp('10.000')}`,
      'Nasi Goreng Spesial Telur Ceplok',
      `  1 x ${rp('35.000')}        ${rp('35.000')}`,
      '-'.repeat(32),
      `Subtotal               ${rp('45.000')}`,
      `PPN                     ${rp('4.950')}`,
      `Diskon Promo           -${rp('2.000')}`,
      `Diskon Poin (5)          -${rp('500')}`,
      '='.repeat(32),
      `TOTAL                  ${rp('47.450')}`,
      '-'.repeat(32),
      `Tunai                  ${rp('50.000')}`,
      `Kembalian               ${rp('2.550')}`,
      '-'.repeat(32), // points were used: their block, with nothing earned, is only its rule
      '-'.repeat(32),
      '',
      '          Terima kasih',
      '       Powered by Quilby',
      '',
      '',
      '',
      '',
      '',
      '',
    ];
    expect(text.split('\n')).toEqual(expected);
    // The transaction's own discount is the promotion plus the points: no "Diskon" line repeats it.
    expect(text).not.toMatch(/^Diskon {2,}/m);
  });

  it('at 48 columns puts every padded line at the full width', () => {
    const text = buildReceiptText(localSale, null, cashPayment, 48);
    const lines = text.split('\n');
    expect(lines[1]).toBe(`${' '.repeat(21)}QUILBY`);
    for (const label of ['No.', 'Subtotal', 'TOTAL', 'Tunai', 'Kembalian']) {
      const line = lines.find((l) => l.startsWith(label));
      expect(line, label).toHaveLength(48);
    }
    expect(lines).toContain(`TOTAL${' '.repeat(48 - 5 - 9)}${rp('47.450')}`);
    expect(lines).toContain('Nasi Goreng Spesial Telur Ceplok Dua Dengan Keru');
    expect(text.endsWith('Powered by Quilby\n\n\n\n\n\n')).toBe(true);
  });

  it.each([
    {
      name: 'a continued kitchen order: its stored total lacks the checkout discount, TOTAL is the amount charged',
      txn: { ...localSale, discount_amount: 0, total: 49950 },
      pay: {
        ...cashPayment,
        pointsUsed: 0,
        pointsDiscount: 0,
        promoDiscount: 2000,
        amountCharged: 47950,
        discountsInTransaction: false,
      },
      total: '47.950',
      change: '2.050',
      diskon: null,
    },
    {
      name: 'a local sale with a manual discount beside the promotion keeps only the manual part',
      txn: { ...localSale, discount_amount: 3000, total: 46950 },
      pay: { ...cashPayment, pointsUsed: 0, pointsDiscount: 0, promoDiscount: 2000, amountCharged: 46950 },
      total: '46.950',
      change: '3.050',
      diskon: '1.000',
    },
    {
      name: 'a past transaction without checkout figures prints its stored total',
      txn: { ...localSale, discount_amount: 0, total: 47500 },
      pay: { method: 'cash', cashReceived: 50000 },
      total: '47.500',
      change: '2.500',
      diskon: null,
    },
  ])('$name', ({ txn, pay, total, change, diskon }) => {
    const lines = buildReceiptText(txn, null, pay, 48).split('\n');
    expect(lines.find((l) => l.startsWith('TOTAL'))?.endsWith(rp(total))).toBe(true);
    expect(lines.find((l) => l.startsWith('Kembalian'))?.endsWith(rp(change))).toBe(true);
    const plain = lines.find((l) => /^Diskon {2,}/.test(l));
    if (diskon === null) expect(plain).toBeUndefined();
    else expect(plain?.endsWith(`-${rp(diskon)}`)).toBe(true);
  });

  it.each([
    { method: 'qris_toko', label: 'QRIS Toko' },
    { method: 'edc_gpn', label: 'Kartu GPN' },
    { method: 'credit', label: 'credit' },
  ])('a $method sale prints "$label" with the total', ({ method, label }) => {
    const lines = buildReceiptText(localSale, null, { ...cashPayment, method, cashReceived: 0 }, 32).split('\n');
    expect(lines).toContain(layoutFor(32).pad(label, rp('47.450')));
    expect(lines.some((l) => l.startsWith('Kembalian'))).toBe(false);
  });

  it('prints split payments and their summed change', () => {
    const text = buildReceiptText(
      localSale,
      null,
      {
        ...cashPayment,
        splits: [
          { index: 1, method: 'cash', amount: 20000, cashReceived: 25000, changeAmount: 5000 },
          { index: 2, method: 'edc_debit', amount: 27450 },
        ],
      },
      48,
    );
    const L = layoutFor(48);
    expect(text.split('\n')).toEqual(
      expect.arrayContaining([
        L.center('— SPLIT BILL —'),
        L.pad('Split 1 · Tunai', rp('25.000')),
        L.pad('Split 2 · Kartu Debit', rp('27.450')),
        L.pad('Total Kembalian', rp('5.000')),
      ]),
    );
  });

  it('prints the points block only when points were earned or used', () => {
    const withPoints = buildReceiptText(
      localSale,
      null,
      { ...cashPayment, pointsEarned: 47, pointsBalance: 1250, earnDescription: '1 poin per Rp 1.000' },
      32,
    );
    expect(withPoints).toContain(layoutFor(32).pad('Poin Didapat', '+47'));
    expect(withPoints).toContain(layoutFor(32).pad('Saldo Poin', '1.250'));
    const none = buildReceiptText(localSale, null, { method: 'cash', cashReceived: 50000 }, 32);
    expect(none).not.toContain('Poin');
  });

  it('gives the serial job ASCII in the same columns; the preview text keeps its forms', () => {
    const text = buildReceiptText(
      localSale,
      null,
      {
        ...cashPayment,
        splits: [{ index: 1, method: 'cash', amount: 47450, cashReceived: 50000, changeAmount: 2550 }],
      },
      48,
    );
    expect(text).toContain(NBSP);
    const serial = toSerialText(text);
    expect(/^[\x0a\x20-\x7e]*$/.test(serial)).toBe(true);
    expect(serial).toContain('- SPLIT BILL -');
    expect(serial).toContain('Split 1 . Tunai');
    expect(serial).toContain(`TOTAL${' '.repeat(34)}Rp 47.450`);
    expect(serial.split('\n').map((l) => l.length)).toEqual(text.split('\n').map((l) => l.length));
  });
});

describe('payment method labels', () => {
  it('print gateway ids as the method the shop enabled, others as given', () => {
    const cases: [string | null, string][] = [
      [null, 'Tunai'],
      ['cash', 'Tunai'],
      ['ewallet_gopay', 'GoPay'],
      ['va_bca', 'Transfer BCA'],
      ['qris', 'QRIS'],
      ['edc_debit', 'Kartu Debit'],
      ['mystery_pay', 'mystery_pay'],
    ];
    for (const [method, label] of cases) expect(methodLabel(method)).toBe(label);
  });
});
