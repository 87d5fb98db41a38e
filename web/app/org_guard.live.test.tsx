// The organisation guard's way out, against the real local store and a server of its own: a
// sale of one organisation waits to be sent, signing in to another organisation is refused,
// "Keluar" signs out keeping everything, signing back in to the first sends the sale once, and
// then the switch to the other organisation goes through.
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { useAuthStore } from '../cloud/auth_store';
import { setApiBaseUrl } from '../cloud/base_url';
import { stopConnectivityMonitor } from '../cloud/connectivity';
import { ORG_ID_KEY, OUTLET_KEY, REFRESH_KEY, TOKEN_KEY, USER_KEY } from '../cloud/session_keys';
import { stopSyncLoop } from '../local-data';
import { runSeeding } from '../local-data/data_seeder';
import { initDeviceClock } from '../local-data/device_clock';
import { LocalDb } from '../local-data/local_db';
import { type LocalStore, openLocalStore } from '../test/bridge';
import { outletIds, realDelay, signIn, type SignedIn, testServer } from '../test/helpers';
import { writeTestSale } from '../test/local_rows';
import { answerMatchMedia } from '../test/match_media';
import { type RunningServer, startServer } from '../test/server_process';
import { AppShell } from './app_shell';

answerMatchMedia();

let own: RunningServer;
let store: LocalStore;
let cashier: SignedIn;
let other: SignedIn;
let pusat = '';

const count = async (sql: string, params: string[] = []) => Number(await LocalDb.scalar(sql, params));
const unsent = () => count('SELECT COUNT(*) FROM sync_changelog WHERE is_synced = 0');
const info = (key: string) => LocalDb.scalar('SELECT value FROM device_info WHERE key = ?', [key]);

function storeSession(who: SignedIn): void {
  localStorage.setItem(TOKEN_KEY, who.access_token);
  localStorage.setItem(REFRESH_KEY, who.refresh_token);
  localStorage.setItem(ORG_ID_KEY, who.user.org_id);
  localStorage.setItem(USER_KEY, JSON.stringify(who.user));
}

async function serverGet(who: SignedIn, path: string): Promise<{ status: number; body: unknown }> {
  const res = await fetch(`${own.apiBaseUrl}${path}`, {
    headers: { Authorization: `Bearer ${who.access_token}`, 'X-Outlet-ID': pusat },
  });
  return { status: res.status, body: await res.json() };
}

async function stockOf(variantId: string): Promise<number> {
  const { body } = await serverGet(cashier, `/inventory?outlet_id=${pusat}&variant_id=${variantId}`);
  return Number((body as { data: { quantity: number }[] }).data[0]?.quantity);
}

async function waitFor(what: string, done: () => Promise<boolean>, limitMs = 30_000): Promise<void> {
  for (const deadline = Date.now() + limitMs; Date.now() < deadline; await realDelay(200)) if (await done()) return;
  throw new Error(`gave up waiting for ${what}`);
}

beforeAll(async () => {
  own = await startServer();
  setApiBaseUrl(own.apiBaseUrl);
  cashier = await signIn(own.apiBaseUrl, 'cashier');
  [pusat] = await outletIds(own.apiBaseUrl, cashier.access_token);
  const registered = await fetch(`${own.apiBaseUrl}/auth/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      organization_name: 'Toko Lain',
      industry_type: 'retail',
      owner_name: 'Pemilik Lain',
      email: 'pemilik@tokolain.test',
      password: 'rahasia-lain-1',
      outlet_name: 'Toko Lain Pusat',
    }),
  });
  expect(registered.status).toBe(201);
  other = (await registered.json()) as SignedIn;
  store = await openLocalStore();
}, 30_000);

afterAll(async () => {
  cleanup();
  stopSyncLoop();
  stopConnectivityMonitor();
  localStorage.clear();
  await realDelay(500);
  await store?.stop();
  setApiBaseUrl(testServer().apiBaseUrl);
  await own?.stop();
});

describe('the organisation guard', () => {
  it('lets the user sign out of a refused organisation and send the waiting sale first', async () => {
    // A device of the demo organisation with a sale that has not been sent.
    storeSession(cashier);
    localStorage.setItem(OUTLET_KEY, pusat);
    await initDeviceClock();
    await runSeeding();
    const [variant] = (
      await LocalDb.query('SELECT variant_id FROM inventory_items WHERE outlet_id = ? AND quantity > 5 LIMIT 1', [
        pusat,
      ])
    ).map((r) => String(r.variant_id));
    const before = await stockOf(variant);
    const sale = await writeTestSale({
      orgId: cashier.user.org_id,
      outletId: pusat,
      userId: cashier.user.id,
      variants: [variant],
    });
    const waiting = await unsent();
    expect(waiting).toBeGreaterThan(0);

    // The other organisation signs in: refused, with a way out.
    localStorage.clear();
    storeSession(other);
    render(<AppShell />);
    expect(
      await screen.findByText(/^Masih ada \d+ perubahan yang belum terkirim/, undefined, { timeout: 20_000 }),
    ).toBeTruthy();
    // The sidebar's own "Keluar" lies under the message; the message offers its own.
    fireEvent.click(within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Keluar' }));
    expect(await screen.findByRole('heading', { name: /PIN$/ })).toBeTruthy();
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
    expect(await unsent()).toBe(waiting);
    expect(await count('SELECT COUNT(*) FROM transactions WHERE id = ?', [sale.id])).toBe(1);
    expect([await info('seeding_complete'), await info('last_seeded_org')]).toEqual(['true', cashier.user.org_id]);

    // Back in the first organisation the sale goes out, once.
    useAuthStore.getState().setAuth(cashier.access_token, cashier.refresh_token, cashier.user);
    await screen.findByRole('navigation', { name: 'Menu utama' }, { timeout: 20_000 });
    await waitFor('the waiting sale to be sent', async () => (await unsent()) === 0);
    expect((await serverGet(cashier, `/transactions/${sale.id}`)).status).toBe(200);
    expect(await stockOf(variant)).toBe(before - 1);

    // Now the other organisation's sign-in wipes the first one's data and downloads its own.
    useAuthStore.getState().logout();
    await screen.findByRole('heading', { name: /PIN$/ });
    useAuthStore.getState().setAuth(other.access_token, other.refresh_token, other.user);
    await screen.findByRole('navigation', { name: 'Menu utama' }, { timeout: 20_000 });
    await waitFor(
      'the other organisation to be downloaded',
      async () => (await info('last_seeded_org')) === other.user.org_id,
    );
    expect(await info('seeding_complete')).toBe('true');
    expect(await count('SELECT COUNT(*) FROM transactions')).toBe(0);
    expect(await count('SELECT COUNT(*) FROM products WHERE org_id = ?', [cashier.user.org_id])).toBe(0);
    expect(await count('SELECT COUNT(*) FROM outlets WHERE org_id = ?', [other.user.org_id])).toBe(1);
    expect(screen.queryByText('Gagal Menyiapkan Data')).toBeNull();
  }, 90_000);
});
