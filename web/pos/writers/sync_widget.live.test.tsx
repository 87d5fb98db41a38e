// A sale written at the counter, as the sync status widget shows it: waiting while offline, then
// in step after "Sync Sekarang" against the real server; a change the server refuses stays
// listed, across a reload, until it is sent again.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import toast from 'react-hot-toast';
import { describe, expect, it, vi } from 'vitest';
import { api } from '../../cloud/api';
import { ORG_ID_KEY, OUTLET_KEY, REFRESH_KEY, TOKEN_KEY, USER_KEY } from '../../cloud/session_keys';
import { runSeeding } from '../../local-data/data_seeder';
import { initDeviceClock } from '../../local-data/device_clock';
import { LocalDb } from '../../local-data/local_db';
import { listRefusedChanges } from '../../local-data/refused_changes';
import { useSyncStore } from '../../local-data/sync_store';
import { pushChanges } from '../../local-data/sync_engine';
import { SyncStatusWidget } from '../../local-data/sync_status';
import { type LocalStore, openLocalStore } from '../../test/bridge';
import { outletIds, signIn, type SignedIn, syncServerMissing, testServer } from '../../test/helpers';
import { voidSplitTransaction } from '../split/split_checkout';
import { button, freshSyncStateEachTest, openPopover, setConnected, sync } from '../../test/sync_widget';
import { writeLocalPayment } from './payment_writer';
import { writeLocalSale } from './sale_writer';

const syncMissing = await syncServerMissing();
if (syncMissing) console.warn(`widget sync against the server skipped: ${syncMissing}`);

freshSyncStateEachTest();

interface Till {
  session: SignedIn;
  outletId: string;
  deviceId: string;
  store: LocalStore;
  /** A variant stocked at the outlet, with at least two on hand. */
  variantId: string;
}

/** A seeded device with the user's session stored, as after a sign-in at that till. */
async function openTill(who: 'owner' | 'cashier'): Promise<Till> {
  const base = testServer().apiBaseUrl;
  const session = await signIn(base, who);
  const outletId = (await outletIds(base, session.access_token))[0];
  localStorage.setItem(TOKEN_KEY, session.access_token);
  localStorage.setItem(REFRESH_KEY, session.refresh_token);
  localStorage.setItem(ORG_ID_KEY, session.user.org_id);
  localStorage.setItem(USER_KEY, JSON.stringify(session.user));
  localStorage.setItem(OUTLET_KEY, outletId);
  const store = await openLocalStore();
  await initDeviceClock();
  await runSeeding();
  const deviceId = String(await LocalDb.scalar("SELECT value FROM device_info WHERE key = 'device_id'"));
  act(() => sync().setDeviceId(deviceId));
  const stock = await LocalDb.queryOne<{ variant_id: string }>(
    'SELECT variant_id FROM inventory_items WHERE outlet_id = ? AND quantity >= 2 ORDER BY variant_id LIMIT 1',
    [outletId],
  );
  expect(stock).not.toBeNull();
  return { session, outletId, deviceId, store, variantId: stock!.variant_id };
}

const counterItem = (variantId: string) => ({
  variantId,
  productId: 'p',
  categoryId: null,
  name: 'Produk uji',
  variantName: '',
  price: 12500,
});

async function serverStock(till: Till): Promise<number> {
  const res = await api.get<{ data: { quantity: number }[] }>('/inventory', {
    outlet_id: till.outletId,
    variant_id: till.variantId,
  });
  return Number(res.data.data[0]?.quantity);
}

const outboxStates = async (recordId: string) =>
  (await LocalDb.query('SELECT is_synced FROM sync_changelog WHERE record_id = ? ORDER BY id', [recordId])).map((r) =>
    Number(r.is_synced),
  );

describe('a counter sale in the sync status widget', () => {
  it.skipIf(syncMissing !== null)(
    'goes from offline with a waiting sale to in step after "Sync Sekarang"',
    async () => {
      const till = await openTill('owner');
      const { session, outletId, deviceId, store } = till;
      try {
        render(<SyncStatusWidget />);

        const item = counterItem(till.variantId);
        const saleId = await writeLocalSale({
          orgId: session.user.org_id,
          outletId,
          userId: session.user.id,
          customerId: null,
          orderType: 'takeaway',
          items: [
            { ...item, qty: 1 },
            { ...item, qty: 1 },
          ],
          subtotal: 25000,
          discountAmount: 0,
          taxAmount: 2750,
          total: 27750,
        });
        await writeLocalPayment({
          transactionId: saleId,
          method: 'cash',
          amount: 27750,
          receivedAmount: 30000,
          changeAmount: 2250,
        });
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
    },
    30_000,
  );

  it.skipIf(syncMissing !== null)(
    'keeps a note cut inside an emoji and lists a refused void, across a reload, until it is sent again',
    async () => {
      const till = await openTill('cashier');
      try {
        setConnected(true);
        const before = await serverStock(till);
        // The note's last character is half of an emoji, as a note cut at a length limit is.
        const saleId = await writeLocalSale({
          orgId: till.session.user.org_id,
          outletId: till.outletId,
          userId: till.session.user.id,
          customerId: null,
          orderType: 'takeaway',
          notes: 'Tanpa gula \u{1F642}'.slice(0, -1),
          items: [{ ...counterItem(till.variantId), qty: 1 }],
          subtotal: 12500,
          discountAmount: 0,
          taxAmount: 0,
          total: 12500,
        });
        await writeLocalPayment({ transactionId: saleId, method: 'cash', amount: 12500 });
        expect(await LocalDb.scalar('SELECT notes FROM transactions WHERE id = ?', [saleId])).toBe('Tanpa gula \uFFFD');
        await pushChanges();
        expect(sync().lastConflicts).toEqual([]);
        const onServer = (await api.get(`/transactions/${saleId}`)).data as { notes: string; status: string };
        expect(onServer).toMatchObject({ notes: 'Tanpa gula \uFFFD', status: 'completed' });
        expect(await serverStock(till)).toBe(before - 1);

        // Cancelled at the counter while offline: the cashier's void needs an approval the
        // push does not carry, so the server refuses it. The row stays, listed, not sent.
        expect(await voidSplitTransaction(saleId, false)).toBe('done');
        await pushChanges();
        expect(await outboxStates(saleId)).toEqual([1, 2]);
        expect(sync().pendingChanges).toBe(0);
        const listed = () => sync().lastConflicts.filter((c) => c.record_id === saleId);
        expect(listed()).toHaveLength(1);
        expect(listed()[0]).toMatchObject({ resolution: 'rejected', outboxIds: [expect.any(Number)] });

        // A reload forgets the list; the outbox lists the refused row again.
        act(() => {
          useSyncStore.setState(useSyncStore.getInitialState());
          sync().setDeviceId(till.deviceId);
        });
        await act(() => listRefusedChanges());
        expect(listed()).toHaveLength(1);
        render(<SyncStatusWidget />);
        expect(screen.getByTestId('sync-rejected-badge').textContent).toBe('1');

        // With a manager's PIN checked for the void, sending it again goes through.
        const pin = testServer().demo.users.manager.pin;
        await api.post('/verify-owner-pin', { pin, surface: 'void_transaction' });
        openPopover();
        fireEvent.click(screen.getByText('Lihat detail'));
        const done = vi.spyOn(toast, 'success');
        fireEvent.click(screen.getByText('Kirim Ulang yang Ditolak'));
        await waitFor(() => expect(done).toHaveBeenCalledWith('Perubahan yang ditolak dikirim ulang'), {
          timeout: 10_000,
        });
        expect(screen.queryByText('Kirim Ulang yang Ditolak')).toBeNull();
        expect(await outboxStates(saleId)).toEqual([1, 1]);
        expect(listed()).toEqual([]);
        expect(((await api.get(`/transactions/${saleId}`)).data as { status: string }).status).toBe('voided');
        expect(await serverStock(till)).toBe(before);
      } finally {
        await till.store.stop();
      }
    },
    30_000,
  );
});
