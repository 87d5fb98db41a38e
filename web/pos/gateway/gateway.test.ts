// The gateway charge: its method names, the status poll's paths, and, against the real server,
// each status set by the test control and a retry that reuses its server transaction.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { api } from '../../cloud/api';
import { TOKEN_KEY, ORG_ID_KEY, OUTLET_KEY } from '../../cloud/session_keys';
import { outletIds, signIn, testServer, until } from '../../test/helpers';
import { checkCharge, checkoutChargeState, createCharge, ensureServerTransaction, freshGatewayMemory, gatewayMethodName, pollCharge, splitChargeState } from './gateway_api';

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
      pollCharge('ord', read, { onPaid: () => resolve({ end: 'paid', asked }), onEnded: (s) => resolve({ end: `ended:${s}`, asked }) }, 1, check);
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
    const stop = pollCharge('ord', checkoutChargeState, { onPaid: () => undefined, onEnded: () => undefined }, 1, async () => {
      asked += 1;
      return 'PENDING';
    });
    await until(() => asked >= 2, 'two questions');
    stop();
    const seen = asked;
    await new Promise((r) => setTimeout(r, 20));
    expect(asked).toBeLessThanOrEqual(seen + 1);
  });
});

// The real server's gateway. Until its routes exist these tests say so and skip.
describe('against the real server', () => {
  let outletId = '';
  let gatewayMissing: string | null = null;
  let variantId = '';

  beforeAll(async () => {
    const { apiBaseUrl } = testServer();
    const owner = await signIn(apiBaseUrl, 'owner');
    outletId = (await outletIds(apiBaseUrl, owner.access_token))[0];
    localStorage.setItem(TOKEN_KEY, owner.access_token);
    localStorage.setItem(ORG_ID_KEY, owner.user.org_id);
    localStorage.setItem(OUTLET_KEY, outletId);
    const probe = await fetch(`${apiBaseUrl}/xendit-pos/payments/none/status`, { headers: { Authorization: `Bearer ${owner.access_token}`, 'X-Org-ID': owner.user.org_id } });
    const txns = await fetch(`${apiBaseUrl}/transactions`, { method: 'POST', headers: { Authorization: `Bearer ${owner.access_token}`, 'X-Org-ID': owner.user.org_id, 'Content-Type': 'application/json' }, body: '{}' });
    if (probe.status === 404 || txns.status === 404) gatewayMissing = 'the server has no gateway or transaction routes yet';
    const products = await api.get('/products', { params: { per_page: 1 } }).catch(() => null);
    const first = (products?.data as { data?: { variants?: { id: string }[] }[] } | null)?.data?.[0];
    variantId = first?.variants?.[0]?.id ?? '';
  });

  afterAll(() => localStorage.clear());

  const control = (id: string, status: string) => api.post(`/test/gateway/${encodeURIComponent(id)}/status`, { status });

  it.for(['PAID', 'EXPIRED', 'FAILED'])('a charge marked %s is read as such', async (status, ctx) => {
    if (gatewayMissing) return ctx.skip(gatewayMissing);
    const memory = freshGatewayMemory();
    const txnId = await ensureServerTransaction({ outletId, customerId: null, orderType: 'takeaway', tableNumber: '', guestCount: 0, notes: '', items: variantId ? [{ variantId, productId: '', categoryId: null, name: '', variantName: '', price: 0, qty: 1 }] : [] }, memory);
    const charge = await createCharge({ outletId, txnId, method: 'qris', amount: 25000 });
    expect(charge.qrString).toBeTruthy();
    expect(await checkCharge(charge.orderId)).toBe('PENDING');
    await control(charge.orderId, status);
    expect(await checkCharge(charge.orderId)).toBe(status);
  });

  it('a retried attempt reuses the server transaction it made and posts only the missing lines', async (ctx) => {
    if (gatewayMissing) return ctx.skip(gatewayMissing);
    const memory = freshGatewayMemory();
    const good = { variantId, productId: '', categoryId: null, name: '', variantName: '', price: 0, qty: 1 };
    const input = { outletId, customerId: null, orderType: 'takeaway' as const, tableNumber: '', guestCount: 0, notes: '', items: [good, { ...good, variantId: 'no-such-variant' }] };
    await expect(ensureServerTransaction(input, memory)).rejects.toBeTruthy();
    const first = memory.serverTxnId;
    expect(first).toBeTruthy();
    expect(memory.itemsPosted).toBe(1);
    const retried = await ensureServerTransaction({ ...input, items: [good, good] }, memory);
    expect(retried).toBe(first);
    const txn = (await api.get(`/transactions/${retried}`)).data as { items?: { quantity: number }[] };
    expect((txn.items ?? []).reduce((s, i) => s + Number(i.quantity), 0)).toBe(2);
    const charge = await createCharge({ outletId, txnId: retried, method: 'va_bca', amount: 10000 });
    expect(charge.accountNumber).toBeTruthy();
  });
});
