// The online-orders page against its own server: a platform's new order beeps once and never
// while sound is off; accepting it makes the kitchen order and its sale; the steps move it on and
// a refused step says why; a manual order stores its rounded commission.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Kitchen, kitchenAt } from '../../test/food_service';
import { useOwnServer } from '../../test/own_server';
import { OnlineOrdersPage } from './online_orders_page';

interface ServerOrder {
  id: string;
  status: string;
  order_number: string;
  transaction_id: string | null;
  commission_amount: number;
  subtotal: number;
}

describe('the online-orders page', () => {
  const own = useOwnServer();
  let kitchen: Kitchen;
  let beeps = 0;

  // Each beep opens one audio context and plays two tones through it.
  class CountingAudioContext {
    currentTime = 0;
    destination = {};
    constructor() {
      beeps += 1;
    }
    createOscillator() {
      return { type: '', frequency: { value: 0 }, connect() {}, start() {}, stop() {} };
    }
    createGain() {
      return { gain: { setValueAtTime() {}, exponentialRampToValueAtTime() {} }, connect() {} };
    }
  }

  const inject = (platform = 'gofood', extra: Record<string, unknown> = {}) =>
    kitchen.call<ServerOrder & { items: unknown[] }>('/test/online-orders', 'POST', {
      outlet_id: kitchen.outletId,
      platform,
      items: [{ variant_id: kitchen.variantIds[0], quantity: 1 }],
      ...extra,
    });
  const serverOrder = (id: string) => kitchen.call<ServerOrder>(`/online-orders/${id}`);
  const row = (id: string) => screen.findByTestId(`online-order-${id}`, undefined, { timeout: 8000 });
  const reload = () => fireEvent.click(screen.getByRole('button', { name: 'Muat ulang' }));
  const openPage = () => {
    own.signInAs(kitchen.cashier, kitchen.outletId);
    render(
      <>
        <OnlineOrdersPage />
        <Toaster />
      </>,
    );
  };
  // Orders of earlier tests step out of the way, so each test counts its own.
  const clearNew = async () => {
    const list = await kitchen.call<{ data: ServerOrder[] }>(`/online-orders?outlet_id=${kitchen.outletId}&status=new`);
    for (const o of list.data) await kitchen.call(`/online-orders/${o.id}/reject`, 'POST', { reason: 'uji' });
  };

  beforeAll(async () => {
    kitchen = await kitchenAt(own.server.apiBaseUrl);
    (window as { AudioContext?: unknown }).AudioContext = CountingAudioContext;
  });
  beforeEach(async () => {
    beeps = 0;
    await clearNew();
  });

  it('beeps once for the new orders it opens with, again for a new one, never while sound is off', async () => {
    await inject();
    await inject('grabfood');
    await inject('shopeefood');
    openPage();
    await screen.findByText('3 Baru!', undefined, { timeout: 8000 });
    expect(screen.getByText('3 pesanan baru')).toBeTruthy();
    await waitFor(() => expect(beeps).toBe(1));

    const fourth = await inject();
    reload();
    await row(fourth.id);
    await waitFor(() => expect(beeps).toBe(2));

    fireEvent.click(screen.getByRole('button', { name: 'Matikan suara' }));
    const fifth = await inject();
    reload();
    await row(fifth.id);
    await screen.findByText('5 Baru!');
    // Turning sound on again does not sound the rise it missed.
    fireEvent.click(screen.getByRole('button', { name: 'Nyalakan suara' }));
    await new Promise((r) => setTimeout(r, 200));
    expect(beeps).toBe(2);

    // A filter change zeroes the shown count: the next summary with new orders beeps.
    fireEvent.click(screen.getByRole('tab', { name: /^Baru/ }));
    await waitFor(() => expect(beeps).toBe(3));
  });

  it('accepts a new order into the kitchen as a sale paid by the platform', async () => {
    const o = await inject('gofood', { customer_name: 'Rudi Hartono' });
    openPage();
    fireEvent.click(within(await row(o.id)).getByRole('button', { name: 'Terima' }));
    await screen.findByText('Order diterima');
    const accepted = await serverOrder(o.id);
    expect(accepted.status).toBe('accepted');
    const kitchenOrder = await kitchen.kitchenOrderOf(accepted.transaction_id!);
    expect(kitchenOrder.status).toBe('pending');
    const sale = await kitchen.call<{ status: string; source: string; notes: string; payments: { method: string }[] }>(
      `/transactions/${accepted.transaction_id}`,
    );
    expect(sale).toMatchObject({ status: 'pending', source: 'online' });
    expect(sale.payments.map((p) => p.method)).toEqual(['gofood']);
    expect(sale.notes.startsWith(`[GoFood] ${o.order_number} | `)).toBe(true);
    expect(sale.notes.endsWith(' | Rudi Hartono')).toBe(true);
  });

  it('moves an order through its steps from the detail panel and shows a refusal', async () => {
    const o = await inject('grabfood');
    openPage();
    fireEvent.click(await row(o.id));
    const panel = await screen.findByRole('dialog', { name: `#${o.order_number}` });
    expect(within(panel).getByTestId('online-money').textContent).toContain('Yang kamu terima');
    fireEvent.click(within(panel).getByRole('button', { name: 'Terima & Kirim ke Dapur' }));
    await screen.findByText('Order diterima');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    const stepTo = async (button: string, status: string) => {
      fireEvent.click(await row(o.id));
      const d = await screen.findByRole('dialog', { name: `#${o.order_number}` });
      fireEvent.click(await within(d).findByRole('button', { name: button }));
      await waitFor(async () => expect((await serverOrder(o.id)).status).toBe(status));
      await waitFor(() => expect(screen.queryByRole('dialog', { name: `#${o.order_number}` })).toBeNull());
    };
    await stepTo('Mulai Masak', 'preparing');
    // Another till moved it on meanwhile: the panel's step is refused with the server's reason.
    await kitchen.call(`/online-orders/${o.id}/status`, 'PUT', { status: 'ready' });
    fireEvent.click(await row(o.id));
    const stale = await screen.findByRole('dialog', { name: `#${o.order_number}` });
    await within(stale).findByRole('button', { name: 'Sudah Diambil Driver' });
    await kitchen.call(`/online-orders/${o.id}/status`, 'PUT', { status: 'completed' });
    fireEvent.click(within(stale).getByRole('button', { name: 'Sudah Diambil Driver' }));
    await screen.findByText('Order completed tidak bisa menjadi picked_up');
    expect(screen.getByRole('dialog', { name: `#${o.order_number}` })).toBeTruthy();
    expect(within(stale).getByTestId('online-timeline').textContent).toContain('Diterima: ');
  });

  it('refuses a rejection without a reason, and cancels after the question', async () => {
    const o = await inject();
    openPage();
    fireEvent.click(within(await row(o.id)).getByRole('button', { name: 'Tolak' }));
    const dialog = await screen.findByRole('dialog', { name: 'Tolak Pesanan' });
    const tolak = within(dialog).getByRole('button', { name: 'Tolak' }) as HTMLButtonElement;
    fireEvent.change(within(dialog).getByLabelText('Alasan penolakan'), { target: { value: '   ' } });
    expect(tolak.disabled).toBe(true);
    fireEvent.change(within(dialog).getByLabelText('Alasan penolakan'), { target: { value: ' Bahan habis ' } });
    fireEvent.click(tolak);
    await screen.findByText('Order ditolak');
    expect(await serverOrder(o.id)).toMatchObject({ status: 'rejected', reject_reason: 'Bahan habis' });

    const c = await inject();
    await kitchen.call(`/online-orders/${c.id}/accept`, 'POST');
    reload();
    fireEvent.click(await row(c.id));
    const panel = await screen.findByRole('dialog', { name: `#${c.order_number}` });
    fireEvent.click(within(panel).getByRole('button', { name: 'Batalkan Order' }));
    const question = await screen.findByRole('alertdialog');
    expect(question.textContent).toContain('Batalkan order ini?');
    fireEvent.click(within(question).getByRole('button', { name: 'Ya, batalkan' }));
    await screen.findByText('Order dibatalkan');
    expect(await serverOrder(c.id)).toMatchObject({ status: 'cancelled', cancel_reason: 'Dibatalkan kasir' });
  });

  it('enters a manual order whose 12.5 % of 10,001 the server stores as 1,250', async () => {
    openPage();
    fireEvent.click(screen.getByRole('button', { name: /Input Manual/ }));
    const form = await screen.findByRole('dialog', { name: 'Input Pesanan Online Manual' });
    const create = within(form).getByRole('button', { name: 'Buat Pesanan' }) as HTMLButtonElement;
    expect(create.disabled).toBe(true);
    fireEvent.change(within(form).getByLabelText('Nama'), { target: { value: 'Sinta Manual' } });
    fireEvent.change(within(form).getByLabelText('Nama Produk'), { target: { value: 'Nasi Goreng Spesial' } });
    expect(create.disabled).toBe(false);
    fireEvent.click(create);
    await screen.findByText('Lengkapi semua item terlebih dahulu.');

    fireEvent.change(within(form).getByLabelText('Harga Satuan'), { target: { value: '10001' } });
    fireEvent.change(within(form).getByLabelText('Komisi Platform (%)'), { target: { value: '12.5' } });
    const totals = within(form).getByTestId('manual-totals').textContent ?? '';
    expect(totals).toContain('Komisi platform (12.5% × subtotal)');
    expect(totals.replace(/\s/g, ' ')).toContain('-Rp 1.250');
    fireEvent.click(create);
    await screen.findByText('Order online dibuat');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    const list = await kitchen.call<{ data: (ServerOrder & { customer_name: string })[] }>(
      `/online-orders?outlet_id=${kitchen.outletId}&search=Sinta%20Manual`,
    );
    expect(list.data).toHaveLength(1);
    expect(list.data[0]).toMatchObject({ status: 'new', subtotal: 10001, commission_amount: 1250 });
  });
});
