import { describe, expect, it } from 'vitest';
import { ordersCsv } from './orders_csv';
import type { OrderRow } from './orders_api';

const sale = (over: Partial<OrderRow>): OrderRow => ({
  id: 'id-1',
  transaction_number: 'TRX-KSP-20261221-0a1b',
  created_at: '2026-12-21T02:15:00Z',
  user_name: 'Dewi',
  order_type: 'dine_in',
  table_number: '3',
  customer_name: 'Andi',
  total: 45500,
  status: 'completed',
  payments: [{ method: 'cash', amount: 45500 }] as OrderRow['payments'],
  ...over,
});

describe('orders export', () => {
  it('names the columns as the food-service flag says', () => {
    expect(ordersCsv([], true).headers).toEqual([
      'No',
      'Waktu',
      'Kasir',
      'Tipe',
      'Sumber',
      'Meja',
      'Pelanggan',
      'Total',
      'Status',
    ]);
    expect(ordersCsv([], false).headers).toEqual(['No', 'Waktu', 'Kasir', 'Sumber', 'Pelanggan', 'Total', 'Status']);
  });

  it('writes source, status and customer as the history shows them', () => {
    const cases: [Partial<OrderRow>, boolean, (string | number)[]][] = [
      [
        {},
        true,
        [
          'TRX-KSP-20261221-0a1b',
          expect.any(String) as unknown as string,
          'Dewi',
          'Dine In',
          'POS',
          '3',
          'Andi',
          45500,
          'Selesai',
        ],
      ],
      [
        { status: 'pending' },
        true,
        [
          expect.any(String) as unknown as string,
          expect.any(String) as unknown as string,
          'Dewi',
          'Dine In',
          'POS',
          '3',
          'Andi',
          45500,
          'Di Dapur',
        ],
      ],
      [
        { status: 'pending' },
        false,
        [
          expect.any(String) as unknown as string,
          expect.any(String) as unknown as string,
          'Dewi',
          'POS',
          'Andi',
          45500,
          'Tertunda',
        ],
      ],
      [
        { status: 'draft', payments: [{ method: 'gofood', amount: 1 }] as OrderRow['payments'] },
        false,
        [
          expect.any(String) as unknown as string,
          expect.any(String) as unknown as string,
          'Dewi',
          'GoFood',
          'Andi',
          45500,
          'draft',
        ],
      ],
      [
        { customer_name: null, notes: '[GoFood] ONL-77 | 20% | Rp 36.400 | Budi', payments: [] },
        false,
        [
          expect.any(String) as unknown as string,
          expect.any(String) as unknown as string,
          'Dewi',
          'Online',
          'Budi',
          45500,
          'Selesai',
        ],
      ],
    ];
    for (const [over, fnb, row] of cases) expect(ordersCsv([sale(over)], fnb).rows[0]).toEqual(row);
  });
});
