// The equipment page against its own server, with the computer in WIB: the maintenance column
// marks a past due date, a log added in the panel moves the item's next date, and the
// supervisor's confirmation keeps only the digits of the PIN, waits for four, refuses a wrong
// one and confirms with the right one once.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { signIn, type SignedIn } from '../../test/helpers';
import { callsAt, type OutletCalls } from '../../test/outlet_calls';
import { useOwnServer } from '../../test/own_server';
import { EquipmentPage } from './equipment_page';

process.env.TZ = 'Asia/Jakarta';

interface Log {
  id: string;
  next_due: string | null;
  supervisor_confirmed: boolean;
}

describe('the equipment page', () => {
  const own = useOwnServer();
  let owner: OutletCalls;
  let manager: SignedIn;

  const item = (name: string) => owner.call<{ id: string }>('/equipment', 'POST', { name, brand: 'Rancilio' });
  const logsOf = (id: string) => owner.call<Log[]>(`/equipment/${id}/maintenance`);
  const openPage = () => {
    own.signInAs(owner.session, owner.outletId);
    render(<EquipmentPage />);
  };
  const row = (id: string) => screen.findByTestId(`equipment-${id}`, undefined, { timeout: 8000 });
  const notice = (text: string) => waitFor(() => expect(screen.getByTestId('outcome-notice').textContent).toBe(text));

  beforeAll(async () => {
    owner = await callsAt(own.server.apiBaseUrl, 'owner');
    manager = await signIn(own.server.apiBaseUrl, 'manager');
  });

  it('adds a log from the panel and shows the next date, red once it has passed', async () => {
    const oven = await item(`Oven ${Date.now()}`);
    await owner.call(`/equipment/${oven.id}/maintenance`, 'POST', {
      description: 'Cek suhu',
      performed_by: 'Budi',
      performed_at: '2020-01-01',
      next_due: '2020-02-01',
    });
    openPage();
    const cell = async () => within(await row(oven.id)).getByTestId('next-maintenance');
    await waitFor(async () => expect((await cell()).querySelector('[data-due="overdue"]')).not.toBeNull());

    fireEvent.click(await row(oven.id));
    const panel = await screen.findByTestId('maintenance-panel');
    fireEvent.click(within(panel).getByRole('button', { name: 'Tambah Log' }));
    const dialog = await screen.findByRole('dialog');
    const save = within(dialog).getByRole('button', { name: 'Simpan' });
    fireEvent.change(within(dialog).getByLabelText('Deskripsi *'), { target: { value: 'Ganti gasket' } });
    expect(save).toHaveProperty('disabled', true);
    fireEvent.change(within(dialog).getByLabelText('Dilakukan Oleh *'), { target: { value: 'Teknisi Andi' } });
    fireEvent.change(within(dialog).getByLabelText('Jadwal Berikutnya'), { target: { value: '2099-03-01' } });
    fireEvent.click(save);
    await notice('Log perawatan ditambahkan');
    await waitFor(async () => expect((await cell()).textContent).toBe('1 Mar 2099'));
    expect((await cell()).querySelector('[data-due="overdue"]')).toBeNull();
    await within(panel).findByText('Ganti gasket');
    expect(within(panel).getByText('2 menunggu konfirmasi')).toBeTruthy();
  });

  it('confirms a log with the chosen supervisor’s own PIN, once', async () => {
    const grinder = await item(`Grinder ${Date.now()}`);
    await owner.call(`/equipment/${grinder.id}/maintenance`, 'POST', {
      description: 'Kalibrasi',
      performed_by: 'Budi',
    });
    openPage();
    fireEvent.click(await row(grinder.id));
    const panel = await screen.findByTestId('maintenance-panel');
    fireEvent.click(await within(panel).findByRole('button', { name: 'Konfirmasi' }));
    const dialog = await screen.findByRole('dialog');
    const choice = within(dialog).getByLabelText('Supervisor / Penanggung Jawab *');
    await within(dialog).findByRole('option', { name: `${manager.user.name} (Manager)` });
    fireEvent.change(choice, { target: { value: manager.user.id } });

    const pin = within(dialog).getByLabelText(/PIN Karyawan/) as HTMLInputElement;
    const confirm = within(dialog).getByRole('button', { name: 'Konfirmasi' });
    fireEvent.change(pin, { target: { value: '86a4' } });
    expect(pin.value).toBe('864');
    expect(confirm).toHaveProperty('disabled', true);

    fireEvent.change(pin, { target: { value: '000000' } });
    fireEvent.click(confirm);
    await notice('Error: PIN salah');
    expect((await logsOf(grinder.id))[0].supervisor_confirmed).toBe(false);

    fireEvent.change(pin, { target: { value: '864200' } });
    fireEvent.keyDown(pin, { key: 'Enter' });
    await notice('Perawatan dikonfirmasi oleh supervisor');
    await within(panel).findByText(new RegExp(`^Dikonfirmasi oleh ${manager.user.name} pada`));
    expect(within(panel).queryByRole('button', { name: 'Konfirmasi' })).toBeNull();
    expect((await logsOf(grinder.id))[0].supervisor_confirmed).toBe(true);
  });
});
