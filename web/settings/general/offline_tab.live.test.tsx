// The offline tab against the real local store (through the bridge) and a server of its own:
// the store's figures as the store itself counts them, a re-seed that fills the catalogue
// again, and a device seeded after a methods save keeping them for the cashier.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { useAuthStore } from '../../cloud/auth_store';
import { useConnectivityStore } from '../../cloud/connectivity';
import type { Outlet } from '../../cloud/entities';
import { initDeviceClock, runSeeding, useSyncStore } from '../../local-data';
import { type LocalStore, openLocalStore } from '../../test/bridge';
import { useOwnServer } from '../../test/own_server';
import { AppToaster } from '../../ui/app_toaster';
import { SettingsPage } from './settings_page';

const own = useOwnServer();
let store: LocalStore;
let outlets: Outlet[] = [];

async function query(sql: string): Promise<Record<string, unknown>[]> {
  return JSON.parse(await store.invokeRaw('db_query', JSON.stringify({ sql, params: [] }))) as Record<
    string,
    unknown
  >[];
}
const count = async (table: string) => Number(Object.values((await query(`SELECT COUNT(*) AS n FROM ${table}`))[0])[0]);

function signInAt(outletId: string) {
  own.signInAs(own.owner, outletId);
  useAuthStore.getState().setOutlets(outlets);
  useAuthStore.getState().selectOutlet(outletId);
}

function showOfflineTab() {
  render(
    <>
      <SettingsPage />
      <AppToaster />
    </>,
  );
  fireEvent.click(document.querySelector('[data-tab="offline"]')!);
}

const figure = (name: string) => document.querySelector(`[data-figure="${name}"]`)?.textContent ?? '';

beforeAll(async () => {
  outlets = (await own.call<{ data: Outlet[] }>('/outlets')).data;
  store = await openLocalStore();
  await initDeviceClock();
});

afterAll(async () => {
  useConnectivityStore.setState({ isConnected: false });
  await store.stop();
});

describe('the offline tab on a seeded device', () => {
  it('keeps the saved methods for the cashier, shows what the store counts, and re-seeds', async () => {
    // Saved for the outlet before the device is seeded there.
    const saved = await fetch(`${own.server.apiBaseUrl}/settings/payment-methods`, {
      method: 'PUT',
      headers: {
        Authorization: `Bearer ${own.owner.access_token}`,
        'Content-Type': 'application/json',
        'X-Outlet-ID': outlets[0].id,
      },
      body: JSON.stringify({ methods: ['cash', 'qris', 'edc_credit'] }),
    });
    expect(saved.status).toBe(200);
    signInAt(outlets[0].id);
    await runSeeding();
    const cached = await query("SELECT value_json FROM config_cache WHERE key = 'payment_methods'");
    expect(cached[0].value_json).toMatchObject({ methods: ['cash', 'qris', 'edc_credit'] });
    const deviceId = String((await query("SELECT value FROM device_info WHERE key = 'device_id'"))[0].value);
    useSyncStore.setState({ deviceId });
    useConnectivityStore.setState({ isOnline: true, serverReachable: true, isConnected: true });

    showOfflineTab();
    await waitFor(() => expect(figure('total-records')).not.toBe('0'), { timeout: 5_000 });
    const counted =
      (await count('transactions')) +
      (await count('transaction_items')) +
      (await count('sync_changelog')) +
      (await count('products')) +
      (await count('customers'));
    expect(figure('total-records')).toBe(String(counted));
    const pages = Number(Object.values((await query('PRAGMA page_count'))[0])[0]);
    const pageSize = Number(Object.values((await query('PRAGMA page_size'))[0])[0]);
    expect(figure('db-size')).toBe(`${((pages * pageSize) / 1_048_576).toFixed(1)} MB`);
    expect(figure('device-id')).toBe(deviceId);
    expect(figure('connection')).toBe('Online');

    // The catalogue emptied by hand comes back with the re-seed.
    const products = await count('products');
    expect(products).toBeGreaterThan(0);
    await store.invokeRaw(
      'db_batch',
      JSON.stringify({
        statements: [
          ['DELETE FROM outlet_products', []],
          ['DELETE FROM inventory_items', []],
          ['DELETE FROM product_variants', []],
          ['DELETE FROM products', []],
        ],
      }),
    );
    expect(await count('products')).toBe(0);
    fireEvent.click(screen.getByRole('button', { name: 'Sync Ulang Data' }));
    const confirm = await screen.findByRole('alertdialog');
    fireEvent.click(within(confirm).getByRole('button', { name: 'Ya, lanjutkan' }));
    await screen.findByText('Re-seed selesai', undefined, { timeout: 10_000 });
    expect(await count('products')).toBe(products);
    expect(await count('product_variants')).toBeGreaterThan(0);
  });

  it('offline, offers no sync and says so', async () => {
    signInAt(outlets[0].id);
    useConnectivityStore.setState({ isOnline: false, serverReachable: false, isConnected: false });
    useSyncStore.setState({ status: 'synced' });
    showOfflineTab();
    expect((screen.getByRole('button', { name: 'Sync Sekarang' }) as HTMLButtonElement).disabled).toBe(true);
    expect(figure('sync-status')).toBe('Offline');
    expect(figure('connection')).toBe('Offline');

    // Declining the re-seed asks nothing more and changes nothing.
    const before = await count('products');
    fireEvent.click(screen.getByRole('button', { name: 'Sync Ulang Data' }));
    const confirm = await screen.findByRole('alertdialog');
    fireEvent.click(within(confirm).getByRole('button', { name: 'Batal' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(await count('products')).toBe(before);
  });
});
