// The loyalty page against a server of its own: a sale's points in the history, expiry on the
// server's clock, the oldest points used first, and the PIN that granting and redeeming need,
// on the page and at the service.
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { outletIds, signIn, type SignedIn, stockedVariant, testServer } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { AppToaster } from '../../ui/app_toaster';
import { formatCurrency } from '../../ui/money_format';
import { LoyaltyPage } from './loyalty_page';

const own = useOwnServer();
const PINS = { manager: '864200', cashier: '112233' };
let base = '';
let outlet = '';
let variant = '';
const people: Record<'owner' | 'manager' | 'cashier', SignedIn> = {} as never;

async function signInAll() {
  for (const who of ['owner', 'manager', 'cashier'] as const) people[who] = await signIn(base, who);
}

beforeAll(async () => {
  base = own.server.apiBaseUrl;
  await signInAll();
  outlet = (await outletIds(base, people.owner.access_token))[0];
  variant = await stockedVariant(base, people.owner.access_token, outlet);
});

interface Answer {
  status: number;
  data: Record<string, unknown>;
}

async function request(who: keyof typeof people, path: string, method = 'GET', body?: unknown): Promise<Answer> {
  const res = await fetch(`${base}${path}`, {
    method,
    headers: {
      Authorization: `Bearer ${people[who].access_token}`,
      'Content-Type': 'application/json',
      'X-Outlet-ID': outlet,
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, data: (await res.json().catch(() => ({}))) as Record<string, unknown> };
}

async function ok(who: keyof typeof people, path: string, method = 'GET', body?: unknown) {
  const r = await request(who, path, method, body);
  if (r.status >= 300) throw new Error(`${method} ${path}: ${r.status} ${JSON.stringify(r.data)}`);
  return r.data;
}

/** The service's clock moves on; the sessions would have ended, so everyone signs in again. */
async function advanceDays(days: number) {
  await fetch(`${base}/test/clock/advance`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ seconds: days * 86_400 }),
  });
  await signInAll();
}

async function newCustomer(name: string): Promise<string> {
  return String((await ok('owner', '/customers', 'POST', { name }))['id']);
}

/** A completed sale of the customer, as the checkout completes one online. */
async function sale(customer: string, quantity = 3): Promise<{ id: string; total: number; number: string }> {
  const t = await ok('cashier', '/transactions', 'POST', { order_type: 'takeaway', customer_id: customer });
  const id = String(t['id']);
  const withItems = await ok('cashier', `/transactions/${id}/items`, 'POST', { variant_id: variant, quantity });
  await ok('cashier', `/transactions/${id}/complete`, 'POST', {});
  return { id, total: Number(withItems['total']), number: String(withItems['transaction_number']) };
}

async function balance(customer: string): Promise<number> {
  return Number((await ok('cashier', `/loyalty/balance/${customer}`))['current_balance']);
}

function openPage(who: keyof typeof people) {
  own.signInAs(people[who], outlet);
  localStorage.setItem('quilby_last_slug', testServer().demo.orgSlug);
  render(
    <>
      <LoyaltyPage />
      <AppToaster />
    </>,
  );
}

async function openProfile(who: keyof typeof people, customer: string) {
  openPage(who);
  fireEvent.click(await screen.findByTestId(`loyalty-${customer}`));
  await screen.findByTestId('points-history');
  return screen.getByTestId('customer-profile');
}

function historyRows(): HTMLElement[] {
  return within(screen.getByTestId('points-history')).queryAllByRole('listitem');
}

const typePin = (pin: string) =>
  [...pin].forEach((d) => fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: d })));

describe('the loyalty page', () => {
  it("shows a sale's entry with its money and points, and the sale's number and cashier", async () => {
    const customer = await newCustomer('Wahyu');
    const s = await sale(customer);
    const points = Math.floor(s.total / 10_000);
    await openProfile('cashier', customer);
    await waitFor(() => expect(historyRows()).toHaveLength(1));
    const row = historyRows()[0];
    expect(row.textContent).toContain(formatCurrency(s.total));
    expect(row.textContent).toContain(`+${points} poin`);
    expect(within(row).getByTestId('entry-points').textContent).toBe(`+${points}`);
    fireEvent.click(within(row).getByRole('button'));
    expect(await within(row).findByText(s.number)).toBeTruthy();
    expect(await within(row).findByText(people.cashier.user.name!)).toBeTruthy();
    expect(screen.getByTestId('points-balance').textContent).toBe(String(points));
  });

  it('uses the oldest points first and expires what is left of each gain once, by the service clock', async () => {
    const customer = await newCustomer('Yuni');
    const first = await sale(customer);
    const earned = Math.floor(first.total / 10_000);
    expect(await balance(customer)).toBe(earned);
    await advanceDays(100);
    await ok('manager', '/loyalty/earn', 'POST', {
      customer_id: customer,
      points: 10,
      type: 'bonus',
      approver_pin: PINS.manager,
    });
    await ok('cashier', '/loyalty/redeem', 'POST', {
      customer_id: customer,
      points: earned,
      approver_pin: PINS.manager,
    });

    // The sale's points were used up: their day passes with nothing to expire.
    await advanceDays(266);
    const profile = await openProfile('cashier', customer);
    await waitFor(() => expect(historyRows()).toHaveLength(3));
    expect(within(profile).queryByText('Expired')).toBeNull();
    expect(screen.getByTestId('points-balance').textContent).toBe('10');

    // The bonus expires whole, and opening the page again writes no second entry.
    await advanceDays(100);
    own.signInAs(people.cashier, outlet);
    fireEvent.click(screen.getByRole('button', { name: 'Muat ulang' }));
    await waitFor(() => expect(historyRows()).toHaveLength(4));
    fireEvent.click(screen.getByRole('button', { name: 'Muat ulang' }));
    await waitFor(() => expect(screen.getByTestId('points-balance').textContent).toBe('0'));
    const expired = historyRows().filter((r) => within(r).queryByText('Expired'));
    expect(expired).toHaveLength(1);
    expect(within(expired[0]).getByTestId('entry-points').textContent).toBe('-10');
    const history = (await ok('cashier', `/loyalty/history/${customer}`))['data'] as unknown[];
    expect(history).toHaveLength(4);
  });

  it("grants points with a manager's PIN and refuses a cashier's, on the page and at the service", async () => {
    const customer = await newCustomer('Zaenal');
    await openProfile('cashier', customer);
    expect(screen.queryByRole('button', { name: 'Beri Poin' })).toBeNull();
    expect(screen.getByText('PIN Owner/Manager diperlukan untuk tukar poin')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Tukar Poin' }) as HTMLButtonElement).disabled).toBe(true);

    // The service does not take the page's word for it.
    const straight = await request('cashier', '/loyalty/earn', 'POST', {
      customer_id: customer,
      points: 50,
      type: 'bonus',
      approver_pin: PINS.cashier,
    });
    expect(straight.status).toBe(403);
    const bare = await request('manager', '/loyalty/earn', 'POST', {
      customer_id: customer,
      points: 50,
      type: 'bonus',
    });
    expect(bare.status).toBe(403);

    cleanup();
    await openProfile('manager', customer);
    fireEvent.click(screen.getByRole('button', { name: 'Beri Poin' }));
    await screen.findByRole('dialog', { name: 'Verifikasi PIN' });
    typePin(PINS.cashier);
    expect(await screen.findByText('PIN harus milik Owner/Manager')).toBeTruthy();
    typePin(PINS.manager);
    const form = await screen.findByRole('dialog', { name: 'Beri Poin' });
    fireEvent.change(within(form).getByLabelText('Jumlah Poin'), { target: { value: '25' } });
    fireEvent.change(within(form).getByLabelText('Tipe'), { target: { value: 'referral' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Beri Poin' }));
    expect(await screen.findByText('+25 poin berhasil ditambahkan')).toBeTruthy();
    await waitFor(() => expect(screen.getByTestId('points-balance').textContent).toBe('25'));
    expect(historyRows()[0].textContent).toContain('Referral');
  });

  it('redeems the whole balance and refuses one point more, on the page and at the service', async () => {
    const customer = await newCustomer('Agus');
    await ok('manager', '/loyalty/earn', 'POST', {
      customer_id: customer,
      points: 40,
      type: 'bonus',
      approver_pin: PINS.manager,
    });
    await openProfile('cashier', customer);
    fireEvent.click(screen.getByRole('button', { name: 'Tukar Poin' }));
    typePin(PINS.manager);
    const form = await screen.findByRole('dialog', { name: 'Tukar Poin' });
    expect(within(form).getByText('Saldo: 40 poin')).toBeTruthy();
    fireEvent.change(within(form).getByLabelText('Jumlah Poin'), { target: { value: '41' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tukar Poin' }));
    expect(await screen.findByText('Poin tidak cukup')).toBeTruthy();
    expect(await balance(customer)).toBe(40);
    fireEvent.change(within(form).getByLabelText('Jumlah Poin'), { target: { value: '40' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tukar Poin' }));
    expect(await screen.findByText('40 poin berhasil ditukar')).toBeTruthy();
    await waitFor(() => expect(screen.getByTestId('points-balance').textContent).toBe('0'));

    const more = await request('cashier', '/loyalty/redeem', 'POST', {
      customer_id: customer,
      points: 1,
      approver_pin: PINS.manager,
    });
    expect(more).toEqual({ status: 422, data: { error: 'Poin tidak cukup' } });
  });

  it('takes one redemption per sale at the checkout, without a PIN', async () => {
    const customer = await newCustomer('Bayu');
    const s = await sale(customer, 6);
    const redeem = () =>
      request('cashier', '/loyalty/redeem', 'POST', { customer_id: customer, points: 2, transaction_id: s.id });
    expect((await redeem()).status).toBe(200);
    expect((await redeem()).status).toBe(409);
    expect(await balance(customer)).toBe(Math.floor(s.total / 10_000) - 2);
  });
});
