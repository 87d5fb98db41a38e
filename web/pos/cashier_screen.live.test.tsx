// The cashier's main road as a user sees it, offline against the real local store: pick
// products, pay cash, read the success screen and the receipt preview.
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { setApiBaseUrl } from '../cloud/base_url';
import { useConnectivityStore } from '../cloud/connectivity';
import { LocalDb } from '../local-data/local_db';
import { insertRows } from '../test/local_rows';
import { useAuthStore } from '../cloud/auth_store';
import { useCartStore } from '../shared/cart_store';
import { useSyncStore } from '../local-data/sync_store';
import { useTaxConfigStore } from '../shared/tax_config_store';
import { type LocalStore, openLocalStore } from '../test/bridge';
import { freePort, realDelay, testServer } from '../test/helpers';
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

describe('products with several variants, and a big catalogue', () => {
  const tile = (name: string) => screen.getAllByTestId('product-tile').find((t) => t.textContent?.includes(name))!;

  beforeAll(async () => {
    cleanup();
    useCartStore.getState().clear();
    await insertRows('products', [{ id: 'p5', org_id: 'org', category_id: 'c1', name: 'Americano', is_active: 1 }]);
    await insertRows('product_variants', [
      { id: 'v5r', product_id: 'p5', variant_name: 'Regular', sku: 'AM-R', price: 20000, sort_order: 0, is_active: 1 },
      { id: 'v5l', product_id: 'p5', variant_name: 'Large', sku: 'AM-L', price: 25000, sort_order: 1, is_active: 1 },
      { id: 'v5x', product_id: 'p5', variant_name: 'Jumbo', sku: 'AM-X', price: 30000, sort_order: 2, is_active: 1 },
    ]);
    await insertRows('outlet_products', [
      { id: 'op5', outlet_id: 'o1', variant_id: 'v5l', is_available: 1, price_override: 26000 },
    ]);
    await insertRows('inventory_items', [
      { id: 'i5r', variant_id: 'v5r', outlet_id: 'o1', quantity: 1 },
      { id: 'i5l', variant_id: 'v5l', outlet_id: 'o1', quantity: 9 },
      { id: 'i5x', variant_id: 'v5x', outlet_id: 'o1', quantity: 0 },
    ]);
  });
  afterEach(() => cleanup());

  it('offers the variants of a product to choose from and sells each as its own line', async () => {
    render(
      <>
        <CashierScreen />
        <Toaster />
      </>,
    );
    await screen.findAllByTestId('product-tile');
    fireEvent.click(tile('Americano'));
    const picker = await screen.findByRole('dialog', { name: 'Americano' });
    const options = within(picker).getAllByTestId('variant-option');
    // Name, the outlet's price before the variant's own, the stock badge; an empty one is closed.
    expect(options.map((o) => [o.textContent, (o as HTMLButtonElement).disabled])).toEqual([
      ['Regular1Rp\u00A020.000', false],
      ['Large9Rp\u00A026.000', false],
      ['JumboHabisRp\u00A030.000', true],
    ]);
    fireEvent.click(options[1]);
    expect(screen.queryByRole('dialog')).toBeNull();

    fireEvent.click(tile('Americano'));
    fireEvent.click(within(await screen.findByRole('dialog')).getByText('Regular'));
    fireEvent.click(tile('Americano'));
    fireEvent.click(within(await screen.findByRole('dialog')).getByText('Regular'));
    expect(await screen.findByText('Stok Americano Regular habis (1 tersedia)')).toBeTruthy();
    fireEvent.click(within(screen.getByRole('dialog')).getByText('Large'));
    expect(useCartStore.getState().items.map((l) => [l.variantId, l.variantName, l.price, l.qty])).toEqual([
      ['v5l', 'Large', 26000, 2],
      ['v5r', 'Regular', 20000, 1],
    ]);
  });

  it.each([
    ['the SKU of its first variant', 'AM-R'],
    ['the SKU of another variant', 'am-l'],
    ['part of its name', 'meric'],
  ])('finds a product by %s', async (_what, text) => {
    render(<CashierScreen />);
    await screen.findAllByTestId('product-tile');
    fireEvent.click(screen.getByText('Cari produk...'));
    fireEvent.change(screen.getByPlaceholderText('Cari produk, SKU, barcode...'), { target: { value: text } });
    expect(screen.getAllByTestId('product-tile').map((t) => t.querySelector('p')?.textContent)).toEqual(['Americano']);
  });

  it('reloads the catalogue after a pull that changed it, not after every sync', async () => {
    render(<CashierScreen />);
    await screen.findAllByTestId('product-tile');
    await insertRows('products', [{ id: 'p6', org_id: 'org', name: 'Bolu Pandan', is_active: 1 }]);
    await insertRows('product_variants', [{ id: 'v6', product_id: 'p6', price: 18000, is_active: 1 }]);
    useSyncStore.getState().setSynced();
    await realDelay(300);
    expect(screen.queryByText('Bolu Pandan')).toBeNull();
    useSyncStore.getState().bumpCatalog();
    expect(await screen.findByText('Bolu Pandan')).toBeTruthy();
  });

  it('puts only the rows in view into the page, whatever the size of the catalogue', async () => {
    const many = Array.from({ length: 2000 }, (_, i) => `bulk-${String(i).padStart(4, '0')}`);
    await insertRows(
      'products',
      many.map((id) => ({ id, org_id: 'org', name: `Produk ${id}`, is_active: 1 })),
    );
    await insertRows(
      'product_variants',
      many.map((id) => ({ id: `v-${id}`, product_id: id, sku: `SKU-${id}`, price: 1000, is_active: 1 })),
    );
    render(<CashierScreen />);
    await screen.findAllByTestId('product-tile');
    const names = () => screen.getAllByTestId('product-tile').map((t) => t.querySelector('p')?.textContent);
    expect(names().length).toBeGreaterThan(8);
    expect(names().length).toBeLessThan(60);
    expect(names()[0]).toBe('Americano');
    // Scrolled to the end, the last products are there and the first are gone.
    const grid = screen.getByTestId('product-grid');
    grid.scrollTop = 1_000_000;
    fireEvent.scroll(grid);
    await waitFor(() => expect(names()).toContain('Produk bulk-1999'));
    expect(names()).not.toContain('Americano');
    expect(names().length).toBeLessThan(60);
  });
});
