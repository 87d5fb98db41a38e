// The sync status widget and the conflict dialog over the real SyncStore and connectivity store;
// the last case syncs a real local sale to the real server.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useConnectivityStore } from '../../cloud/connectivity';
import { ORG_ID_KEY, OUTLET_KEY, REFRESH_KEY, TOKEN_KEY, USER_KEY } from '../../cloud/session_keys';
import { writeLocalPayment } from '../../pos/writers/payment_writer';
import { writeLocalSale } from '../../pos/writers/sale_writer';
import { openLocalStore } from '../../test/bridge';
import { outletIds, signIn, testServer } from '../../test/helpers';
import { runSeeding } from '../data_seeder';
import { initDeviceClock } from '../device_clock';
import { LocalDb } from '../local_db';
import { type SyncConflict, useSyncStore } from '../sync_store';
import { SyncStatusWidget } from './sync_status_widget';

/** Why the server cannot take part, or null when it speaks the sync protocol. */
async function syncServerMissing(): Promise<string | null> {
  try {
    const base = testServer().apiBaseUrl;
    const owner = await signIn(base, 'owner');
    const res = await fetch(`${base}/sync/register`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${owner.access_token}`, 'X-Org-ID': owner.user.org_id, 'Content-Type': 'application/json' },
      body: JSON.stringify({ device_name: 'probe', device_type: 'desktop', app_version: '0.2.6' }),
    });
    // Only an absent route skips; any other answer runs the test, which then says what is wrong.
    return res.status === 404 ? 'quilby-server has no /sync routes in this build' : null;
  } catch (error) {
    return `quilby-server did not answer: ${error instanceof Error ? error.message : String(error)}`;
  }
}

const syncMissing = await syncServerMissing();
if (syncMissing) console.warn(`widget sync against the server skipped: ${syncMissing}`);

const setConnected = (flag: boolean) =>
  act(() => {
    useConnectivityStore.setState({ isOnline: true, serverReachable: flag, isConnected: flag });
  });
const sync = () => useSyncStore.getState();
const button = () => screen.getByTestId('sync-status-widget').querySelector('button')!;
const openPopover = () => fireEvent.click(button());

const conflict = (i: number): SyncConflict => ({
  table_name: i % 2 ? 'products' : 'unknown_table',
  record_id: `record-${String(i).padStart(4, '0')}-xyz`,
  reason: i === 0 ? '' : `alasan ${i}`,
  resolution: i % 2 ? 'server_wins' : 'rejected',
  rejectedAt: Date.UTC(2025, 2, 1, 3, 4, 5),
});

beforeEach(() => {
  useSyncStore.setState(useSyncStore.getInitialState());
  useConnectivityStore.setState({ isOnline: true, serverReachable: false, isConnected: false });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('SyncStatusWidget', () => {
  it.each<[string, boolean, () => void, string, string]>([
    ['offline with waiting rows', false, () => sync().setPending(3), 'Offline (3)', 'grey'],
    ['offline, nothing waiting', false, () => sync().setSynced(), 'Offline', 'grey'],
    ['the engine saw the connection drop', true, () => sync().setStatus('offline'), 'Offline', 'grey'],
    ['a failed run', true, () => sync().setError('Push gagal: 500'), 'Error', 'red'],
    ['sending', true, () => sync().setStatus('pushing'), 'Mengunggah...', 'blue'],
    ['receiving', true, () => sync().setStatus('pulling'), 'Mengunduh...', 'blue'],
    ['waiting rows', true, () => sync().setPending(2), '2 pending', 'amber'],
    ['in step', true, () => sync().setSynced(), 'Tersinkron', 'green'],
  ])('shows %s', (_what, connected, act_, label, tone) => {
    setConnected(connected);
    act(act_);
    render(<SyncStatusWidget />);
    expect(button().textContent).toBe(label);
    expect(button().dataset.tone).toBe(tone);
    openPopover();
    const popover = screen.getByRole('dialog', { name: 'Status sinkronisasi' });
    expect(within(popover).getByText('Belum terdaftar')).toBeTruthy();
    expect(within(popover).getByText('Sync Sekarang').closest('button')!.disabled).toBe(!connected);
  });

  it('lists refused changes, caps the badge and opens the dialog with the stored twenty', () => {
    setConnected(true);
    act(() => sync().addConflicts(Array.from({ length: 120 }, (_, i) => conflict(i))));
    render(<SyncStatusWidget />);
    expect(screen.getByTestId('sync-rejected-badge').textContent).toBe('99+');
    expect(button().title).toBe('120 perubahan ditolak server — klik untuk lihat');

    openPopover();
    const popover = screen.getByRole('dialog', { name: 'Status sinkronisasi' });
    expect(within(popover).getByText('120 perubahan ditolak')).toBeTruthy();
    expect(within(popover).getAllByRole('listitem')).toHaveLength(5);
    expect(within(popover).getAllByRole('listitem')[1].textContent).toBe('products · record-0 · alasan 1');
    expect(within(popover).getByText('...dan 15 lainnya')).toBeTruthy();

    fireEvent.click(within(popover).getByText('Lihat detail'));
    expect(screen.queryByRole('dialog', { name: 'Status sinkronisasi' })).toBeNull();
    const dialog = screen.getByRole('dialog', { name: 'Konflik Sinkronisasi' });
    expect(within(dialog).getByText('120 perubahan ditolak server karena LWW (Last-Writer-Wins)')).toBeTruthy();
    const items = within(dialog).getAllByTestId('sync-conflict-item');
    expect(items).toHaveLength(20);
    // A table without a label shows its name; a missing reason has its own words.
    expect(items[0].textContent).toContain('unknown_table');
    expect(items[0].textContent).toContain('Tidak ada alasan dari server');
    expect(items[0].textContent).toContain('Ditolak server');
    expect(items[1].textContent).toContain('Produk');
    expect(items[1].textContent).toContain('Server menang (versi server lebih baru)');

    fireEvent.click(within(dialog).getByText('Bersihkan Semua'));
    expect(screen.queryByRole('dialog', { name: 'Konflik Sinkronisasi' })).toBeNull();
    expect(screen.queryByTestId('sync-rejected-badge')).toBeNull();
  });

  it('keeps the dialog open after the last conflict is acknowledged; a press outside closes the popover', () => {
    setConnected(true);
    act(() => sync().addConflicts([conflict(1)]));
    render(<SyncStatusWidget />);
    openPopover();
    fireEvent.click(screen.getByText('Lihat detail'));
    fireEvent.click(screen.getByTitle('Tandai sudah dipahami'));
    expect(screen.getByText('Tidak ada konflik tersisa')).toBeTruthy();
    expect(screen.queryByText('Bersihkan Semua')).toBeNull();
    expect(screen.queryByTestId('sync-rejected-badge')).toBeNull();
    fireEvent.mouseDown(screen.getByTestId('sync-conflict-backdrop'));
    expect(screen.queryByRole('dialog', { name: 'Konflik Sinkronisasi' })).toBeNull();

    openPopover();
    expect(screen.getByRole('dialog', { name: 'Status sinkronisasi' })).toBeTruthy();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('dialog', { name: 'Status sinkronisasi' })).toBeNull();
  });

  it.skipIf(syncMissing !== null)('goes from offline with a waiting sale to in step after "Sync Sekarang"', async () => {
    const base = testServer().apiBaseUrl;
    const session = await signIn(base, 'owner');
    const outletId = (await outletIds(base, session.access_token))[0];
    localStorage.setItem(TOKEN_KEY, session.access_token);
    localStorage.setItem(REFRESH_KEY, session.refresh_token);
    localStorage.setItem(ORG_ID_KEY, session.user.org_id);
    localStorage.setItem(USER_KEY, JSON.stringify(session.user));
    localStorage.setItem(OUTLET_KEY, outletId);
    const store = await openLocalStore();
    try {
      await initDeviceClock();
      await runSeeding();
      const deviceId = String(await LocalDb.scalar("SELECT value FROM device_info WHERE key = 'device_id'"));
      act(() => sync().setDeviceId(deviceId));
      const stock = await LocalDb.queryOne<{ variant_id: string; quantity: number }>('SELECT variant_id, quantity FROM inventory_items WHERE outlet_id = ? AND quantity >= 2 LIMIT 1', [outletId]);
      expect(stock).not.toBeNull();
      render(<SyncStatusWidget />);

      const item = { variantId: stock!.variant_id, productId: 'p', categoryId: null, name: 'Produk uji', variantName: '', price: 12500 };
      const saleId = await writeLocalSale({ orgId: session.user.org_id, outletId, userId: session.user.id, customerId: null, orderType: 'takeaway', items: [{ ...item, qty: 1 }, { ...item, qty: 1 }], subtotal: 25000, discountAmount: 0, taxAmount: 2750, total: 27750 });
      await writeLocalPayment({ transactionId: saleId, method: 'cash', amount: 27750, receivedAmount: 30000, changeAmount: 2250 });
      // The push scheduled after the writes finds no connection and publishes the count.
      await waitFor(() => expect(button().textContent).toBe('Offline (5)'), { timeout: 3000 });

      setConnected(true);
      expect(button().textContent).toBe('5 pending');
      openPopover();
      expect(screen.getByText(deviceId)).toBeTruthy();
      const done = vi.spyOn(toast, 'success');
      fireEvent.click(screen.getByText('Sync Sekarang'));
      expect(screen.getByText('Menyinkronkan...').closest('button')!.disabled).toBe(true);
      await waitFor(() => expect(button().textContent).toBe('Tersinkron'), { timeout: 10_000 });
      await waitFor(() => expect(done).toHaveBeenCalledWith('Sync selesai'));
      expect(screen.getByTestId('sync-pending-count').textContent).toBe('0');
      expect(screen.queryByText('Belum pernah')).toBeNull();
      expect(screen.queryByTestId('sync-rejected-badge')).toBeNull();
    } finally {
      await store.stop();
    }
  }, 30_000);
});
