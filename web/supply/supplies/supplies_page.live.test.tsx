// The supplies page against its own server: the stock dialog sends the typed number's absolute
// value for "Tambah" and its negative for "Kurangi", an edit saved after an adjustment made
// elsewhere keeps the server's stock, and switching the outlet lists the other outlet's items.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { useAuthStore } from '../../cloud/auth_store';
import { callsAt, type OutletCalls } from '../../test/outlet_calls';
import { useOwnServer } from '../../test/own_server';
import { SuppliesPage } from './supplies_page';

interface ServerSupply {
  id: string;
  name: string;
  current_stock: number;
}

describe('the supplies page', () => {
  const own = useOwnServer();
  let owner: OutletCalls;

  const make = (name: string, stock: number) =>
    owner.call<ServerSupply>('/supplies', 'POST', { name, category: 'packaging', unit: 'pack', current_stock: stock });
  const stockOf = async (id: string) => (await owner.call<ServerSupply>(`/supplies/${id}`)).current_stock;
  const openPage = () => {
    own.signInAs(owner.session, owner.outletId);
    render(<SuppliesPage />);
  };
  const row = (id: string) => screen.findByTestId(`supply-${id}`, undefined, { timeout: 8000 });
  const notice = (text: string) => waitFor(() => expect(screen.getByTestId('outcome-notice').textContent).toBe(text));

  beforeAll(async () => {
    owner = await callsAt(own.server.apiBaseUrl, 'owner');
  });

  it('adds the absolute value with "Tambah" and takes it with "Kurangi"', async () => {
    const cup = await make(`Cup ${Date.now()}`, 10);
    openPage();
    const adjust = async (typed: string, button: 'Tambah' | 'Kurangi') => {
      fireEvent.click(within(await row(cup.id)).getByTitle('Sesuaikan Stok'));
      const dialog = await screen.findByRole('dialog');
      expect(within(dialog).getByRole('button', { name: button })).toHaveProperty('disabled', true);
      fireEvent.change(within(dialog).getByLabelText('Jumlah'), { target: { value: typed } });
      fireEvent.click(within(dialog).getByRole('button', { name: button }));
      await notice('Stok disesuaikan');
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    };
    await adjust('-5', 'Tambah');
    expect(await stockOf(cup.id)).toBe(15);
    await adjust('5', 'Kurangi');
    expect(await stockOf(cup.id)).toBe(10);
    await waitFor(async () => expect(within(await row(cup.id)).getByTestId('stock').textContent).toBe('10 pack'));
  });

  it('keeps the stock when an edit is saved after an adjustment', async () => {
    const bag = await make(`Kantong ${Date.now()}`, 8);
    openPage();
    fireEvent.click(within(await row(bag.id)).getByTitle('Edit'));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByLabelText('Stok Awal')).toHaveProperty('disabled', true);
    // Someone takes 3 while the form is open; the form still holds 8.
    await owner.call(`/supplies/${bag.id}/adjust`, 'POST', { quantity: -3 });
    fireEvent.change(within(dialog).getByLabelText('Nama *'), { target: { value: `${bag.name} Besar` } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Simpan' }));
    await notice('Diperbarui');
    const saved = await owner.call<ServerSupply>(`/supplies/${bag.id}`);
    expect(saved.name).toBe(`${bag.name} Besar`);
    expect(saved.current_stock).toBe(5);
  });

  it('lists the other outlet’s items once the outlet is switched', async () => {
    const other = await callsAt(own.server.apiBaseUrl, 'owner', (ids) => ids[1]);
    const there = await other.call<ServerSupply>('/supplies', 'POST', { name: `Sabun ${Date.now()}` });
    openPage();
    await waitFor(() => expect(screen.queryByText('Memuat...')).toBeNull());
    expect(screen.queryByTestId(`supply-${there.id}`)).toBeNull();
    act(() => useAuthStore.getState().switchOutlet(other.outletId));
    expect(await row(there.id)).toBeTruthy();
  });
});
