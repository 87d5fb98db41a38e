// The outlet page against the real server: the last active outlet, the selection after a
// deactivation, a cleared city, a duplicate code and a fuel-station flag the server refuses.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useAuthStore } from '../../cloud/auth_store';
import type { SignedIn } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { AppToaster } from '../../ui/app_toaster';
import type { ManagedOutlet } from './outlets_api';
import { OutletsPage } from './outlets_page';

// A server of its own: the outlets this file adds and deactivates stay here, so the tests that
// change them do not retry.
const own = useOwnServer();
const ONCE = { retry: 0 };

async function serverOutlets(): Promise<ManagedOutlet[]> {
  return (await own.call<{ data: ManagedOutlet[] }>('/outlets?include_inactive=true')).data;
}

function renderPage(session: SignedIn = own.owner, outletId?: string) {
  own.signInAs(session, outletId);
  render(
    <>
      <OutletsPage />
      <AppToaster />
    </>,
  );
}

async function openForm(name: 'Tambah Outlet' | 'Edit Outlet', card?: HTMLElement) {
  fireEvent.click(card ?? (await screen.findByRole('button', { name: 'Tambah Outlet' })));
  return screen.findByRole('dialog', { name });
}

describe('the outlet page', () => {
  it('offers no deactivation for the only active outlet, which the server keeps too', ONCE, async () => {
    const res = await fetch(`${own.server.apiBaseUrl}/auth/register`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({
        organization_name: 'Warung Satu Cabang',
        industry_type: 'retail',
        owner_name: 'Pak Budi',
        email: 'budi@satucabang.test',
        password: 'rahasia-panjang',
        outlet_name: 'Cabang Tunggal',
      }),
    });
    expect(res.status).toBe(201);
    const single = (await res.json()) as SignedIn;
    renderPage(single);
    const card = await screen.findByText('Cabang Tunggal');
    expect(screen.getByText('1 aktif dari 1 outlet')).toBeTruthy();
    expect(within(card.closest('[data-testid^="outlet-"]') as HTMLElement).queryByLabelText('Nonaktifkan')).toBeNull();

    const outletId = useAuthStore.getState().outlets[0].id;
    const refused = await fetch(`${own.server.apiBaseUrl}/outlets/${outletId}`, {
      method: 'DELETE',
      headers: { Authorization: `Bearer ${single.access_token}` },
    });
    expect(refused.status).toBe(409);
    expect(((await refused.json()) as { error: string }).error).toBe('Outlet aktif terakhir tidak dapat dinonaktifkan');
  });

  it('clears a city the form leaves empty', ONCE, async () => {
    const made = await own.call<ManagedOutlet>('/outlets', 'POST', {
      name: 'Kios Stasiun',
      code: 'KST',
      city: 'Cilacap',
      province: 'Jawa Tengah',
      timezone: 'Asia/Jakarta',
    });
    renderPage();
    const card = await screen.findByTestId(`outlet-${made.id}`);
    expect(within(card).getByText('Cilacap, Jawa Tengah')).toBeTruthy();
    const form = await openForm('Edit Outlet', card);
    fireEvent.change(within(form).getByLabelText('Kota'), { target: { value: '   ' } });
    fireEvent.change(within(form).getByLabelText('Zona Waktu'), { target: { value: 'Asia/Makassar' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Simpan' }));
    await screen.findByText('Outlet diperbarui');
    const after = (await serverOutlets()).find((o) => o.id === made.id);
    expect({ city: after?.city, province: after?.province, timezone: after?.timezone, code: after?.code }).toEqual({
      city: '',
      province: 'Jawa Tengah',
      timezone: 'Asia/Makassar',
      code: 'KST',
    });
    await waitFor(() => expect(within(screen.getByTestId(`outlet-${made.id}`)).getByText('Makassar')).toBeTruthy());
  });

  it('shows why a form is refused: a blank name at once, a taken code and a fuel flag from the server', async () => {
    const before = (await serverOutlets()).length;
    renderPage();
    let form = await openForm('Tambah Outlet');
    fireEvent.change(within(form).getByLabelText('Nama Outlet *'), { target: { value: '   ' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Nama outlet wajib diisi');

    fireEvent.change(within(form).getByLabelText('Nama Outlet *'), { target: { value: 'Kios Kembar' } });
    fireEvent.change(within(form).getByLabelText('Kode'), { target: { value: 'ksp' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Kode outlet ksp sudah dipakai outlet lain');
    expect(screen.getByRole('dialog', { name: 'Tambah Outlet' })).toBeTruthy();
    expect((await serverOutlets()).length).toBe(before);
    fireEvent.click(within(form).getByRole('button', { name: 'Batal' }));

    // A user object that says "spbu" shows the check box; the organisation is not one.
    own.signInAs({ ...own.owner, user: { ...own.owner.user, industry_type: 'spbu' } });
    form = await openForm('Tambah Outlet');
    fireEvent.change(within(form).getByLabelText('Nama Outlet *'), { target: { value: 'Pompa Dua' } });
    fireEvent.click(within(form).getByRole('checkbox'));
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Lokasi BBM final hanya untuk organisasi SPBU');
    expect((await serverOutlets()).length).toBe(before);
  });

  it('adds an outlet and moves the selection off a deactivated one', ONCE, async () => {
    const outlets = await serverOutlets();
    const utara = outlets.find((o) => o.code === 'KSU') as ManagedOutlet;
    const pusat = outlets.find((o) => o.code === 'KSP') as ManagedOutlet;
    renderPage(own.owner, utara.id);
    const form = await openForm('Tambah Outlet');
    fireEvent.change(within(form).getByLabelText('Nama Outlet *'), { target: { value: ' Kios Pasar ' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Outlet ditambahkan');
    await screen.findByText('Kios Pasar');
    expect(useAuthStore.getState().outlets.map((o) => o.name)).toContain('Kios Pasar');

    const card = screen.getByTestId(`outlet-${utara.id}`);
    expect(within(card).getByText('Aktif')).toBeTruthy();
    fireEvent.click(within(card).getByLabelText('Nonaktifkan'));
    const confirm = await screen.findByRole('alertdialog', { name: 'Nonaktifkan outlet "Kopi Senja Utara"?' });
    fireEvent.click(within(confirm).getByRole('button', { name: 'Ya, nonaktifkan' }));
    await screen.findByText('Kopi Senja Utara dinonaktifkan');

    await waitFor(() => expect(useAuthStore.getState().outletId).toBe(pusat.id));
    expect(useAuthStore.getState().outlets.map((o) => o.id)).not.toContain(utara.id);
    const after = screen.getByTestId(`outlet-${utara.id}`);
    expect(within(after).getByText('Nonaktif')).toBeTruthy();
    expect(within(after).queryByLabelText('Nonaktifkan')).toBeNull();
    expect(within(screen.getByTestId(`outlet-${pusat.id}`)).getByText('Aktif')).toBeTruthy();
    expect(screen.getByText(`${outlets.length} aktif dari ${outlets.length + 1} outlet`)).toBeTruthy();
  });
});
