// The gateway charge: its method names, the status poll's paths, and, against the real server,
// each status set by the test control and a retry that reuses its server transaction.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { api } from '../../cloud/api';
import { TOKEN_KEY, ORG_ID_KEY, OUTLET_KEY } from '../../cloud/session_keys';
import { outletIds, signIn, testServer, until } from '../../test/helpers';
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
    const stock = (await api.get('/inventory', { params: { outlet_id: outletId } })).data as {
      data: { variant_id: string }[];
    };
    variantId = stock.data[0].variant_id;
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
