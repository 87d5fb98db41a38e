// The stock page against the real server: the statuses, the adjust dialog's cases, the history
// after an adjustment and a sale a device pushed, and an outlet switch.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import toast from 'react-hot-toast';
import { beforeAll, describe, expect, it } from 'vitest';
import { useAuthStore } from '../cloud/auth_store';
import { outletIds } from '../test/helpers';
import { useOwnServer } from '../test/own_server';
import { AppToaster } from '../ui/app_toaster';
import type { InventoryItem, InventoryMovement } from './catalogue_api';
import { InventoryPage } from './inventory_page';

// A server of its own: what this file changes must not reach other files' catalogues.
const own = useOwnServer();
let outlets: string[] = [];
const call = <T,>(path: string, method?: string, body?: unknown) => own.call<T>(path, method, body);

/** A new product, stocked at 0 at every outlet; answers its variant. */
async function newProduct(name: string): Promise<string> {
  const p = await call<{ variants: { id: string }[] }>('/products', 'POST', { name, price: 10_000 });
  return p.variants[0].id;
}

async function stockRow(variantId: string, outletId = outlets[0]): Promise<InventoryItem> {
  const page = await call<{ data: InventoryItem[] }>(`/inventory?outlet_id=${outletId}&variant_id=${variantId}`);
  return page.data[0];
}

async function setStock(variantId: string, quantity: number, minStock: number): Promise<void> {
  if (quantity !== 0)
    await call('/inventory/adjust', 'POST', { variant_id: variantId, outlet_id: outlets[0], quantity });
  await call(`/inventory/${(await stockRow(variantId)).id}/reorder-config`, 'PUT', { min_stock: minStock });
}

function renderPage() {
  render(
    <>
      <InventoryPage />
      <AppToaster />
    </>,
  );
}

async function rowOf(variantId: string, name: string): Promise<HTMLElement> {
  fireEvent.change(screen.getByLabelText('Cari...'), { target: { value: name } });
  return screen.findByTestId(`stock-${variantId}`, undefined, { timeout: 5_000 });
}

beforeAll(async () => {
  outlets = await outletIds(own.server.apiBaseUrl, own.owner.access_token);
});

function signInAt(outletId: string) {
  own.signInAs(own.owner, outletId);
}

describe('the stock status', () => {
  it.each([
    { what: '0 with minimum 0', name: 'Status Habis', quantity: 0, min: 0, status: 'Habis' },
    { what: '3 with minimum 0', name: 'Status Aman', quantity: 3, min: 0, status: 'Aman' },
    { what: '3 with minimum 3', name: 'Status Menipis', quantity: 3, min: 3, status: 'Menipis' },
  ])('$what is $status', async ({ name, quantity, min, status }) => {
    const v = await newProduct(name);
    await setStock(v, quantity, min);
    signInAt(outlets[0]);
    renderPage();
    const row = await rowOf(v, name);
    expect(within(row).getAllByRole('cell')[4].textContent).toBe(status);
    // The low tab lists what the server counts as low, and only that.
    fireEvent.click(screen.getByRole('tab', { name: /^Menipis/ }));
    if (status === 'Aman') expect(screen.queryByTestId(`stock-${v}`)).toBeNull();
    else expect(screen.getByTestId(`stock-${v}`)).toBeTruthy();
  });
});

describe('the adjust dialog', () => {
  interface Case {
    what: string;
    tab: 'Adjust Stok' | 'Min Stok';
    fill: Record<string, string>;
    type?: string;
    toastText: string;
    after: { quantity: number; min_stock: number };
  }
  // One row through all the cases, each starting from what the one before left.
  const cases: Case[] = [
    {
      what: '-5 is sent signed, with its type',
      tab: 'Adjust Stok',
      fill: { 'Jumlah (+/-)': '-5' },
      type: 'waste',
      toastText: 'Stok disesuaikan',
      after: { quantity: -5, min_stock: 0 },
    },
    {
      what: '0 is refused',
      tab: 'Adjust Stok',
      fill: { 'Jumlah (+/-)': '0' },
      toastText: 'Jumlah harus diisi',
      after: { quantity: -5, min_stock: 0 },
    },
    {
      what: 'a minimum of 2.5 is taken',
      tab: 'Min Stok',
      fill: { 'Minimum Stok': '2.5' },
      toastText: 'Min stok diperbarui',
      after: { quantity: -5, min_stock: 2.5 },
    },
    {
      what: 'a minimum of -1 is refused',
      tab: 'Min Stok',
      fill: { 'Minimum Stok': '-1' },
      toastText: 'Min stok tidak valid',
      after: { quantity: -5, min_stock: 2.5 },
    },
  ];

  it('sends what it accepts and refuses the rest', async () => {
    const name = 'Gula Aren Uji';
    const v = await newProduct(name);
    signInAt(outlets[0]);
    renderPage();
    for (const c of cases) {
      fireEvent.click(within(await rowOf(v, name)).getByRole('button', { name: 'Adjust' }));
      const dialog = await screen.findByRole('dialog', { name });
      fireEvent.click(within(dialog).getByRole('tab', { name: c.tab }));
      for (const [label, value] of Object.entries(c.fill))
        fireEvent.change(within(dialog).getByLabelText(label), { target: { value } });
      if (c.type) fireEvent.change(within(dialog).getByLabelText('Tipe'), { target: { value: c.type } });
      fireEvent.click(within(dialog).getByRole('button', { name: 'Simpan' }));
      await screen.findByText(c.toastText);
      toast.remove();
      const row = await stockRow(v);
      expect({ quantity: row.quantity, min_stock: row.min_stock }, c.what).toEqual(c.after);
      fireEvent.keyDown(document, { key: 'Escape' });
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    }
    const history = await call<{ data: InventoryMovement[] }>(`/inventory/${(await stockRow(v)).id}/movements`);
    expect(history.data.map((m) => [m.movement_type, m.quantity])).toEqual([['waste', -5]]);
  });
});

describe('the history', () => {
  it('labels, signs and orders an adjustment and a sale a device pushed', async () => {
    const name = 'Kopi Riwayat';
    const v = await newProduct(name);
    signInAt(outlets[0]);
    renderPage();
    fireEvent.click(within(await rowOf(v, name)).getByRole('button', { name: 'Adjust' }));
    const dialog = await screen.findByRole('dialog', { name });
    fireEvent.change(within(dialog).getByLabelText('Jumlah (+/-)'), { target: { value: '10' } });
    fireEvent.change(within(dialog).getByLabelText('Tipe'), { target: { value: 'purchase' } });
    fireEvent.change(within(dialog).getByLabelText('Catatan'), { target: { value: '  kiriman pagi  ' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Simpan' }));
    await screen.findByText('Stok disesuaikan');

    const device = await call<{ device_id: string }>('/sync/register', 'POST', { device_name: 'kasir-uji' });
    const sale = 'sale-riwayat-1';
    await call('/sync/push', 'POST', {
      device_id: device.device_id,
      changes: [
        {
          table_name: 'transactions',
          record_id: sale,
          operation: 'insert',
          hlc_timestamp: 10,
          change_data: {
            id: sale,
            org_id: own.owner.user.org_id,
            outlet_id: outlets[0],
            user_id: own.owner.user.id,
            transaction_number: 'TRX-KSP-UJI-0001',
            status: 'completed',
            total: 10_000,
            created_at: new Date().toISOString(),
          },
        },
        // The delta travels with the sale line it belongs to.
        {
          table_name: 'transaction_items',
          record_id: `${sale}-l0`,
          operation: 'insert',
          hlc_timestamp: 10,
          change_data: {
            id: `${sale}-l0`,
            transaction_id: sale,
            variant_id: v,
            product_name: name,
            quantity: 1,
            unit_price: 10_000,
            total: 10_000,
          },
        },
        {
          table_name: 'inventory_items',
          record_id: `${v}_${outlets[0]}`,
          operation: 'update',
          hlc_timestamp: 10,
          change_data: { variant_id: v, outlet_id: outlets[0], delta_qty: -1, reason: 'sale', transaction_id: sale },
        },
      ],
    });

    fireEvent.click(within(await rowOf(v, name)).getByRole('button', { name: 'Riwayat' }));
    const history = await screen.findByRole('dialog', { name: 'Riwayat Stok' });
    await within(history).findByText('Penjualan');
    const lines = within(history)
      .getAllByRole('row')
      .slice(1)
      .map((r) =>
        within(r)
          .getAllByRole('cell')
          .slice(1)
          .map((c) => c.textContent),
      );
    expect(lines).toEqual([
      ['Penjualan', 'TRX-KSP-UJI-0001', '-1'],
      ['Pembelian', 'kiriman pagi', '+10'],
    ]);
  });
});

describe('an outlet switch', () => {
  it('empties the table before the other outlet’s stock arrives', async () => {
    signInAt(outlets[0]);
    renderPage();
    const first = await screen.findAllByTestId(/^stock-/);
    expect(first.length).toBeGreaterThan(0);
    act(() => useAuthStore.getState().switchOutlet(outlets[1]));
    expect(screen.queryAllByTestId(/^stock-/)).toHaveLength(0);
    await waitFor(() => expect(screen.getAllByTestId(/^stock-/).length).toBeGreaterThan(0));
    const row = screen.getAllByTestId(/^stock-/)[0];
    const variant = row.dataset.testid!.slice('stock-'.length);
    const [here, there] = await Promise.all([stockRow(variant, outlets[0]), stockRow(variant, outlets[1])]);
    expect(here.quantity).not.toBe(there.quantity);
    expect(within(row).getAllByRole('cell')[2].textContent).toBe(`${there.quantity} ${there.unit}`);
  });
});
