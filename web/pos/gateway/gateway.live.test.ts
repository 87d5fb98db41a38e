// The gateway charge: its method names, the status poll's paths, and, against the real server,
// each status set by the test control, a retry that reuses its server transaction, and what a
// paid charge leaves behind in the cart and the local store.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { api } from '../../cloud/api';
import { useAuthStore } from '../../cloud/auth_store';
import { setApiBaseUrl } from '../../cloud/base_url';
import type { User } from '../../cloud/entities';
import { TOKEN_KEY, ORG_ID_KEY, OUTLET_KEY } from '../../cloud/session_keys';
import { LocalDb } from '../../local-data/local_db';
import { useCartStore } from '../../shared/cart_store';
import { type LocalStore, openLocalStore } from '../../test/bridge';
import { freePort, outletIds, realDelay, signIn, stockedVariant, testServer, until } from '../../test/helpers';
import { computeTotals } from '../cart/cart_math';
import { DRAFT_SAVE_DELAY_MS, restoreDraftCart, startDraftAutosave, stopDraftAutosave } from '../cart/draft_cart';
import { type CheckoutContext, freshMemory, type Notifier } from '../checkout/sale_flow';
import { serverSaleInput, settleGatewaySale } from './gateway_flow';
import {
  checkCharge,
  checkoutChargeState,
  createCharge,
  ensureServerTransaction,
  freshGatewayMemory,
  gatewayMethodName,
  pollCharge,
  splitChargeState,
} from './gateway_api';

describe('gateway method names', () => {
  it.each([
    ['qris', 'QRIS'],
    ['va_bca', 'VA_BCA'],
    ['ewallet_dana', 'EWALLET_DANA'],
    ['cash', null],
  ])('%s is sent as %s', (id, name) => expect(gatewayMethodName(id)).toBe(name));
});

describe('the status poll', () => {
  const run = (answers: string[], read = checkoutChargeState) =>
    new Promise<{ end: string; asked: number }>((resolve) => {
      let asked = 0;
      const check = async () => answers[Math.min(asked++, answers.length - 1)];
      pollCharge(
        'ord',
        read,
        { onPaid: () => resolve({ end: 'paid', asked }), onEnded: (s) => resolve({ end: `ended:${s}`, asked }) },
        1,
        check,
      );
    });

  it.each([
    [['PENDING', 'pending', 'PAID'], 'paid', 3],
    [['EXPIRED'], 'ended:EXPIRED', 1],
    [['PENDING', 'FAILED'], 'ended:FAILED', 2],
  ])('the checkout after %j ends %s', async (answers, end, asked) => {
    expect(await run(answers)).toEqual({ end, asked });
  });

  it.each([
    ['settlement', 'paid'],
    ['capture', 'paid'],
    ['deny', 'ended'],
    ['cancelled', 'ended'],
    ['PENDING', 'waiting'],
  ])('the split bill reads %s as %s', (status, state) => expect(splitChargeState(status)).toBe(state));

  it('stops asking once stopped', async () => {
    let asked = 0;
    const stop = pollCharge(
      'ord',
      checkoutChargeState,
      { onPaid: () => undefined, onEnded: () => undefined },
      1,
      async () => {
        asked += 1;
        return 'PENDING';
      },
    );
    await until(() => asked >= 2, 'two questions');
    stop();
    const seen = asked;
    await new Promise((r) => setTimeout(r, 20));
    expect(asked).toBeLessThanOrEqual(seen + 1);
  });
});

// The real server's gateway, each status set by its test control.
describe('against the real server', () => {
  let outletId = '';
  let variantId = '';

  beforeAll(async () => {
    const { apiBaseUrl } = testServer();
    const owner = await signIn(apiBaseUrl, 'owner');
    outletId = (await outletIds(apiBaseUrl, owner.access_token))[0];
    localStorage.setItem(TOKEN_KEY, owner.access_token);
    localStorage.setItem(ORG_ID_KEY, owner.user.org_id);
    localStorage.setItem(OUTLET_KEY, outletId);
    variantId = await stockedVariant(apiBaseUrl, owner.access_token, outletId);
    expect(variantId).toBeTruthy();
  });

  afterAll(() => localStorage.clear());

  const control = (id: string, status: string) =>
    api.post(`/test/gateway/${encodeURIComponent(id)}/status`, { status });
  const line = (qty: number, id = variantId) => ({
    variantId: id,
    productId: '',
    categoryId: null,
    name: '',
    variantName: '',
    price: 0,
    qty,
  });
  const sale = (items: ReturnType<typeof line>[]) => ({
    outletId,
    customerId: null,
    orderType: 'takeaway' as const,
    tableNumber: '',
    guestCount: 0,
    notes: '',
    items,
  });
  const totalOf = async (txnId: string) =>
    Number(((await api.get(`/transactions/${txnId}`)).data as { total: number }).total);

  it.for(['PAID', 'EXPIRED', 'FAILED'])('a charge marked %s is read as such', async (status) => {
    const txnId = await ensureServerTransaction(sale([line(1)]), freshGatewayMemory());
    const charge = await createCharge({ outletId, txnId, method: 'qris', amount: await totalOf(txnId) });
    expect(charge.qrString).toMatch(/^000201/);
    expect(await checkCharge(charge.orderId)).toBe('PENDING');
    await control(charge.orderId, status);
    expect(await checkCharge(charge.orderId)).toBe(status);
  });

  it('a retried attempt reuses the server transaction it made and posts only the missing lines', async () => {
    const memory = freshGatewayMemory();
    await expect(ensureServerTransaction(sale([line(1), line(1, 'no-such-variant')]), memory)).rejects.toBeTruthy();
    const first = memory.serverTxnId;
    expect(first).toBeTruthy();
    expect(memory.itemsPosted).toBe(1);
    const retried = await ensureServerTransaction(sale([line(1), line(1)]), memory);
    expect(retried).toBe(first);
    const txn = (await api.get(`/transactions/${retried}`)).data as { items?: { quantity: number }[] };
    expect((txn.items ?? []).reduce((s, i) => s + Number(i.quantity), 0)).toBe(2);
    const charge = await createCharge({ outletId, txnId: retried, method: 'va_bca', amount: await totalOf(retried) });
    expect(charge.accountNumber).toBeTruthy();
    expect(charge.bankName).toBe('BCA');
  });
});

// A paid charge from the checkout, with the cart saved in the real local store as the autosave
// leaves it, against the real server and against one that cannot be reached.
describe('a charge the customer paid', () => {
  let store: LocalStore;
  let outletId = '';
  let variantId = '';
  const errors: string[] = [];
  const notify: Notifier = { error: (t) => void errors.push(t), success: () => undefined };

  beforeAll(async () => {
    const { apiBaseUrl } = testServer();
    const cashier = await signIn(apiBaseUrl, 'cashier');
    outletId = (await outletIds(apiBaseUrl, cashier.access_token))[0];
    localStorage.setItem(TOKEN_KEY, cashier.access_token);
    localStorage.setItem(ORG_ID_KEY, cashier.user.org_id);
    localStorage.setItem(OUTLET_KEY, outletId);
    variantId = await stockedVariant(apiBaseUrl, cashier.access_token, outletId);
  });

  beforeEach(async () => {
    errors.length = 0;
    store = await openLocalStore();
    useAuthStore.setState({ user: { id: 'kasir-uji' } as User, outletId });
    useCartStore.getState().clear();
    startDraftAutosave();
  });

  afterEach(async () => {
    stopDraftAutosave();
    useCartStore.getState().clear();
    setApiBaseUrl(testServer().apiBaseUrl);
    await store.stop();
  });

  afterAll(() => localStorage.clear());

  const savedCarts = async () => Number(await LocalDb.scalar('SELECT COUNT(*) FROM draft_carts'));

  /** A cart of one line, saved by the autosave as the cashier built it. */
  async function savedCart(): Promise<CheckoutContext> {
    useCartStore.getState().addItem({
      variantId,
      productId: '',
      categoryId: null,
      name: 'Kopi',
      variantName: '',
      price: 0,
    });
    await realDelay(DRAFT_SAVE_DELAY_MS * 3);
    expect(await savedCarts()).toBe(1);
    const c = useCartStore.getState();
    return {
      orgId: null,
      outletId,
      outletCode: null,
      userId: 'kasir-uji',
      userName: 'Kasir Uji',
      connected: true,
      cart: { ...c, items: [...c.items] },
      totals: computeTotals({
        subtotal: 0,
        taxConfig: null,
        promoDiscount: 0,
        pointsValue: 0,
        pointsChosen: 0,
        pointsBalance: 0,
      }),
      promos: [],
    };
  }

  /** The cart is gone from the screen and from the store, and a restart has nothing to offer. */
  async function cartGone(): Promise<void> {
    expect(useCartStore.getState().items).toEqual([]);
    await realDelay(DRAFT_SAVE_DELAY_MS * 3);
    expect(await savedCarts()).toBe(0);
    expect(await restoreDraftCart()).toBe(false);
  }

  it('empties the cart and deletes its saved copy once paid', async () => {
    const ctx = await savedCart();
    const gw = freshGatewayMemory();
    const txnId = await ensureServerTransaction(serverSaleInput(ctx), gw);
    const total = Number(((await api.get(`/transactions/${txnId}`)).data as { total: number }).total);
    ctx.totals = { ...ctx.totals, toPay: total };
    const charge = await createCharge({ outletId, txnId, method: 'qris', amount: total });
    await api.post(`/test/gateway/${encodeURIComponent(charge.orderId)}/status`, { status: 'PAID' });

    const result = await settleGatewaySale(ctx, freshMemory(), gw, charge, notify);

    expect(errors).toEqual([]);
    expect(result?.receipt.transaction_number).toBeTruthy();
    expect(Number(result?.receipt.total)).toBe(total);
    await cartGone();
  });

  it('still answers a receipt of the id and the amount when the record cannot be read back', async () => {
    const ctx = await savedCart();
    ctx.totals = { ...ctx.totals, subtotal: 40000, tax: 4000, toPay: 44000 };
    const gw = { serverTxnId: 'trx-dibayar', itemsPosted: 1 };
    const charge = { orderId: 'ord-1', method: 'qris', qrString: null, accountNumber: null, bankName: null };
    setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);

    const result = await settleGatewaySale(ctx, freshMemory(), gw, charge, notify);

    expect(result?.receipt).toMatchObject({ id: 'trx-dibayar', subtotal: 40000, tax_amount: 4000, total: 44000 });
    // The money was taken: the cashier is told what to reconcile by hand.
    expect(errors).toHaveLength(1);
    expect(errors[0]).toMatch(/Order ID: ord-1/);
    await cartGone();
  });
});
