// Handing orders back to the cart: quantities arrive once and exactly.
import { beforeEach, describe, expect, it } from 'vitest';
import { useCartStore } from '../../shared/cart_store';
import { loadHeldBill, loadOrderForPayment } from './load_order';
import type { OrderRow } from './orders_api';

beforeEach(() => useCartStore.getState().clear());

const order: OrderRow = {
  id: 'txn-1',
  transaction_number: 'TRX-1',
  status: 'pending',
  total: 60000,
  order_type: 'dine_in',
  table_number: '5',
  table_id: 'tbl-5',
  customer_id: 'c1',
  customer_name: 'Sari',
  items: [
    { variant_id: 'beef', product_name: 'Daging Sapi', quantity: 1.5, unit_price: 20000 },
    { variant_id: 'tea', product_name: 'Es Teh', quantity: 2, unit_price: 5000 },
    { variant_id: 'tea', product_name: 'Es Teh', quantity: 1, unit_price: 5000 },
    { variant_id: 'rice', product_name: 'Nasi', quantity: 0.25, unit_price: 4000 },
  ],
};

describe('loading a pending order', () => {
  it('keeps fractional quantities exact and merges repeated lines into one', () => {
    loadOrderForPayment(order);
    const cart = useCartStore.getState();
    expect(cart.items.map((l) => [l.variantId, l.qty])).toEqual([
      ['beef', 1.5],
      ['tea', 3],
      ['rice', 0.25],
    ]);
    expect(cart.subtotal()).toBe(30000 + 15000 + 1000);
    expect([cart.draftTxnId, cart.tableId, cart.tableNumber, cart.customerId, cart.autoPayment]).toEqual([
      'txn-1',
      'tbl-5',
      '5',
      'c1',
      true,
    ]);
  });

  it('resumes a held bill with its lines as held, for the customer whose points it used', () => {
    loadHeldBill({
      txnId: 't9',
      outletId: 'o1',
      userId: 'u1',
      orgId: 'org',
      txnNumber: null,
      total: 3000,
      subtotal: 3000,
      tableNumber: '2',
      customerId: 'c7',
      customerName: 'Budi',
      mode: 'amount',
      splits: [],
      cartItems: [
        { variantId: 'w', productId: '', categoryId: null, name: 'Gula', variantName: '', price: 2000, qty: 1.5 },
      ],
    });
    const cart = useCartStore.getState();
    expect(cart.items.map((l) => l.qty)).toEqual([1.5]);
    expect([cart.splitResumeTxnId, cart.tableNumber, cart.autoPayment]).toEqual(['t9', '2', true]);
    expect([cart.customerId, cart.customerName]).toEqual(['c7', 'Budi']);
  });
});
