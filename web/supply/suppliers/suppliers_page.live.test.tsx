// The supplier page against its own server: the form makes and edits a supplier (terms "cod"
// at first), the copy from another outlet is offered only to users who may see every outlet,
// names all four kinds of record, and reports only what was ticked, in order.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { useAuthStore } from '../../cloud/auth_store';
import { signIn } from '../../test/helpers';
import { callsAt, type OutletCalls } from '../../test/outlet_calls';
import { useOwnServer } from '../../test/own_server';
import { SuppliersPage } from './suppliers_page';

interface ServerSupplier {
  id: string;
  name: string;
  payment_terms: string;
  city: string | null;
}

describe('the supplier page', () => {
  const own = useOwnServer();
  let pusat: OutletCalls;
  let utara: OutletCalls;

  const notice = (text: string) =>
    waitFor(() => expect(screen.getByTestId('outcome-notice').textContent).toBe(text), { timeout: 8000 });
  const openAt = async (calls: OutletCalls) => {
    own.signInAs(calls.session, calls.outletId);
    const outlets = await calls.call<{ data: { id: string; name: string }[] }>('/outlets');
    useAuthStore.getState().setOutlets(outlets.data);
    useAuthStore.getState().selectOutlet(calls.outletId);
    render(<SuppliersPage />);
  };

  beforeAll(async () => {
    pusat = await callsAt(own.server.apiBaseUrl, 'owner', (ids) => ids[0]);
    utara = await callsAt(own.server.apiBaseUrl, 'owner', (ids) => ids[1]);
  });

  it('adds a supplier with its form and edits it', async () => {
    const name = `CV Form ${Date.now()}`;
    await openAt(pusat);
    fireEvent.click(screen.getByRole('button', { name: /Tambah Supplier/ }));
    const dialog = await screen.findByRole('dialog');
    const add = within(dialog).getByRole('button', { name: 'Tambah' });
    expect(add).toHaveProperty('disabled', true);
    fireEvent.change(within(dialog).getByLabelText('Nama Supplier *'), { target: { value: name } });
    fireEvent.change(within(dialog).getByLabelText('Kontak Person'), { target: { value: 'Pak Joko' } });
    fireEvent.click(add);
    await notice('Supplier ditambahkan');
    const row = await screen.findByText(name);
    const made = (await pusat.call<{ data: ServerSupplier[] }>(`/suppliers?search=${encodeURIComponent(name)}`))
      .data[0];
    expect(made.payment_terms).toBe('cod');
    expect(within(row.closest('tr')!).getByText('COD')).toBeTruthy();

    fireEvent.click(within(row.closest('tr')!).getByTitle('Edit'));
    const edit = await screen.findByRole('dialog');
    fireEvent.change(within(edit).getByLabelText('Kota'), { target: { value: 'Bandung' } });
    fireEvent.change(within(edit).getByLabelText('Termin Bayar'), { target: { value: 'net30' } });
    fireEvent.click(within(edit).getByRole('button', { name: 'Simpan' }));
    await notice('Supplier diperbarui');
    const saved = await pusat.call<ServerSupplier>(`/suppliers/${made.id}`);
    expect([saved.city, saved.payment_terms]).toEqual(['Bandung', 'net30']);
  });

  it('copies only what is ticked from the chosen outlet and says so', async () => {
    const stamp = Date.now();
    await pusat.call('/equipment', 'POST', { name: `Blender ${stamp}` });
    await openAt(utara);
    fireEvent.click(screen.getByRole('button', { name: /Salin dari Outlet/ }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog.textContent).toContain('Supplier, peralatan, bahan baku dan perlengkapan');
    const copy = within(dialog).getByRole('button', { name: 'Salin' });
    expect(copy).toHaveProperty('disabled', true);
    const source = within(dialog).getByLabelText('Outlet sumber');
    expect(within(source).queryByRole('option', { name: 'Kopi Senja Utara' })).toBeNull();
    fireEvent.change(source, { target: { value: pusat.outletId } });
    fireEvent.click(within(dialog).getByLabelText('Supplier'));
    expect(copy).toHaveProperty('disabled', true);
    fireEvent.click(within(dialog).getByLabelText('Peralatan'));
    fireEvent.click(copy);
    await notice('Berhasil menyalin: 1 peralatan.');
    expect((within(dialog).getByLabelText('Supplier') as HTMLInputElement).checked).toBe(true);
    expect((within(dialog).getByLabelText('Peralatan') as HTMLInputElement).checked).toBe(false);
    const there = await utara.call<{ data: { name: string }[] }>(`/equipment?search=${stamp}`);
    expect(there.data.map((e) => e.name)).toEqual([`Blender ${stamp}`]);
  });

  it('offers the copy to a cashier only with the right to see every outlet', async () => {
    const cashier = await signIn(own.server.apiBaseUrl, 'cashier');
    own.signInAs({ ...cashier, user: { ...cashier.user, permissions: '[not json' } }, pusat.outletId);
    const { unmount } = render(<SuppliersPage />);
    await screen.findByRole('button', { name: /Tambah Supplier/ });
    expect(screen.queryByRole('button', { name: /Salin dari Outlet/ })).toBeNull();
    unmount();
    own.signInAs({ ...cashier, user: { ...cashier.user, permissions: ['report.view_all'] } }, pusat.outletId);
    render(<SuppliersPage />);
    expect(await screen.findByRole('button', { name: /Salin dari Outlet/ })).toBeTruthy();
  });
});
