// The sale and payment writers against the real local store.
import { createHmac } from 'node:crypto';
import { afterAll, beforeEach, describe, expect, it } from 'vitest';
import { forgetDeviceId } from '../../local-data/device_id';
import { LocalDb, type Row } from '../../local-data/local_db';
import { insertRows } from '../../test/local_rows';
import type { CartItem } from '../../shared/cart_store';
import { type LocalStore, openLocalStore } from '../../test/bridge';
import { INTEGRITY_FALLBACK_KEY, plainNumber } from './integrity_hash';
import { writeLocalPayment } from './payment_writer';
import { type LocalSaleInput, writeLocalSale } from './sale_writer';
import { makeTransactionNumber } from './transaction_number';

const line = (variantId: string, qty: number, price: number, name = `Produk ${variantId}`): CartItem => ({
  variantId,
  productId: `p-${variantId}`,
  categoryId: null,
  name,
  variantName: '',
  price,
  qty,
});

// Kopi on two lines (2 + 1), Teh on two lines with fractional quantities (0.5 + 2.5) against a
// stock of 1, a promotion discount and tax.
const ITEMS = [
  line('v-kopi', 2, 15000),
  line('v-teh', 0.5, 15001),
  line('v-kopi', 1, 15000),
  line('v-teh', 2.5, 15001),
];
const SUBTOTAL = 30000 + 7501 + 15000 + 37503;
const SALE: LocalSaleInput = {
  orgId: 'org-1',
  outletId: 'o1',
  userId: 'u1',
  outletCode: 'JKT01',
  customerId: null,
  orderType: 'takeaway',
  tableNumber: '',
  notes: '',
  items: ITEMS,
  subtotal: SUBTOTAL,
  discountAmount: 5000,
  discountType: 'promo',
  taxAmount: 9500,
  total: SUBTOTAL - 5000 + 9500,
  source: 'pos',
};

let store: LocalStore | null = null;

async function freshStore(deviceId: string | null): Promise<void> {
  await store?.stop();
  store = await openLocalStore();
  // A new store is a new installation: its page starts without a kept device id.
  forgetDeviceId();
  if (deviceId) await insertRows('device_info', [{ key: 'device_id', value: deviceId }]);
  await insertRows('inventory_items', [
    { id: 'inv-kopi', variant_id: 'v-kopi', outlet_id: 'o1', quantity: 10 },
    { id: 'inv-teh', variant_id: 'v-teh', outlet_id: 'o1', quantity: 1 },
    { id: 'inv-kopi-o2', variant_id: 'v-kopi', outlet_id: 'o2', quantity: 10 },
  ]);
  await insertRows('shifts', [
    { id: 's-open', outlet_id: 'o1', user_id: 'u1', status: 'open', total_transactions: 4, total_revenue: 100000 },
    { id: 's-other', outlet_id: 'o1', user_id: 'u2', status: 'open', total_transactions: 0, total_revenue: 0 },
  ]);
  await insertRows('draft_carts', [
    { id: 'cart_u1_o1', cart_json: '{"items":[]}' },
    { id: 'cart_u2_o1', cart_json: '{"items":[]}' },
  ]);
}

afterAll(async () => {
  await store?.stop();
});

const all = (sql: string) => LocalDb.query(sql);
const count = async (table: string) => Number(await LocalDb.scalar(`SELECT COUNT(*) FROM ${table}`));

function expectedHash(key: string, id: string, total: number, items: CartItem[], clock: bigint): string {
  const lines = items.map((i) => `${i.variantId}:${i.qty}:${i.price}`).join('|');
  return createHmac('sha256', key).update(`${id}|${total}|${lines}|${clock}`).digest('hex');
}

describe('writeLocalSale', () => {
  describe.each([
    { device: null, column: null, key: INTEGRITY_FALLBACK_KEY },
    { device: 'dev-registered', column: 'dev-registered', key: 'dev-registered' },
  ])('with device id $device', ({ device, column, key }) => {
    beforeEach(async () => {
      await freshStore(device);
    });

    it('writes the sale, one stock change per variant and one clock value for every outbox row', async () => {
      const id = await writeLocalSale(SALE);

      const [txn] = await all('SELECT * FROM transactions');
      expect(await count('transactions')).toBe(1);
      const clock = txn.hlc_timestamp as bigint;
      expect(typeof clock).toBe('bigint');
      expect(txn).toMatchObject({
        id,
        org_id: 'org-1',
        outlet_id: 'o1',
        device_id: column,
        user_id: 'u1',
        customer_id: null,
        status: 'completed',
        type: 'sale',
        subtotal: SUBTOTAL,
        discount_amount: 5000,
        discount_type: 'promo',
        discount_reason: null,
        tax_amount: 9500,
        service_charge: 0,
        rounding: 0,
        total: SALE.total,
        table_number: '',
        table_id: null,
        guest_count: null,
        order_type: 'takeaway',
        notes: '',
        source: 'pos',
        crdt_clock: clock,
        is_synced: 0,
      });
      expect(txn.transaction_number).toMatch(/^TRX-JKT01-\d{8}-[0-9a-f]{4}$/);
      expect(txn.completed_at).toBe(txn.created_at);
      expect(txn.integrity_hash).toBe(expectedHash(key, id, SALE.total, ITEMS, clock));

      const lines = await all('SELECT * FROM transaction_items ORDER BY sort_order');
      expect(lines.map((l) => [l.variant_id, l.quantity, l.unit_price, l.total, l.sort_order, l.variant_name])).toEqual(
        [
          ['v-kopi', 2, 15000, 30000, 0, null],
          ['v-teh', 0.5, 15001, 7501, 1, null],
          ['v-kopi', 1, 15000, 15000, 2, null],
          ['v-teh', 2.5, 15001, 37503, 3, null],
        ],
      );
      expect(lines.every((l) => l.transaction_id === id)).toBe(true);

      // Kopi 10 - 3; Teh 1 - 3 stops at 0; the other outlet's Kopi is untouched.
      const stock = await all('SELECT id, quantity FROM inventory_items ORDER BY id');
      expect(stock).toEqual([
        { id: 'inv-kopi', quantity: 7 },
        { id: 'inv-kopi-o2', quantity: 10 },
        { id: 'inv-teh', quantity: 0 },
      ]);

      const shifts = await all('SELECT id, total_transactions, total_revenue FROM shifts ORDER BY id');
      expect(shifts).toEqual([
        { id: 's-open', total_transactions: 5, total_revenue: 100000 + SALE.total },
        { id: 's-other', total_transactions: 0, total_revenue: 0 },
      ]);

      const outbox = await all('SELECT * FROM sync_changelog ORDER BY id');
      expect(outbox.map((r) => [r.table_name, r.operation, r.record_id])).toEqual([
        ['transactions', 'insert', id],
        ...lines.map((l) => ['transaction_items', 'insert', l.id]),
        ['inventory_items', 'update', 'v-kopi_o1'],
        ['inventory_items', 'update', 'v-teh_o1'],
      ]);
      expect(new Set(outbox.map((r) => r.hlc_timestamp))).toEqual(new Set([clock]));
      expect(outbox.every((r) => r.is_synced === 0)).toBe(true);

      const data = outbox.map((r) => r.change_data as Row);
      // Absent members are left out, a null customer stays null, empty note and table are absent.
      expect(data[0]).toEqual({
        id,
        org_id: 'org-1',
        outlet_id: 'o1',
        user_id: 'u1',
        customer_id: null,
        transaction_number: txn.transaction_number,
        status: 'completed',
        type: 'sale',
        subtotal: SUBTOTAL,
        discount_amount: 5000,
        tax_amount: 9500,
        total: SALE.total,
        order_type: 'takeaway',
        source: 'pos',
        integrity_hash: txn.integrity_hash,
        created_at: txn.created_at,
        completed_at: txn.created_at,
      });
      // The cloud service keeps the unrounded line totals.
      expect(data.slice(1, 5).map((d) => d.total)).toEqual([30000, 7500.5, 15000, 37502.5]);
      expect(data[2]).toEqual({
        id: lines[1].id,
        transaction_id: id,
        variant_id: 'v-teh',
        product_name: 'Produk v-teh',
        quantity: 0.5,
        unit_price: 15001,
        total: 7500.5,
        sort_order: 1,
      });
      expect(data.slice(5)).toEqual([
        { variant_id: 'v-kopi', outlet_id: 'o1', delta_qty: -3, reason: 'sale', transaction_id: id },
        { variant_id: 'v-teh', outlet_id: 'o1', delta_qty: -3, reason: 'sale', transaction_id: id },
      ]);

      expect((await all('SELECT id FROM draft_carts')).map((r) => r.id)).toEqual(['cart_u2_o1']);

      // The build's fallback key goes into no row.
      const everything = JSON.stringify([await all('SELECT * FROM transactions'), outbox], (_k, v: unknown) =>
        typeof v === 'bigint' ? v.toString() : v,
      );
      expect(everything).not.toContain(INTEGRITY_FALLBACK_KEY);
    });
  });

  it('reads the device id once: every later sale is one host call, keyed alike', async () => {
    await freshStore('dev-kept');
    await writeLocalSale(SALE);
    const before = store!.calls;
    const second = await writeLocalSale(SALE);
    expect(store!.calls - before).toBe(1);
    const row = await LocalDb.queryOne(
      'SELECT device_id, integrity_hash, hlc_timestamp FROM transactions WHERE id = ?',
      [second],
    );
    expect(row?.device_id).toBe('dev-kept');
    expect(row?.integrity_hash).toBe(expectedHash('dev-kept', second, SALE.total, ITEMS, row?.hlc_timestamp as bigint));
  });

  it('leaves nothing behind when one statement fails', async () => {
    await freshStore(null);
    const broken = { ...SALE, items: [ITEMS[0], { ...ITEMS[1], name: null as unknown as string }] };
    await expect(writeLocalSale(broken)).rejects.toMatch(/NOT NULL/);
    for (const table of ['transactions', 'transaction_items', 'sync_changelog']) expect(await count(table)).toBe(0);
    expect(await all('SELECT id, quantity FROM inventory_items ORDER BY id')).toEqual([
      { id: 'inv-kopi', quantity: 10 },
      { id: 'inv-kopi-o2', quantity: 10 },
      { id: 'inv-teh', quantity: 1 },
    ]);
    expect(await LocalDb.scalar("SELECT total_transactions FROM shifts WHERE id = 's-open'")).toBe(4);
    expect(await count('draft_carts')).toBe(2);
  });

  it('stores a sale with no open shift, no stock row and no outlet code', async () => {
    await freshStore(null);
    await LocalDb.execute("UPDATE shifts SET status = 'closed'");
    const id = await writeLocalSale({
      ...SALE,
      outletCode: undefined,
      items: [line('v-baru', 1, 5000)],
      subtotal: 5000,
      total: 5000,
      taxAmount: 0,
      discountAmount: 0,
      discountType: undefined,
    });
    expect(await LocalDb.scalar('SELECT transaction_number FROM transactions WHERE id = ?', [id])).toMatch(
      /^TRX-0000-/,
    );
    expect(await count('sync_changelog')).toBe(3);
  });
});

describe('writeLocalPayment', () => {
  it('stores the payment and its outbox row under a later clock value than the sale', async () => {
    await freshStore(null);
    const saleId = await writeLocalSale(SALE);
    const paymentId = await writeLocalPayment({
      transactionId: saleId,
      method: 'credit',
      amount: SALE.total,
      receivedAmount: 0,
    });

    const [payment] = await all('SELECT * FROM payments');
    expect(payment).toMatchObject({
      id: paymentId,
      transaction_id: saleId,
      method: 'credit',
      amount: SALE.total,
      received_amount: 0,
      change_amount: 0,
      reference_id: null,
      approval_code: null,
      status: 'completed',
      card_last_four: null,
      card_brand: null,
    });
    const [row] = await all("SELECT * FROM sync_changelog WHERE table_name = 'payments'");
    expect(row.record_id).toBe(paymentId);
    expect(row.change_data).toEqual({
      id: paymentId,
      transaction_id: saleId,
      method: 'credit',
      amount: SALE.total,
      received_amount: 0,
      change_amount: 0,
      status: 'completed',
      created_at: payment.created_at,
    });
    const saleClock = (await LocalDb.scalar('SELECT hlc_timestamp FROM transactions')) as bigint;
    expect(row.hlc_timestamp as bigint).toBeGreaterThan(saleClock);
  });

  it('rejects a payment of a sale that does not exist and stores nothing', async () => {
    await freshStore(null);
    await expect(writeLocalPayment({ transactionId: 'nope', method: 'cash', amount: 1000 })).rejects.toMatch(
      /FOREIGN KEY/,
    );
    expect(await count('payments')).toBe(0);
    expect(await count('sync_changelog')).toBe(0);
  });
});

describe('transaction number and hash numbers', () => {
  it('takes the UTC date, also in the early Jakarta hours', () => {
    // 2025-03-01 22:30 UTC is already 2 March in Jakarta.
    expect(makeTransactionNumber('BDG', new Date('2025-03-01T22:30:00Z'))).toMatch(/^TRX-BDG-20250301-[0-9a-f]{4}$/);
    expect(makeTransactionNumber(null, new Date('2025-03-01T22:30:00Z'))).toMatch(/^TRX-0000-20250301-/);
  });

  it.each([
    [15000, '15000'],
    [0.5, '0.5'],
    [-0, '0'],
    [1e21, '1000000000000000000000'],
    [1.25e-7, '0.000000125'],
    [-2.5e22, '-25000000000000000000000'],
  ])('writes %s as %s', (n, text) => {
    expect(plainNumber(n)).toBe(text);
  });
});
