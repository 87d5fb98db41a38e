// The orders page against the real server: a refund approved with the owner's PIN, and a void
// approved remotely, whose request names the sale and whose void carries the approval.
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { api } from '../../cloud/api';
import { setApiBaseUrl } from '../../cloud/base_url';
import { ORG_ID_KEY, OUTLET_KEY, TOKEN_KEY } from '../../cloud/session_keys';
import { useAuthStore } from '../../cloud/auth_store';
import { useTaxConfigStore } from '../../shared/tax_config_store';
import { kitchenAt } from '../../test/food_service';
import { outletIds, signIn, type SignedIn, testServer } from '../../test/helpers';
import { type RunningServer, startServer } from '../../test/server_process';
import { OrdersPage } from './orders_page';

describe('the orders page', () => {
  let own: RunningServer | undefined;
  let base = '';
  let owner: SignedIn;
  let outletId = '';
  let variantId = '';

  const asOwner = (path: string, method = 'GET', body?: unknown) =>
    fetch(`${base}${path}`, {
      method,
      headers: {
        Authorization: `Bearer ${owner.access_token}`,
        'Content-Type': 'application/json',
        'X-Outlet-ID': outletId,
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });

  // A sale the cashier completed and took in cash.
  const cashSale = async (): Promise<string> => {
    const id = String(((await api.post('/transactions', { order_type: 'takeaway' })).data as { id: string }).id);
    const t = (await api.post(`/transactions/${id}/items`, { variant_id: variantId, quantity: 1 })).data as {
      total: number;
    };
    await api.post(`/transactions/${id}/complete`, {});
    await api.post('/payments', { transaction_id: id, method: 'cash', amount: t.total });
    return id;
  };
  const statusOf = async (id: string) =>
    ((await (await asOwner(`/transactions/${id}`)).json()) as { status: string }).status;

  const openDetail = async (id: string) => {
    render(
      <>
        <OrdersPage />
        <Toaster />
      </>,
    );
    const row = await screen.findByTestId(`order-${id}`);
    fireEvent.click(within(row).getByText('Detail'));
  };

  beforeAll(async () => {
    // jsdom has no matchMedia; the toast container asks it about reduced motion.
    window.matchMedia ??= (query: string) =>
      ({ matches: false, media: query, addEventListener() {}, removeEventListener() {} }) as unknown as MediaQueryList;
    // A server of its own: the approval threshold set below must not reach other files' sales.
    own = await startServer();
    base = own.apiBaseUrl;
    setApiBaseUrl(base);
    owner = await signIn(base, 'owner');
    const cashier = await signIn(base, 'cashier');
    outletId = (await outletIds(base, cashier.access_token))[0];
    localStorage.setItem(TOKEN_KEY, cashier.access_token);
    localStorage.setItem(ORG_ID_KEY, cashier.user.org_id);
    localStorage.setItem(OUTLET_KEY, outletId);
    useAuthStore.setState({ user: cashier.user, orgId: cashier.user.org_id, outletId });
    const stock = (await api.get('/inventory', { params: { outlet_id: outletId } })).data as {
      data: { variant_id: string }[];
    };
    variantId = stock.data[0].variant_id;
    // Every sale needs the owner's or manager's approval.
    expect((await asOwner('/settings/void-approval-threshold', 'PUT', { void_approval_threshold: 1 })).status).toBe(
      200,
    );
  });

  afterEach(cleanup);
  afterAll(async () => {
    localStorage.clear();
    setApiBaseUrl(testServer().apiBaseUrl);
    await own?.stop();
  });

  it('refunds a completed sale with the owner PIN', async () => {
    const id = await cashSale();
    await openDetail(id);
    // The status filter has a "Refund" button too; the action is the detail dialog's.
    fireEvent.click(
      within(await screen.findByRole('dialog', { name: 'Detail Transaksi' })).getByRole('button', { name: 'Refund' }),
    );
    const panel = await screen.findByTestId('refund-panel');
    expect(within(panel).getByText(/Refund ≥ Rp 1 butuh PIN Owner\/Manager/)).toBeTruthy();
    fireEvent.change(within(panel).getByLabelText(/PIN Owner\/Manager/), {
      target: { value: testServer().demo.users.owner.pin },
    });
    fireEvent.click(within(panel).getByRole('button', { name: 'Refund' }));
    await screen.findByText('Refund berhasil');
    expect(await statusOf(id)).toBe('refunded');
  });

  it.each([
    [{ tax_type: 'pb1', ppn_rate: 0.1 }, 'Pajak'],
    [{ tax_type: 'ppn', ppn_rate: 0.11 }, 'PPN'],
  ])('names the tax of %j as the receipt does: %s', async (config, label) => {
    useTaxConfigStore.getState().setConfig(config);
    const id = await cashSale();
    await openDetail(id);
    const detail = await screen.findByRole('dialog', { name: 'Detail Transaksi' });
    const taxRow = (root: HTMLElement) =>
      within(root).getByText(/^(PPN|Pajak)$/, { selector: 'span' }).parentElement?.textContent;
    expect(taxRow(detail)).toMatch(new RegExp(`^${label}Rp`));
    fireEvent.click(within(detail).getByText('Lihat Struk'));
    const receipt = await screen.findByTestId('receipt-view');
    expect(taxRow(receipt)).toMatch(new RegExp(`^${label}Rp`));
  });

  it("shows a sent order's kitchen status", async () => {
    const kitchen = await kitchenAt(base);
    const sent = await kitchen.sendOrder(await kitchen.newTable('O'));
    const order = await kitchen.kitchenOrderOf(sent.id);
    await kitchen.call(`/kds/orders/${order.id}/status`, 'PUT', { status: 'preparing' });
    render(<OrdersPage />);
    const row = await screen.findByTestId(`order-${sent.id}`);
    expect(within(row).getByText('Memasak')).toBeTruthy();
  });

  it('voids after a remote approval given for this sale', async () => {
    const id = await cashSale();
    await openDetail(id);
    fireEvent.click(
      within(await screen.findByRole('dialog', { name: 'Detail Transaksi' })).getByRole('button', { name: 'Void' }),
    );
    const panel = await screen.findByTestId('void-panel');
    fireEvent.change(within(panel).getByLabelText(/Alasan void/), { target: { value: 'pelanggan batal' } });
    fireEvent.click(within(panel).getByText(/Minta persetujuan/));
    await within(panel).findByText(/Menunggu persetujuan/);
    const pending = (await (await asOwner('/pin-approval?status=pending')).json()) as {
      data?: { id: string; surface: string; action_label: string }[];
    };
    const mine = (pending.data ?? []).find(
      (r) => r.surface === 'void_transaction' && r.action_label.startsWith('void Rp'),
    );
    expect(mine).toBeTruthy();
    expect((await asOwner(`/pin-approval/${mine!.id}/approve`, 'POST', {})).status).toBe(200);
    // The page's poll sees the approval and sends the void with its id, without a PIN; the
    // server takes it only for an approval whose request named this very sale.
    await screen.findByText('Void berhasil', undefined, { timeout: 10_000 });
    expect(await statusOf(id)).toBe('voided');
  }, 20_000);
});
