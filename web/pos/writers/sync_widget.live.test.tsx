// A sale written at the counter, as the sync status widget shows it: waiting while offline, then
// in step after "Sync Sekarang" against the real server.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import toast from 'react-hot-toast';
import { describe, expect, it, vi } from 'vitest';
import { ORG_ID_KEY, OUTLET_KEY, REFRESH_KEY, TOKEN_KEY, USER_KEY } from '../../cloud/session_keys';
import { runSeeding } from '../../local-data/data_seeder';
import { initDeviceClock } from '../../local-data/device_clock';
import { LocalDb } from '../../local-data/local_db';
import { SyncStatusWidget } from '../../local-data/sync_status';
import { openLocalStore } from '../../test/bridge';
import { outletIds, signIn, syncServerMissing, testServer } from '../../test/helpers';
import { button, freshSyncStateEachTest, openPopover, setConnected, sync } from '../../test/sync_widget';
import { writeLocalPayment } from './payment_writer';
import { writeLocalSale } from './sale_writer';

const syncMissing = await syncServerMissing();
if (syncMissing) console.warn(`widget sync against the server skipped: ${syncMissing}`);

freshSyncStateEachTest();

describe('a counter sale in the sync status widget', () => {
  it.skipIf(syncMissing !== null)(
    'goes from offline with a waiting sale to in step after "Sync Sekarang"',
    async () => {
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
        const stock = await LocalDb.queryOne<{ variant_id: string; quantity: number }>(
          'SELECT variant_id, quantity FROM inventory_items WHERE outlet_id = ? AND quantity >= 2 LIMIT 1',
          [outletId],
        );
        expect(stock).not.toBeNull();
        render(<SyncStatusWidget />);

        const item = {
          variantId: stock!.variant_id,
          productId: 'p',
          categoryId: null,
          name: 'Produk uji',
          variantName: '',
          price: 12500,
        };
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
});
