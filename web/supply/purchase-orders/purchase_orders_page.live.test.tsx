// The purchase-order page against its own server: an order made, priced by unit, approved with
// a PIN and sent by WhatsApp as the exact text; a failed ordering step that still prints; two
// deliveries through the receiving dialog, with the receipt sent by click-to-chat while the
// sender is off.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { outletIds, signIn, type SignedIn, testServer } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { buildOrderMessage } from '../documents/messages';
import { PurchaseOrdersPage } from './purchase_orders_page';
import type { PurchaseOrder } from './po_types';

const WAIT = { timeout: 8000 };

describe('the purchase-order page', () => {
  const own = useOwnServer();
  let manager: SignedIn;
  let outlet: string;
  let orgId: string;
  let supplierId: string;
  let flour: string;
  let syrup: string;

  const asManager = async <T,>(path: string, method = 'GET', body?: unknown): Promise<T> => {
    const res = await fetch(`${own.server.apiBaseUrl}${path}`, {
      method,
      headers: {
        Authorization: `Bearer ${manager.access_token}`,
        'Content-Type': 'application/json',
        'X-Outlet-ID': outlet,
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${await res.text()}`);
    return (await res.json()) as T;
  };
  const sender = (active: boolean) =>
    fetch(`${own.server.apiBaseUrl}/test/whatsapp/sender`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ org_id: orgId, active }),
    });
  const outbox = async () => {
    const res = await fetch(`${own.server.apiBaseUrl}/test/whatsapp/outbox?org_id=${orgId}`);
    return ((await res.json()) as { data: { kind: string; phone: string; message: string }[] }).data;
  };
  /** An order of the given lines, brought to `status` through the server's own steps. */
  const orderAt = async (status: 'approved' | 'ordered', lines: [string, number, string, number][]) => {
    const po = await asManager<PurchaseOrder>('/purchase-orders', 'POST', { supplier_id: supplierId });
    for (const [ingredient_id, quantity, unit, unit_cost] of lines)
      await asManager(`/purchase-orders/${po.id}/items`, 'POST', { ingredient_id, quantity, unit, unit_cost });
    await asManager('/verify-owner-pin', 'POST', { pin: testServer().demo.users.manager.pin });
    await asManager(`/purchase-orders/${po.id}/approve`, 'POST');
    if (status === 'ordered') await asManager(`/purchase-orders/${po.id}/order`, 'POST');
    return asManager<PurchaseOrder>(`/purchase-orders/${po.id}`);
  };
  const openPage = () => {
    own.signInAs(manager, outlet);
    render(
      <>
        <PurchaseOrdersPage />
        <Toaster />
      </>,
    );
  };
  const openOrder = async (id: string) => {
    fireEvent.click(await screen.findByTestId(`po-row-${id}`, undefined, WAIT));
    return within(await screen.findByTestId('po-detail', undefined, WAIT));
  };
  const typePin = (pin: string) =>
    [...pin].forEach((d, i) => fireEvent.change(screen.getByLabelText(`Digit PIN ${i + 1}`), { target: { value: d } }));

  beforeAll(async () => {
    manager = await signIn(own.server.apiBaseUrl, 'manager');
    orgId = manager.user.org_id;
    [outlet] = await outletIds(own.server.apiBaseUrl, manager.access_token);
    await own.call('/import/suppliers', 'POST', {
      outlet_id: outlet,
      rows: [{ name: 'CV Sumber Pangan', phone: '0812-3456-7890' }],
    });
    supplierId = (await asManager<{ id: string; name: string }[]>('/suppliers/names'))[0].id;
    flour = (
      await asManager<{ id: string }>('/ingredients', 'POST', { name: 'Tepung', unit: 'gram', cost_per_unit: 50 })
    ).id;
    syrup = (await asManager<{ id: string }>('/ingredients', 'POST', { name: 'Sirup', unit: 'ml', cost_per_unit: 30 }))
      .id;
  });
  afterEach(async () => {
    vi.restoreAllMocks();
    document.getElementById('print-overlay')?.remove();
    await sender(true);
  });

  it('makes an order, prices its lines by unit, approves it with a PIN and sends it by WhatsApp', async () => {
    openPage();
    fireEvent.click(await screen.findByRole('button', { name: /Buat PO/ }));
    const create = await screen.findByRole('dialog', { name: 'Buat Purchase Order' });
    const makeButton = within(create).getByRole('button', { name: 'Buat PO' });
    expect(makeButton).toHaveProperty('disabled', true);
    await waitFor(() => expect(within(create).getAllByRole('option')).toHaveLength(2));
    fireEvent.change(within(create).getByLabelText('Supplier *'), { target: { value: supplierId } });
    fireEvent.click(makeButton);
    await screen.findByText(/^PO dibuat: PO-/, undefined, WAIT);
    let detail = within(await screen.findByTestId('po-detail', undefined, WAIT));

    // 2 kg of a material kept in grams at 50 a gram: 50,000 a kilogram.
    fireEvent.click(detail.getByRole('button', { name: 'Tambah Item' }));
    let line = await screen.findByRole('dialog', { name: 'Tambah Item PO' });
    fireEvent.change(within(line).getByLabelText('Bahan Baku'), { target: { value: flour } });
    fireEvent.change(within(line).getByLabelText('Jumlah'), { target: { value: '2' } });
    fireEvent.change(within(line).getByLabelText('Satuan'), { target: { value: 'kg' } });
    expect((within(line).getByLabelText('Harga per Unit (Rp)') as HTMLInputElement).value).toBe('50000');
    within(line).getByText('Auto: 1 kg = 1000 gram');
    expect(within(line).getByTestId('line-preview').textContent).toBe('2 kg × Rp 50.000 = Rp 100.000');
    fireEvent.click(within(line).getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Item ditambahkan', undefined, WAIT);

    // Bottles have no factor to millilitres: the price stays and asks to be typed.
    fireEvent.click(detail.getByRole('button', { name: 'Tambah Item' }));
    line = await screen.findByRole('dialog', { name: 'Tambah Item PO' });
    fireEvent.change(within(line).getByLabelText('Bahan Baku'), { target: { value: syrup } });
    fireEvent.change(within(line).getByLabelText('Jumlah'), { target: { value: '4' } });
    fireEvent.change(within(line).getByLabelText('Satuan'), { target: { value: 'botol' } });
    const price = within(line).getByLabelText('Harga per Unit (Rp)') as HTMLInputElement;
    expect(price.value).toBe('30');
    within(line).getByText('Isi harga manual');
    fireEvent.change(price, { target: { value: '45000' } });
    fireEvent.click(within(line).getByRole('button', { name: 'Tambah' }));
    await waitFor(() => expect(screen.getByTestId('po-total').textContent).toBe('Rp 280.000'), WAIT);

    // A wrong PIN empties the boxes; the manager's own approves.
    fireEvent.click(detail.getByRole('button', { name: 'Setujui' }));
    await screen.findByRole('dialog', { name: 'Setujui PO' });
    typePin('000000');
    await screen.findByText('PIN salah', undefined, WAIT);
    expect((screen.getByLabelText('Digit PIN 1') as HTMLInputElement).value).toBe('');
    typePin(testServer().demo.users.manager.pin);
    await screen.findByText('PO disetujui', undefined, WAIT);
    detail = within(screen.getByTestId('po-detail'));
    await waitFor(() => detail.getByText('Disetujui'), WAIT);

    fireEvent.click(detail.getByRole('button', { name: 'Pesan ke Supplier' }));
    const ordering = await screen.findByRole('dialog', { name: 'Pilih cara mengirim pesanan ke CV Sumber Pangan:' });
    within(ordering).getByText('Buka WhatsApp dengan detail PO otomatis (0812-3456-7890)');
    fireEvent.click(within(ordering).getByRole('button', { name: /Kirim via WhatsApp/ }));
    await screen.findByText('✅ Pesan WhatsApp terkirim ke 6281234567890', undefined, WAIT);
    const id = screen.getByTestId('po-detail').dataset.po!;
    const sent = await asManager<PurchaseOrder>(`/purchase-orders/${id}`);
    expect(sent.status).toBe('ordered');
    const store = await asManager<Record<string, string>>('/settings/receipt-template');
    const message = (await outbox()).at(-1)!;
    expect(message).toMatchObject({ kind: 'purchase_document', phone: '6281234567890' });
    expect(message.message).toBe(buildOrderMessage(sent, store));
    expect(message.message).toContain('  1. Tepung — 2 kg × Rp 50.000 = *Rp 100.000*');
    expect(message.message).toContain('  2. Sirup — 4 botol × Rp 45.000 = *Rp 180.000*');
  });

  it('shows a failed ordering step and still prints the letter', async () => {
    const po = await orderAt('approved', [[flour, 1, 'kg', 50000]]);
    openPage();
    const detail = await openOrder(po.id);
    fireEvent.click(detail.getByRole('button', { name: 'Pesan ke Supplier' }));
    const ordering = await screen.findByRole('dialog', { name: /Pilih cara mengirim pesanan/ });
    // Someone else ordered it meanwhile: this /order is refused.
    await asManager(`/purchase-orders/${po.id}/order`, 'POST');
    fireEvent.click(within(ordering).getByRole('button', { name: /Cetak Surat PO/ }));
    await screen.findByText(/^Error: PO berstatus ordered/, undefined, WAIT);
    await waitFor(() => expect(document.querySelector('#print-overlay [data-document]')).not.toBeNull(), WAIT);
    expect(document.getElementById('print-overlay')!.textContent).toContain(po.po_number);
  });

  it('receives in two deliveries, and opens click-to-chat for the receipt while the sender is off', async () => {
    const po = await orderAt('ordered', [
      [flour, 2, 'kg', 50000],
      [syrup, 3, 'botol', 45000],
    ]);
    const [kg, bottles] = po.items!;
    const opened = vi.spyOn(window, 'open').mockReturnValue(null);
    openPage();
    let detail = await openOrder(po.id);

    fireEvent.click(detail.getByRole('button', { name: 'Terima Barang' }));
    let dialog = within(await screen.findByRole('dialog', { name: `Terima Barang — ${po.po_number}` }));
    const row = (id: string) => within(dialog.getByTestId(`receive-${id}`));
    expect((row(kg.id).getByLabelText('Qty Terima') as HTMLInputElement).value).toBe('2');
    expect((row(bottles.id).getByLabelText('Qty Terima') as HTMLInputElement).value).toBe('3');
    // Nothing above 0 is refused.
    fireEvent.change(row(kg.id).getByLabelText('Qty Terima'), { target: { value: '0' } });
    fireEvent.change(row(bottles.id).getByLabelText('Qty Terima'), { target: { value: '0' } });
    fireEvent.click(dialog.getByRole('button', { name: 'Terima Barang' }));
    await screen.findByText('Error: Tidak ada barang yang diterima', undefined, WAIT);

    fireEvent.change(row(kg.id).getByLabelText('Qty Terima'), { target: { value: '1.5' } });
    fireEvent.change(row(kg.id).getByLabelText('Batch'), { target: { value: 'TG-01' } });
    fireEvent.change(row(kg.id).getByLabelText('Kadaluarsa'), { target: { value: '2030-01-31' } });
    fireEvent.click(dialog.getByRole('button', { name: 'Terima Barang' }));
    await screen.findByText('Barang diterima & stok diperbarui', undefined, WAIT);
    const received = within(await screen.findByRole('dialog', { name: 'Barang Diterima!' }));
    received.getByText(`${po.po_number} — CV Sumber Pangan`);
    received.getByText('1.5 kg');

    await sender(false);
    fireEvent.click(received.getByRole('button', { name: 'WA Bukti' }));
    await screen.findByText('WhatsApp bot belum aktif — dibuka via wa.me', undefined, WAIT);
    const link = new URL(String(opened.mock.calls[0][0]));
    expect(link.origin + link.pathname).toBe('https://wa.me/6281234567890');
    expect(link.searchParams.get('text')).toContain('  1. Tepung — Diterima: *1.5 kg* (dipesan: 2)');
    expect(link.searchParams.get('text')).toContain('  2. Sirup — Diterima: *0 botol* (dipesan: 3)');
    fireEvent.click(received.getByText('Tutup', { selector: 'button' }));

    // The second delivery lists what is still short, prefilled with the rest.
    detail = within(screen.getByTestId('po-detail'));
    await waitFor(() => detail.getByText('Sebagian'), WAIT);
    fireEvent.click(detail.getByRole('button', { name: 'Terima Barang' }));
    dialog = within(await screen.findByRole('dialog', { name: /Terima Barang —/ }));
    expect((row(kg.id).getByLabelText('Qty Terima') as HTMLInputElement).value).toBe('0.5');
    expect((row(bottles.id).getByLabelText('Qty Terima') as HTMLInputElement).value).toBe('3');
    fireEvent.click(dialog.getByRole('button', { name: 'Terima Barang' }));
    await screen.findByRole('dialog', { name: 'Barang Diterima!' }, WAIT);
    fireEvent.click(screen.getByText('Tutup', { selector: 'button' }));
    detail = within(screen.getByTestId('po-detail'));
    await waitFor(() => detail.getByRole('button', { name: 'Cetak Bukti Terima' }), WAIT);
    expect(detail.queryByRole('button', { name: 'Terima Barang' })).toBeNull();

    const stock = await asManager<{ current_stock: number }>(`/ingredients/${flour}`);
    expect(stock.current_stock).toBeGreaterThanOrEqual(2000);
    const history = await asManager<{ data: { reference: string; batch_number: string | null; quantity: number }[] }>(
      `/ingredient-movements?ingredient_id=${flour}&per_page=100`,
    );
    expect(history.data.filter((m) => m.reference === po.po_number).map((m) => [m.quantity, m.batch_number])).toEqual([
      [500, null],
      [1500, 'TG-01'],
    ]);
  });
});
