// The cashier's main road as a user sees it, offline against the real local store: pick
// products, pay cash, read the success screen and the receipt preview.
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { setApiBaseUrl } from '../cloud/base_url';
import { useConnectivityStore } from '../cloud/connectivity';
import { LocalDb } from '../local-data/local_db';
import { insertRows } from '../test/local_rows';
import { useAuthStore } from '../cloud/auth_store';
import { useCartStore } from '../shared/cart_store';
import { useTaxConfigStore } from '../shared/tax_config_store';
import { type LocalStore, openLocalStore } from '../test/bridge';
import { freePort, testServer } from '../test/helpers';
import { CashierScreen } from './cashier_screen';
import { useShiftStore } from './shift/shift_store';

let store: LocalStore;

beforeAll(async () => {
  // jsdom has no matchMedia; the toast container asks it about reduced motion.
  window.matchMedia ??= (query: string) =>
    ({ matches: false, media: query, addEventListener() {}, removeEventListener() {} }) as unknown as MediaQueryList;
  store = await openLocalStore();
  setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
  await insertRows('device_info', [{ key: 'device_id', value: 'dev-1' }]);
  await insertRows('categories', [
    { id: 'c1', org_id: 'org', name: 'Minuman', color: '#0284C7', sort_order: 1, is_active: 1 },
  ]);
  await insertRows('products', [
    { id: 'p1', org_id: 'org', category_id: 'c1', name: 'Kopi Susu', is_active: 1 },
    { id: 'p2', org_id: 'org', category_id: 'c1', name: 'Es Teh', is_active: 1 },
    { id: 'p3', org_id: 'org', category_id: null, name: 'Roti Bakar', is_active: 1 },
  ]);
  await insertRows('product_variants', [
    { id: 'v1', product_id: 'p1', variant_name: 'Regular', sku: 'KS-01', price: 18000, is_active: 1 },
    { id: 'v2', product_id: 'p2', variant_name: 'Regular', sku: 'ET-01', price: 5000, is_active: 1 },
    { id: 'v3', product_id: 'p3', variant_name: 'Regular', sku: 'RB-01', price: 12000, is_active: 1 },
  ]);
  await insertRows('inventory_items', [
    { id: 'i1', variant_id: 'v1', outlet_id: 'o1', quantity: 10 },
    { id: 'i2', variant_id: 'v2', outlet_id: 'o1', quantity: 1 },
  ]);
  useAuthStore.setState({
    user: { id: 'u1', org_id: 'org', name: 'Sari', role_name: 'Cashier', enabled_modules: ['retail'] },
    orgId: 'org',
    outletId: 'o1',
    outlets: [{ id: 'o1', code: 'JKT01' }],
  });
  useTaxConfigStore.getState().setConfig({ ppn_rate: 0.11, tax_type: 'ppn' });
  useConnectivityStore.setState({ isOnline: false, isConnected: false });
  useShiftStore.setState({ shift: null, loaded: true });
  useCartStore.getState().clear();
});

afterAll(async () => {
  cleanup();
  await store.stop();
  try {
    setApiBaseUrl(testServer().apiBaseUrl);
  } catch {
    // No server in this run.
  }
});

describe('the cashier screen offline', () => {
  it('sells three items for cash and shows the receipt with the amount charged', async () => {
    render(
      <>
        <CashierScreen />
        <Toaster />
      </>,
    );
    const tiles = await screen.findAllByTestId('product-tile');
    expect(tiles.map((t) => t.querySelector('p')?.textContent)).toEqual(['Es Teh', 'Kopi Susu', 'Roti Bakar']);
    // Offline there is no shift gate.
    expect(screen.queryByTestId('shift-gate')).toBeNull();

    const tile = (name: string) => screen.getAllByTestId('product-tile').find((t) => t.textContent?.includes(name))!;
    fireEvent.click(tile('Kopi Susu'));
    fireEvent.click(tile('Kopi Susu'));
    fireEvent.click(tile('Es Teh'));
    fireEvent.click(tile('Es Teh')); // stock 1: refused
    expect(await screen.findByText('Stok Es Teh habis (1 tersedia)')).toBeTruthy();
    expect(useCartStore.getState().items.map((l) => [l.name, l.qty])).toEqual([
      ['Kopi Susu', 2],
      ['Es Teh', 1],
    ]);

    fireEvent.click(screen.getByText(/^Bayar — /));
    // 41.000 + 11% = 45.510
    expect(await screen.findByText('Bayar Tunai — Rp 45.510')).toBeTruthy();
    fireEvent.click(screen.getByText('Rp 50.000'));
    expect(screen.getByText('Kembalian: Rp 4.490')).toBeTruthy();
    fireEvent.click(screen.getByText('Bayar Tunai — Rp 45.510'));

    expect(await screen.findByText('Pembayaran berhasil')).toBeTruthy();
    const receipt = await screen.findByTestId('receipt-view');
    const row = (label: string) => within(receipt).getByText(label).parentElement?.textContent;
    expect(row('TOTAL')).toBe('TOTALRp\u00A045.510');
    expect(row('Kembalian')).toBe('KembalianRp\u00A04.490');
    expect(within(receipt).getByText('Quilby')).toBeTruthy();

    expect(await LocalDb.scalar('SELECT COUNT(*) AS n FROM transactions')).toBe(1);
    expect(await LocalDb.scalar("SELECT quantity AS q FROM inventory_items WHERE variant_id = 'v1'")).toBe(8);
    const payment = await LocalDb.queryOne('SELECT method, amount, received_amount, change_amount FROM payments');
    expect(payment).toEqual({ method: 'cash', amount: 45510, received_amount: 50000, change_amount: 4490 });

    fireEvent.click(screen.getByText('Transaksi Baru'));
    expect(await screen.findByText('Keranjang kosong')).toBeTruthy();
    expect(useCartStore.getState().items).toEqual([]);
  });
});
