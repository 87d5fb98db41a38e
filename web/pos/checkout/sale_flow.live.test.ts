// The checkout's counter payments against the real local store, with no connection (and, where
// it matters, with a service that cannot be reached or answers with a refusal).
import { afterAll, beforeEach, describe, expect, it } from 'vitest';
import { setApiBaseUrl } from '../../cloud/base_url';
import { applyRemoteChange, newPullRunFlags, type PulledChange } from '../../local-data/apply_remote_change';
import { LocalDb } from '../../local-data/local_db';
import { insertRows } from '../../test/local_rows';
import type { CartItem } from '../../shared/cart_store';
import { useStockMapStore } from '../../shared/stock_map_store';
import { type LocalStore, openLocalStore } from '../../test/bridge';
import { freePort, testServer } from '../../test/helpers';
import { computeTotals } from '../cart/cart_math';
import { buildReceiptText } from '../receipt/receipt_layout';
import { cardPayment, cashPayment, creditPayment, qrisTokoPayment, type Checked } from './counter_payments';
import { type CheckoutContext, createSale, finishPayment, freshMemory, type Notifier, payAtCounter } from './sale_flow';

process.env.TZ = 'Asia/Jakarta';

const line = (variantId: string, qty: number, price: number, name: string): CartItem => ({
  variantId,
  productId: `p-${variantId}`,
  categoryId: null,
  name,
  variantName: '',
  price,
  qty,
});
const ITEMS = [
  line('v-kopi', 2, 15000, 'Kopi Susu'),
  line('v-roti', 1, 12500, 'Roti Bakar'),
  line('v-teh', 3, 5000, 'Es Teh'),
];
const SUBTOTAL = 30000 + 12500 + 15000;

function recorder(): Notifier & { errors: string[]; successes: string[] } {
  const errors: string[] = [];
  const successes: string[] = [];
  return { errors, successes, error: (t) => void errors.push(t), success: (t) => void successes.push(t) };
}

function context(over: Partial<CheckoutContext> = {}, cart: Partial<CheckoutContext['cart']> = {}): CheckoutContext {
  const totals = computeTotals({
    subtotal: SUBTOTAL,
    taxConfig: { ppn_rate: 0.11, tax_type: 'ppn' },
    promoDiscount: 2000,
    pointsValue: 0,
    pointsChosen: 0,
    pointsBalance: 0,
  });
  return {
    orgId: 'org-1',
    outletId: 'o1',
    outletCode: 'JKT01',
    userId: 'u1',
    userName: 'Kasir Demo',
    connected: false,
    totals,
    promos: [{ name: 'Hemat 2rb', discount: 2000 }],
    ...over,
    cart: {
      items: ITEMS,
      orderType: 'takeaway',
      tableId: null,
      tableNumber: '',
      guestCount: 0,
      notes: '',
      customerId: null,
      customerName: '',
      draftTxnId: null,
      ...cart,
    },
  };
}

const count = async (sql: string, params: string[] = []) => Number(await LocalDb.scalar(sql, params));

let store: LocalStore | null = null;

beforeEach(async () => {
  await store?.stop();
  store = await openLocalStore();
  // Nothing answers here: a request that slips through fails instead of reaching a server.
  setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
  useStockMapStore.getState().setMap({ 'v-kopi': 10, 'v-roti': 5, 'v-teh': 2 });
  await insertRows('device_info', [{ key: 'device_id', value: 'dev-1' }]);
  await insertRows('inventory_items', [
    { id: 'i1', variant_id: 'v-kopi', outlet_id: 'o1', quantity: 10 },
    { id: 'i2', variant_id: 'v-roti', outlet_id: 'o1', quantity: 5 },
    { id: 'i3', variant_id: 'v-teh', outlet_id: 'o1', quantity: 2 },
  ]);
  await insertRows('shifts', [
    {
      id: 's1',
      outlet_id: 'o1',
      user_id: 'u1',
      status: 'open',
      opening_cash: 100000,
      total_transactions: 0,
      total_revenue: 0,
    },
  ]);
});

afterAll(async () => {
  await store?.stop();
  try {
    setApiBaseUrl(testServer().apiBaseUrl);
  } catch {
    // No server in this run.
  }
});

describe('counter payments offline', () => {
  const toPay = context().totals.toPay; // 57.500 + 6.325 tax - 2.000 promo
  it.each<{ name: string; checked: Checked; stored: Record<string, unknown>; credit?: boolean }>([
    {
      name: 'cash',
      checked: cashPayment(toPay, 100000),
      stored: { method: 'cash', amount: toPay, received_amount: 100000, change_amount: 100000 - toPay },
    },
    {
      name: 'static QRIS',
      checked: qrisTokoPayment(toPay, true),
      stored: { method: 'qris_toko', amount: toPay, received_amount: toPay, change_amount: 0 },
    },
    {
      name: 'card terminal',
      checked: cardPayment('edc_gpn', toPay, ' A1B2 ', '4321'),
      stored: { method: 'edc_gpn', amount: toPay, approval_code: 'A1B2', card_last_four: '4321', card_brand: 'gpn' },
    },
    {
      name: 'customer credit',
      checked: creditPayment(toPay, 'c1', { credit_limit: 100000, outstanding_balance: 0, credit_status: 'active' }),
      stored: { method: 'credit', amount: toPay, received_amount: 0 },
      credit: true,
    },
  ])('$name: one sale, one payment, queued for sync, receipt charged once', async ({ checked, stored, credit }) => {
    expect(checked.ok).toBe(true);
    if (!checked.ok) return;
    const notify = recorder();
    const ctx = context({}, credit ? { customerId: 'c1', customerName: 'Bu Rina' } : {});
    const memory = freshMemory();
    const id = await payAtCounter(ctx, memory, checked.payment, notify);
    expect(id).not.toBeNull();
    const payment = await LocalDb.queryOne('SELECT * FROM payments WHERE transaction_id = ?', [id!]);
    expect(payment).toMatchObject(stored);
    expect(await count('SELECT COUNT(*) AS n FROM transactions')).toBe(1);
    expect(
      await count("SELECT COUNT(*) AS n FROM sync_changelog WHERE table_name = 'payments' AND is_synced = 0"),
    ).toBe(1);

    const done = await finishPayment(ctx, memory, credit ? { creditTerms: 'Net30' } : {}, notify);
    expect(done).not.toBeNull();
    expect(done!.receipt.user_name).toBe('Kasir Demo');
    expect(done!.invoiceNumber).toBeNull();
    // Offline, the cashier learns that the credit sale has no invoice yet.
    expect(notify.errors).toEqual(
      credit ? ['Faktur belum dibuat karena offline. Buat faktur untuk transaksi ini setelah tersambung.'] : [],
    );
    expect(notify.successes).toEqual(['Pembayaran berhasil!']);
    expect(useStockMapStore.getState().map).toEqual({ 'v-kopi': 8, 'v-roti': 4, 'v-teh': 0 });

    const text = buildReceiptText(
      done!.receipt,
      null,
      {
        method: String(stored.method),
        cashReceived: stored.method === 'cash' ? 100000 : 0,
        promoDiscount: 2000,
        amountCharged: toPay,
        discountsInTransaction: true,
      },
      32,
    );
    expect(text).toMatch(new RegExp(`^TOTAL +Rp\\s${(toPay / 1000).toFixed(3)}$`, 'm'));
    expect(text).not.toMatch(/^Diskon {2,}/m);
    if (stored.method === 'cash') expect(text).toMatch(/^Kembalian +Rp\s38\.175$/m);
  });

  it('refuses what the counter must not accept', () => {
    expect(cashPayment(50000, 49999)).toEqual({ ok: false, error: 'Uang tidak cukup' });
    expect(qrisTokoPayment(50000, false)).toEqual({ ok: false, error: 'Konfirmasi pembayaran dulu' });
    expect(cardPayment('edc_debit', 50000, '  ', '')).toEqual({ ok: false, error: 'Masukkan approval code' });
    const credit = { credit_limit: 100000, outstanding_balance: 40000, credit_status: 'active' };
    expect(creditPayment(60000, 'c1', credit).ok).toBe(true);
    expect(creditPayment(60001, 'c1', credit)).toEqual({
      ok: false,
      error: 'Melebihi sisa limit kredit (Rp\u00A060.000)',
    });
    expect(creditPayment(1, null, credit)).toEqual({ ok: false, error: 'Pilih pelanggan terlebih dahulu' });
    expect(creditPayment(1, 'c1', { ...credit, credit_limit: null })).toEqual({
      ok: false,
      error: 'Pelanggan belum memiliki limit kredit',
    });
  });

  it('a retry after a failed payment write pays the sale already written', async () => {
    await LocalDb.execute(
      "CREATE TRIGGER refuse_payment BEFORE INSERT ON payments BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
    );
    const ctx = context();
    const memory = freshMemory();
    const checked = cashPayment(ctx.totals.toPay, 100000);
    if (!checked.ok) throw new Error('unexpected');
    await expect(payAtCounter(ctx, memory, checked.payment)).rejects.toMatch(/disk I\/O error/);
    expect(await count('SELECT COUNT(*) AS n FROM transactions')).toBe(1);

    await LocalDb.execute('DROP TRIGGER refuse_payment');
    const id = await payAtCounter(ctx, memory, checked.payment);
    expect(id).toBe(memory.saleId);
    expect(await count('SELECT COUNT(*) AS n FROM transactions')).toBe(1);
    expect(await count('SELECT COUNT(*) AS n FROM payments')).toBe(1);
    expect(await count("SELECT quantity AS q FROM inventory_items WHERE variant_id = 'v-kopi'")).toBe(8);
    expect(await count("SELECT total_transactions AS n FROM shifts WHERE id = 's1'")).toBe(1);
    expect(await count("SELECT COUNT(*) AS n FROM sync_changelog WHERE table_name = 'transactions'")).toBe(1);
    // A further press after success writes nothing more.
    await payAtCounter(ctx, memory, checked.payment);
    expect(await count('SELECT COUNT(*) AS n FROM payments')).toBe(1);
  });

  it('without an outlet nothing is written', async () => {
    const notify = recorder();
    expect(await createSale(context({ outletId: null }), freshMemory(), notify)).toBeNull();
    expect(notify.errors).toEqual(['Outlet belum dipilih']);
    expect(await count('SELECT COUNT(*) AS n FROM transactions')).toBe(0);
  });

  it('a failed sale write tells the cashier the cause and remembers nothing', async () => {
    await LocalDb.execute(
      "CREATE TRIGGER refuse_sale BEFORE INSERT ON transactions BEGIN SELECT RAISE(ABORT, 'database is locked'); END",
    );
    const notify = recorder();
    const memory = freshMemory();
    expect(await createSale(context(), memory, notify)).toBeNull();
    expect(notify.errors[0]).toMatch(/^Gagal membuat transaksi: .*database is locked/);
    expect(memory.saleId).toBeNull();
    expect(await count("SELECT quantity AS q FROM inventory_items WHERE variant_id = 'v-kopi'")).toBe(10);
  });
});

describe('continuing a kitchen order', () => {
  const KITCHEN = 'k-order-1';
  const OLD_CLOCK = 1000n << 16n;

  beforeEach(async () => {
    await insertRows('transactions', [
      {
        id: KITCHEN,
        org_id: 'org-1',
        outlet_id: 'o1',
        user_id: 'u9',
        transaction_number: 'TRX-K-1',
        status: 'pending',
        subtotal: 57500,
        total: 57500,
        order_type: 'dine_in',
        table_number: '4',
        is_synced: 1,
        hlc_timestamp: OLD_CLOCK,
        crdt_clock: OLD_CLOCK,
      },
    ]);
  });

  const pendingFromServer = () => ({
    table_name: 'transactions',
    record_id: KITCHEN,
    operation: 'update',
    hlc_timestamp: OLD_CLOCK + 1n,
    change_data: {
      id: KITCHEN,
      org_id: 'org-1',
      outlet_id: 'o1',
      user_id: 'u9',
      transaction_number: 'TRX-K-1',
      status: 'pending',
      subtotal: 57500,
      total: 57500,
    },
  });

  it('offline: completes the row with its outbox row, and a later pull of the pending copy does not undo it', async () => {
    const memory = freshMemory();
    const id = await createSale(context({}, { draftTxnId: KITCHEN, orderType: 'dine_in', tableNumber: '4' }), memory);
    expect(id).toBe(KITCHEN);
    expect(memory.newSale).toBe(false);
    const row = await LocalDb.queryOne('SELECT status, is_synced, completed_at FROM transactions WHERE id = ?', [
      KITCHEN,
    ]);
    expect(row).toMatchObject({ status: 'completed', is_synced: 0 });
    const outbox = await LocalDb.queryOne(
      "SELECT operation, change_data FROM sync_changelog WHERE table_name = 'transactions' AND record_id = ?",
      [KITCHEN],
    );
    expect(outbox?.operation).toBe('update');
    expect(outbox?.change_data).toMatchObject({ id: KITCHEN, status: 'completed' });
    // No new sale was written for it.
    expect(await count('SELECT COUNT(*) AS n FROM transactions')).toBe(1);

    await applyRemoteChange(pendingFromServer() as PulledChange, newPullRunFlags());
    expect(await LocalDb.scalar('SELECT status FROM transactions WHERE id = ?', [KITCHEN])).toBe('completed');
  });

  it('a service that cannot be reached is completed locally', async () => {
    const id = await createSale(context({ connected: true }, { draftTxnId: KITCHEN }), freshMemory(), recorder());
    expect(id).toBe(KITCHEN);
    expect(await LocalDb.scalar('SELECT status FROM transactions WHERE id = ?', [KITCHEN])).toBe('completed');
  });

  it('a refusal from the service (4xx) stops the payment and leaves the order pending', async (t) => {
    let base: string;
    try {
      base = testServer().apiBaseUrl;
    } catch (e) {
      t.skip(`no quilby-server for this run: ${String(e)}`);
      return;
    }
    setApiBaseUrl(base);
    // The server has no such order (404 until the kitchen endpoints exist; later it is unknown to
    // it, or voided): either way it is an answer, not a missing connection.
    const notify = recorder();
    const id = await createSale(context({ connected: true }, { draftTxnId: KITCHEN }), freshMemory(), notify);
    expect(id).toBeNull();
    expect(notify.errors).toHaveLength(1);
    expect(await LocalDb.scalar('SELECT status FROM transactions WHERE id = ?', [KITCHEN])).toBe('pending');
    expect(await count("SELECT COUNT(*) AS n FROM sync_changelog WHERE table_name = 'transactions'")).toBe(0);
  });

  it('an order missing here and offline is refused with the offline text', async () => {
    const notify = recorder();
    expect(await createSale(context({}, { draftTxnId: 'unknown' }), freshMemory(), notify)).toBeNull();
    expect(notify.errors).toEqual([
      'Pesanan dapur tidak ditemukan di perangkat ini. Aktifkan internet untuk sinkron, lalu coba lagi.',
    ]);
  });
});

describe('follow-ups when connected', () => {
  it('tells the cashier when the credit invoice could not be made', async () => {
    const notify = recorder();
    const ctx = context({ connected: true }, { customerId: 'c1', customerName: 'Bu Rina' });
    const memory = freshMemory();
    const checked = creditPayment(ctx.totals.toPay, 'c1', {
      credit_limit: 1e6,
      outstanding_balance: 0,
      credit_status: 'active',
    });
    if (!checked.ok) throw new Error('unexpected');
    await payAtCounter(ctx, memory, checked.payment, notify);
    const done = await finishPayment(ctx, memory, { creditTerms: 'Net30' }, notify);
    expect(done?.invoiceNumber).toBeNull();
    expect(notify.errors).toHaveLength(1);
    expect(notify.errors[0]).toMatch(/^Faktur gagal dibuat: /);
    // The receipt still comes from the local store.
    expect(done?.receipt.customer_name).toBe('Bu Rina');
  });
});
