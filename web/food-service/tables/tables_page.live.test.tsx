// The tables page against its own server: merge, split and transfer reach the server and the
// floor plan shows them; a running order hands its table back to the cashier screen; the QR panel
// shows a guest's session, and its thermal card reaches the host as the printer's bytes.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { beforeAll, describe, expect, it } from 'vitest';
import { useAuthStore } from '../../cloud/auth_store';
import { installHost, openLocalStore } from '../../test/bridge';
import { type Kitchen, kitchenAt } from '../../test/food_service';
import { useOwnServer } from '../../test/own_server';
import { useCartStore } from '../../shared/cart_store';
import { PRINTER_PORT_KEY, PRINTER_WIDTH_KEY } from '../../shared/printer_settings';
import { useScreenStore } from '../../shared/screen_store';
import { buildQrCardBytes } from './qr_card_bytes';
import { TablesPage } from './tables_page';

interface ServerTable {
  id: string;
  table_number: string;
  status: string;
  merged_with: string[];
  notes: string | null;
  current_transaction_id: string | null;
}

describe('the tables page', () => {
  const own = useOwnServer();
  let kitchen: Kitchen;
  const OUTLET_NAME = 'Kopi <b>Senja</b>';

  const tableOf = async (id: string) => {
    const list = await kitchen.call<{ data: ServerTable[] }>(`/tables?outlet_id=${kitchen.outletId}`);
    return list.data.find((t) => t.id === id)!;
  };
  const numberOf = async (id: string) => (await tableOf(id)).table_number;
  const card = (n: string) => screen.findByTestId(`table-${n}`, undefined, { timeout: 5000 });
  const openPage = () => {
    own.signInAs(kitchen.cashier, kitchen.outletId);
    useAuthStore.setState({ outlets: [{ id: kitchen.outletId, name: OUTLET_NAME } as never] });
    render(
      <>
        <TablesPage />
        <Toaster />
      </>,
    );
  };
  const menuEntry = async (n: string, label: string) => {
    fireEvent.click(within(await card(n)).getByRole('button', { name: 'Aksi meja' }));
    fireEvent.click(await screen.findByRole('menuitem', { name: label }));
  };

  beforeAll(async () => {
    kitchen = await kitchenAt(own.server.apiBaseUrl);
  });

  it('adds a table from the form, its capacity a number and empty texts null', async () => {
    openPage();
    fireEvent.click(screen.getByRole('button', { name: /Tambah Meja$/ }));
    const form = await screen.findByRole('dialog', { name: 'Tambah Meja Baru' });
    fireEvent.change(within(form).getByLabelText('Nomor Meja *'), { target: { value: '   ' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Nomor meja wajib diisi');
    const number = `F${Date.now().toString(36)}`;
    fireEvent.change(within(form).getByLabelText('Nomor Meja *'), { target: { value: number } });
    fireEvent.change(within(form).getByLabelText('Lokasi'), { target: { value: 'terrace' } });
    fireEvent.change(within(form).getByLabelText('Kapasitas'), { target: { value: '6' } });
    fireEvent.change(within(form).getByLabelText('Bentuk'), { target: { value: 'circle' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Meja berhasil ditambahkan');
    const list = await kitchen.call<{ data: Record<string, unknown>[] }>(`/tables?outlet_id=${kitchen.outletId}`);
    expect(list.data.find((t) => t.table_number === number)).toMatchObject({
      location: 'terrace',
      capacity: 6,
      shape: 'circle',
      section: null,
      notes: null,
    });
    expect((await card(number)).textContent).toContain('0/6 · Terrace');
  });

  it('merges two tables in the order picked, shows both badges, and splits them again', async () => {
    const [main, other] = [await kitchen.newTable('M'), await kitchen.newTable('N')];
    const [a, b] = [await numberOf(main), await numberOf(other)];
    openPage();
    await card(a);
    fireEvent.click(screen.getByRole('button', { name: /Gabung$/ }));
    const dialog = await screen.findByRole('dialog', { name: 'Gabung Meja' });
    const merge = within(dialog).getByRole('button', { name: 'Gabung (0)' });
    expect((merge as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(within(dialog).getByRole('button', { name: a }));
    fireEvent.click(within(dialog).getByRole('button', { name: new RegExp(`^${b}`) }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Gabung (2)' }));
    await screen.findByText('Meja berhasil digabung');

    const [m, s] = [await tableOf(main), await tableOf(other)];
    expect(m.merged_with).toEqual([other]);
    expect(s.merged_with).toEqual([main]);
    expect(s.notes).toBe('Digabung ke meja utama');
    await waitFor(async () => expect((await card(a)).textContent).toContain(`GABUNG + ${b}`));
    expect((await card(b)).textContent).toContain(`GABUNG → ${a} (utama)`);

    await menuEntry(a, 'Pisahkan');
    await screen.findByText('Meja berhasil dipisah');
    expect((await tableOf(main)).merged_with ?? []).toEqual([]);
    expect((await tableOf(other)).merged_with ?? []).toEqual([]);
  });

  it('moves a running order to a free table', async () => {
    const [from, to] = [await kitchen.newTable('F'), await kitchen.newTable('T')];
    const sent = await kitchen.sendOrder(from);
    const [a, b] = [await numberOf(from), await numberOf(to)];
    openPage();
    await waitFor(async () => expect((await card(a)).dataset.status).toBe('occupied'));
    expect(within(await card(a)).getByTestId('table-occupancy').textContent).toContain(`#${sent.transaction_number}`);
    fireEvent.click(screen.getByRole('button', { name: /Pindah$/ }));
    const dialog = await screen.findByRole('dialog', { name: 'Pindah Transaksi' });
    fireEvent.change(within(dialog).getByLabelText('Dari Meja (Occupied)'), { target: { value: from } });
    fireEvent.change(within(dialog).getByLabelText('Ke Meja (Available)'), { target: { value: to } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Pindahkan' }));
    await screen.findByText('Transaksi dipindahkan');
    expect((await tableOf(to)).current_transaction_id).toBe(sent.id);
    expect((await tableOf(from)).current_transaction_id).toBeNull();
    await waitFor(async () => expect((await card(b)).dataset.status).toBe('occupied'));
  });

  it('hands a table over to the cashier: a new order, or the running one continued', async () => {
    const [free, busy] = [await kitchen.newTable('H'), await kitchen.newTable('R')];
    const sent = await kitchen.sendOrder(busy);
    const [a, b] = [await numberOf(free), await numberOf(busy)];
    useCartStore.getState().clear();
    useCartStore.getState().setOrderType('takeaway');
    openPage();
    await menuEntry(a, 'Buat Pesanan');
    expect(useScreenStore.getState().screen).toBe('pos');
    expect(useCartStore.getState()).toMatchObject({
      orderType: 'dine_in',
      tableId: free,
      tableNumber: a,
      draftTxnId: null,
    });

    useScreenStore.getState().setScreen('tables');
    await waitFor(async () => expect((await card(b)).dataset.status).toBe('occupied'));
    fireEvent.click(await card(b));
    const panel = await screen.findByRole('dialog', { name: `Meja ${b}` });
    expect(within(panel).queryByText(`Buat Pesanan untuk Meja ${b}`)).toBeNull();
    fireEvent.click(within(panel).getByRole('button', { name: `Tambah Item — Meja ${b}` }));
    expect(useCartStore.getState()).toMatchObject({
      orderType: 'dine_in',
      tableId: busy,
      tableNumber: b,
      draftTxnId: sent.id,
    });
    expect(useScreenStore.getState().screen).toBe('pos');
  });

  it("shows the guest's session on the QR link, prints its card as the printer's bytes, builds the A6 card as text", async () => {
    const table = await kitchen.newTable('Q');
    const n = await numberOf(table);
    await kitchen.guestOrder(table, 'Budi');
    const printed: { bytes: number[]; port: string }[] = [];
    installHost(async (cmd, args) => {
      if (cmd !== 'print_thermal_raw') throw new Error(`unexpected ${cmd}`);
      printed.push(JSON.parse(args) as { bytes: number[]; port: string });
      return 'null';
    });
    openPage();
    // After the sign-in, which starts from empty storage.
    localStorage.setItem(PRINTER_PORT_KEY, '/dev/ttyS9');
    localStorage.setItem(PRINTER_WIDTH_KEY, '32');
    fireEvent.click(within(await card(n)).getByRole('button', { name: 'QR Meja' }));
    const panel = await screen.findByRole('dialog', { name: `QR Meja ${n}` });
    expect((await within(panel).findByTestId('qr-session')).textContent).toContain('Tamu Budi · 3 orang');
    const url = within(panel).getByTestId('qr-url').textContent!;
    expect(within(panel).getByRole('img').getAttribute('src')).toBe(
      `${own.server.origin}/api/v1/qr-png?data=${encodeURIComponent(url)}&size=200`,
    );

    fireEvent.click(within(panel).getByRole('button', { name: 'Termal' }));
    await screen.findByText(`QR Meja ${n} tercetak`);
    expect(printed).toEqual([
      {
        port: '/dev/ttyS9',
        bytes: buildQrCardBytes({ outletName: OUTLET_NAME, tableNumber: n, qrUrl: url, width: 32 }),
      },
    ]);

    fireEvent.click(within(panel).getByRole('button', { name: 'Print A6' }));
    const root = document.getElementById('qr-print-root')!;
    expect(root.querySelectorAll('b')).toHaveLength(0);
    expect(root.textContent).toContain(OUTLET_NAME);
    expect(root.querySelector('img')?.getAttribute('src')).toContain('size=800');
    expect(document.getElementById('qr-print-css')?.textContent).toContain('105mm 148mm');
  });

  it('passes a number the printer cannot take to the host, which refuses the job with its reason', async () => {
    const id = (
      await kitchen.call<{ id: string }>('/tables', 'POST', {
        table_number: `€${Date.now().toString(36)}`,
        location: 'indoor',
        capacity: 2,
        shape: 'square',
      })
    ).id;
    const n = await numberOf(id);
    await kitchen.call(`/tables/${id}/qr/generate`, 'POST', {});
    const store = await openLocalStore();
    try {
      openPage();
      localStorage.setItem(PRINTER_PORT_KEY, '/dev/ttyS9');
      fireEvent.click(within(await card(n)).getByRole('button', { name: 'QR Meja' }));
      const panel = await screen.findByRole('dialog', { name: `QR Meja ${n}` });
      fireEvent.click(await within(panel).findByRole('button', { name: 'Termal' }));
      const toast = await screen.findByText(/^Print gagal: /);
      expect(toast.textContent).toMatch(/255|byte/i);
    } finally {
      await store.stop();
    }
  });
});
