// The promotions page against a server of its own: the toggle's one key under its own approval,
// a deletion that keeps the usage history, the service's refusal of 101 % in the editor, a
// bundle refused before the gate, and the scope's targets.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { outletIds, signIn, type SignedIn, stockedVariant, until } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { AppToaster } from '../../ui/app_toaster';
import type { Promotion } from './promotion_rules';
import { PromotionsPage } from './promotions_page';

const own = useOwnServer();
const SECURITY_PIN = '246810';
let cashier: SignedIn;
let outlet = '';

beforeAll(async () => {
  cashier = await signIn(own.server.apiBaseUrl, 'cashier');
  outlet = (await outletIds(own.server.apiBaseUrl, own.owner.access_token))[0];
});

function openPage(session: SignedIn) {
  own.signInAs(session, outlet);
  render(
    <>
      <PromotionsPage />
      <AppToaster />
    </>,
  );
}

async function stored(id: string): Promise<Promotion | undefined> {
  const list = await own.call<{ data: Promotion[] }>('/promotions?per_page=500');
  return list.data.find((p) => p.id === id);
}

const promotion = (changes: Record<string, unknown>) =>
  own.call<Promotion>('/promotions', 'POST', {
    discount_type: 'percentage',
    discount_value: 10,
    start_date: '2020-01-01',
    ...changes,
  });

const card = (id: string) => screen.findByTestId(`promotion-${id}`);

describe('the promotions page', () => {
  it('toggles only is_active, through the gate for a cashier', async () => {
    const made = await promotion({
      name: 'Jam Sibuk',
      description: 'Sore hari',
      max_discount: 25_000,
      min_purchase: 40_000,
      promo_code: 'SIBUK15',
      end_date: '2030-01-31',
      max_usage_total: 50,
      max_usage_per_customer: 2,
      is_stackable: true,
      priority: 4,
    });
    openPage(cashier);
    const row = await card(made.id);
    expect(within(row).getByTestId('promotion-status').textContent).toBe('Aktif');
    fireEvent.click(within(row).getByRole('button', { name: 'Nonaktifkan' }));
    await until(() => document.querySelector('[role="dialog"][data-state="needs_pin"]') !== null, 'the gate');
    const digits = screen.getAllByLabelText(/^Digit PIN/) as HTMLInputElement[];
    digits.forEach((d, i) => fireEvent.change(d, { target: { value: SECURITY_PIN[i] } }));
    expect(await screen.findByText('Promosi dinonaktifkan', {}, { timeout: 5_000 })).toBeTruthy();
    await waitFor(async () => expect((await stored(made.id))?.is_active).toBe(false));
    const after = await stored(made.id);
    const { is_active: _was, updated_at: _t1, ...before } = made as Promotion & { updated_at?: string };
    const { is_active: _now, updated_at: _t2, ...kept } = after as Promotion & { updated_at?: string };
    expect(kept).toEqual(before);
    await waitFor(async () =>
      expect(within(await card(made.id)).getByTestId('promotion-status').textContent).toBe('Nonaktif'),
    );
  });

  it('deletes a promotion after the confirmation and keeps its use in the history', async () => {
    const made = await promotion({ name: 'Sekali Pakai', promo_code: 'SEKALI' });
    const variant = await stockedVariant(own.server.apiBaseUrl, own.owner.access_token, outlet);
    const headers = {
      Authorization: `Bearer ${own.owner.access_token}`,
      'Content-Type': 'application/json',
      'X-Outlet-ID': outlet,
    };
    const post = async (path: string, body: unknown) =>
      (await (
        await fetch(`${own.server.apiBaseUrl}${path}`, { method: 'POST', headers, body: JSON.stringify(body) })
      ).json()) as Record<string, unknown>;
    const sale = await post('/transactions', { order_type: 'takeaway' });
    const lined = await post(`/transactions/${String(sale.id)}/items`, { variant_id: variant, quantity: 2 });
    await post(`/transactions/${String(sale.id)}/complete`, {});
    await post('/promotions/record-usage', {
      transaction_id: sale.id,
      promos: [{ promotion_id: made.id, discount: 3_000 }],
    });

    openPage(own.owner);
    const row = await card(made.id);
    expect(row.textContent).toContain('1 digunakan');
    fireEvent.click(within(row).getByRole('button', { name: 'Hapus' }));
    const confirm = await screen.findByRole('alertdialog', { name: 'Hapus promosi ini?' });
    expect(
      within(confirm).getByText('Promosi akan dihapus permanen. Riwayat penggunaannya tetap tercatat.'),
    ).toBeTruthy();
    fireEvent.click(within(confirm).getByRole('button', { name: 'Ya, hapus' }));
    expect(await screen.findByText('Promosi dihapus')).toBeTruthy();
    await waitFor(() => expect(screen.queryByTestId(`promotion-${made.id}`)).toBeNull());
    expect(await stored(made.id)).toBeUndefined();

    fireEvent.click(screen.getByRole('tab', { name: 'Riwayat Penggunaan' }));
    const history = await screen.findByTestId('usage-history');
    const use = await within(history).findByText('Sekali Pakai');
    const item = use.closest('li')!;
    expect(item.textContent).toContain('SEKALI');
    expect(item.textContent).toContain('Tanpa pelanggan');
    expect(item.textContent).toContain(String(lined.transaction_number));
    expect(item.textContent).toMatch(/-Rp\s3\.000/);
  });

  it("shows the service's refusal of a percentage above 100 through the editor's failure", async () => {
    openPage(own.owner);
    fireEvent.click(await screen.findByRole('button', { name: 'Buat Promosi' }));
    const editor = await screen.findByTestId('promotion-editor');
    fireEvent.change(within(editor).getByLabelText('Nama Promosi'), { target: { value: 'Terlalu Murah' } });
    fireEvent.change(within(editor).getByLabelText('Persentase (%)'), { target: { value: '101' } });
    fireEvent.click(within(editor).getAllByRole('button', { name: 'Buat Promosi' })[0]);
    expect(await screen.findByText('Persentase diskon tidak boleh lebih dari 100')).toBeTruthy();
    expect(screen.getByTestId('promotion-editor')).toBeTruthy();
    const list = await own.call<{ total: number }>('/promotions?search=Terlalu');
    expect(list.total).toBe(0);
  });

  it('refuses a bundle of one product before the gate is asked', async () => {
    openPage(cashier);
    fireEvent.click(await screen.findByRole('button', { name: 'Buat Promosi' }));
    const editor = await screen.findByTestId('promotion-editor');
    fireEvent.change(within(editor).getByLabelText('Nama Promosi'), { target: { value: 'Paket Hemat' } });
    fireEvent.click(within(editor).getByRole('radio', { name: /Paket Bundle/ }));
    fireEvent.change(within(editor).getByLabelText('Harga Bundle (Rp)'), { target: { value: '30000' } });
    const products = within(editor).getByRole('list', { name: 'Target Produk' });
    fireEvent.click((await within(products).findAllByRole('button'))[0]);
    fireEvent.click(within(editor).getAllByRole('button', { name: 'Buat Promosi' })[0]);
    expect(await screen.findByText('Bundle membutuhkan minimal 2 produk')).toBeTruthy();
    expect(document.querySelector('[role="dialog"][data-state]')).toBeNull();
  });

  it('empties the chosen targets when the scope changes', async () => {
    openPage(own.owner);
    fireEvent.click(await screen.findByRole('button', { name: 'Buat Promosi' }));
    const editor = await screen.findByTestId('promotion-editor');
    fireEvent.change(within(editor).getByLabelText('Nama Promosi'), { target: { value: 'Per Produk' } });
    fireEvent.change(within(editor).getByLabelText('Persentase (%)'), { target: { value: '5' } });
    fireEvent.click(within(editor).getByRole('radio', { name: 'Kategori Tertentu' }));
    const chips = within(editor).getByLabelText('Kategori');
    fireEvent.click((await within(chips).findAllByRole('button'))[0]);
    fireEvent.click(within(editor).getByRole('radio', { name: 'Produk Tertentu' }));
    const products = within(editor).getByRole('list', { name: 'Target Produk' });
    const first = (await within(products).findAllByRole('button'))[0];
    expect(within(products).queryAllByRole('button', { pressed: true })).toHaveLength(0);
    fireEvent.click(first);
    fireEvent.click(within(editor).getAllByRole('button', { name: 'Buat Promosi' })[0]);
    expect(await screen.findByText('Promosi dibuat')).toBeTruthy();
    const made = (await own.call<{ data: Promotion[] }>('/promotions?search=Per%20Produk')).data[0];
    expect(made.applies_to).toBe('product');
    expect(made.target_ids).toHaveLength(1);
    const product = (await own.call<{ data: { id: string; name: string }[] }>('/products?per_page=100')).data.find(
      (p) => first.textContent?.startsWith(p.name),
    );
    expect(made.target_ids).toEqual([product?.id]);
  });
});
