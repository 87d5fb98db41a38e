// The reservations page against its own server, with the computer in WIB: its day is the UTC
// date and moves across the month's end; seating, completing, cancelling and a no-show reach the
// server and the table they move; a WhatsApp reminder goes out once, and not while the sender is
// off.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Kitchen, kitchenAt } from '../../test/food_service';
import { useOwnServer } from '../../test/own_server';
import { ReservationsPage } from './reservations_page';

process.env.TZ = 'Asia/Jakarta';

interface ServerReservation {
  id: string;
  status: string;
  cancel_reason: string | null;
  reminder_sent: boolean;
  table_id: string | null;
}

describe('the reservations page', () => {
  const own = useOwnServer();
  let kitchen: Kitchen;
  let orgId: string;
  const DAY = '2030-05-17';

  const book = (extra: Record<string, unknown> = {}) =>
    kitchen.call<ServerReservation & { table_number: string | null }>('/reservations', 'POST', {
      customer_name: `Tamu ${Math.random().toString(36).slice(2, 7)}`,
      customer_phone: '081277770001',
      party_size: 4,
      reservation_date: DAY,
      reservation_time: '19:00',
      ...extra,
    });
  const serverReservation = async (id: string) => {
    const list = await kitchen.call<{ data: ServerReservation[] }>(
      `/reservations?outlet_id=${kitchen.outletId}&date=${DAY}`,
    );
    return list.data.find((r) => r.id === id)!;
  };
  const tableStatus = async (id: string) => {
    const list = await kitchen.call<{ data: { id: string; status: string }[] }>(
      `/tables?outlet_id=${kitchen.outletId}`,
    );
    return list.data.find((t) => t.id === id)?.status;
  };
  const outbox = async () => {
    const res = await fetch(`${kitchen.base}/test/whatsapp/outbox?org_id=${orgId}`);
    return ((await res.json()) as { data: { kind: string; phone: string }[] }).data;
  };
  const sender = (active: boolean) =>
    fetch(`${kitchen.base}/test/whatsapp/sender`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ org_id: orgId, active }),
    });
  const openPage = async (day = DAY) => {
    own.signInAs(kitchen.cashier, kitchen.outletId);
    render(
      <>
        <ReservationsPage />
        <Toaster />
      </>,
    );
    const date = screen.getByLabelText('Tanggal');
    if (day !== (date as HTMLInputElement).value) fireEvent.change(date, { target: { value: day } });
  };
  const row = (id: string) => screen.findByTestId(`reservation-${id}`, undefined, { timeout: 8000 });
  const press = async (id: string, title: string) => fireEvent.click(within(await row(id)).getByTitle(title));

  beforeAll(async () => {
    kitchen = await kitchenAt(own.server.apiBaseUrl);
    orgId = kitchen.cashier.user.org_id;
  });
  afterEach(async () => {
    vi.useRealTimers();
    await sender(true);
  });

  it('counts days in UTC: at 06:00 WIB on 1 February it shows 31 January, then moves on', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: new Date('2025-02-01T06:00:00+07:00') });
    await openPage('2025-01-31');
    const date = screen.getByLabelText('Tanggal') as HTMLInputElement;
    expect(date.value).toBe('2025-01-31');
    expect(screen.queryByRole('button', { name: 'Hari Ini' })).toBeNull();
    await screen.findByText('Belum ada reservasi untuk Jum, 31 Jan', undefined, { timeout: 8000 });
    fireEvent.click(screen.getByRole('button', { name: 'Hari berikutnya' }));
    expect(date.value).toBe('2025-02-01');
    await screen.findByText('Belum ada reservasi untuk Sab, 1 Feb', undefined, { timeout: 8000 });
    fireEvent.click(screen.getByRole('button', { name: 'Hari Ini' }));
    expect(date.value).toBe('2025-01-31');
    expect(screen.queryByRole('button', { name: 'Hari Ini' })).toBeNull();
  });

  it('makes a reservation from the form, refusing one without a name', async () => {
    await openPage();
    fireEvent.click(screen.getByRole('button', { name: /Reservasi Baru/ }));
    const form = await screen.findByRole('dialog', { name: 'Reservasi Baru' });
    fireEvent.click(within(form).getByRole('button', { name: 'Buat Reservasi' }));
    await screen.findByText('Nama wajib diisi');
    // Two letters ask for suggestions; picking one fills the phone.
    fireEvent.change(within(form).getByLabelText('Nama Pelanggan *'), { target: { value: 'An' } });
    const suggestion = await within(form).findByRole('option', { name: /Andi Saputra/ }, { timeout: 3000 });
    expect(suggestion.textContent).toContain('SILVER');
    fireEvent.click(suggestion);
    expect((within(form).getByLabelText('No. HP') as HTMLInputElement).value).toBe('081234560001');
    fireEvent.change(within(form).getByLabelText('Tanggal *'), { target: { value: DAY } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah tamu' }));
    fireEvent.click(within(form).getByRole('button', { name: 'Buat Reservasi' }));
    await screen.findByText('Reservasi dibuat');
    const list = await kitchen.call<{ data: { customer_name: string; party_size: number; status: string }[] }>(
      `/reservations?outlet_id=${kitchen.outletId}&date=${DAY}&search=Andi`,
    );
    expect(list.data[0]).toMatchObject({ customer_name: 'Andi Saputra', party_size: 3, status: 'pending' });
  });

  it('seats a reservation at its table, completes it to cleaning, and a no-show frees the table', async () => {
    const table = await kitchen.newTable('R');
    const r = await book({ table_id: table });
    const absent = await book({ table_id: await kitchen.newTable('S') });
    await kitchen.call(`/reservations/${absent.id}/seat`, 'POST', {});
    await openPage();
    await press(r.id, 'Konfirmasi');
    await screen.findByText('Dikonfirmasi');
    await press(r.id, 'Dudukkan → meja terisi');
    await screen.findByText('Tamu duduk — meja diupdate');
    expect(await tableStatus(table)).toBe('occupied');
    await press(r.id, 'Selesai → meja cleaning');
    await screen.findByText('Selesai — meja dirilis');
    expect(await tableStatus(table)).toBe('cleaning');
    expect((await serverReservation(r.id)).status).toBe('completed');

    await press(absent.id, 'Tidak Datang');
    const question = await screen.findByRole('dialog', { name: 'Tandai Tidak Datang?' });
    fireEvent.click(within(question).getByRole('button', { name: 'Ya, Lanjutkan' }));
    await screen.findByText('Ditandai no-show');
    expect(await tableStatus(absent.table_id!)).toBe('available');
  });

  it('sends the typed cancellation reason, or "Dibatalkan" when none is typed', async () => {
    const [a, b] = [await book(), await book()];
    await openPage();
    await press(a.id, 'Batalkan');
    let dialog = await screen.findByRole('dialog', { name: 'Batalkan Reservasi?' });
    fireEvent.change(within(dialog).getByLabelText('Alasan pembatalan'), { target: { value: 'Hujan deras' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Ya, Lanjutkan' }));
    await screen.findByText('Dibatalkan');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await press(b.id, 'Batalkan');
    dialog = await screen.findByRole('dialog', { name: 'Batalkan Reservasi?' });
    expect((within(dialog).getByLabelText('Alasan pembatalan') as HTMLInputElement).value).toBe('');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Ya, Lanjutkan' }));
    await waitFor(async () => expect((await serverReservation(b.id)).status).toBe('cancelled'));
    expect((await serverReservation(a.id)).cancel_reason).toBe('Hujan deras');
    expect((await serverReservation(b.id)).cancel_reason).toBe('Dibatalkan');
  });

  it('sends the reminder once, and none while the sender is off', async () => {
    const r = await book({ customer_phone: '081299990123' });
    const silent = await book({ customer_phone: '' });
    const sent = async () => (await outbox()).filter((m) => m.phone === '081299990123');
    await sender(false);
    await openPage();
    expect(within(await row(silent.id)).queryByTitle('Kirim Reminder WA')).toBeNull();
    await press(r.id, 'Kirim Reminder WA');
    await screen.findByText('WhatsApp belum aktif untuk bisnis ini');
    expect(await sent()).toEqual([]);

    await sender(true);
    await press(r.id, 'Kirim Reminder WA');
    await screen.findByText('Reminder WhatsApp dikirim');
    await waitFor(async () => expect(within(await row(r.id)).queryByText('✓WA')).toBeTruthy());
    expect(within(await row(r.id)).queryByTitle('Kirim Reminder WA')).toBeNull();
    expect(await sent()).toEqual([expect.objectContaining({ kind: 'reservation_reminder' })]);
    await expect(kitchen.call(`/reservations/${r.id}/reminder`, 'POST')).rejects.toThrow(/422/);
    expect(await sent()).toHaveLength(1);
  });
});
