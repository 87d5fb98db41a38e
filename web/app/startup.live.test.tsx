// The shell's start-up against a real local store (through the bridge) and the real server.
import { writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { setApiBaseUrl } from '../cloud/base_url';
import { stopConnectivityMonitor } from '../cloud/connectivity';
import { stopSyncLoop } from '../local-data';
import { LocalDb } from '../local-data/local_db';
import { useSeedingStore } from '../local-data/seeding_store';
import { installHost, type LocalStore, startLocalStore } from '../test/bridge';
import { freePort, outletIds, realDelay, signIn, type SignedIn, testServer } from '../test/helpers';
import { useAuthStore } from '../cloud/auth_store';
import { useScreenStore } from '../shared/screen_store';
import { useStockMapStore } from '../shared/stock_map_store';
import { useTaxConfigStore } from '../shared/tax_config_store';
import { AppShell } from './app_shell';
import { resolveScreen, SCREEN_IDS } from './screens';
import { answerMatchMedia } from '../test/match_media';

answerMatchMedia();

let cashier: SignedIn;
let pusat: string;
const stores: LocalStore[] = [];
let commands: string[] = [];

/** A fresh local store as the page's host, recording the commands it gets. */
async function hostStore(dataHome?: string): Promise<LocalStore> {
  const store = startLocalStore(dataHome ? { dataHome } : {});
  stores.push(store);
  installHost((cmd, args) => {
    commands.push(cmd);
    return store.invokeRaw(cmd, args);
  });
  return store;
}

function storeSession(who: SignedIn): void {
  localStorage.setItem('quilby_token', who.access_token);
  localStorage.setItem('quilby_refresh', who.refresh_token);
  localStorage.setItem('quilby_org_id', who.user.org_id);
  localStorage.setItem('quilby_user', JSON.stringify(who.user));
}

async function deviceInfo(key: string): Promise<unknown> {
  return LocalDb.scalar('SELECT value FROM device_info WHERE key = ?', [key]);
}

async function syncServerPresent(): Promise<boolean> {
  const res = await fetch(`${testServer().apiBaseUrl}/sync/register`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${cashier.access_token}`, 'Content-Type': 'application/json' },
    body: '{}',
  });
  return res.status !== 404;
}

/** A device that finished its first download for the demo organisation earlier. */
async function seededDevice(orgId: string): Promise<void> {
  await LocalDb.init();
  await LocalDb.batch([
    ["INSERT OR REPLACE INTO device_info (key, value) VALUES ('seeding_complete', 'true')", []],
    ["INSERT OR REPLACE INTO device_info (key, value) VALUES ('device_id', 'perangkat-uji')", []],
    ['INSERT OR REPLACE INTO device_info (key, value) VALUES (?, ?)', ['last_seeded_org', orgId]],
  ]);
}

beforeAll(async () => {
  cashier = await signIn(testServer().apiBaseUrl, 'cashier');
  [pusat] = await outletIds(testServer().apiBaseUrl, cashier.access_token);
});

beforeEach(() => {
  localStorage.clear();
  commands = [];
  useAuthStore.setState({ token: null, user: null, orgId: null, outlets: [], outletId: null, hydrated: false });
  useSeedingStore.setState({ isSeeding: false, error: null, currentStep: 0, totalSteps: 0, currentTable: '' });
  useStockMapStore.setState({ map: {} });
  useTaxConfigStore.setState({ config: null });
  useScreenStore.setState({ screen: 'beranda' });
});

/** Lets a finished session's background work (seeding, retention, a sync already under way)
 *  run out, so it does not reach the next test's host. */
async function settle(): Promise<void> {
  const deadline = Date.now() + 10_000;
  let seen = -1;
  while (seen !== commands.length && Date.now() < deadline) {
    seen = commands.length;
    await new Promise((r) => setTimeout(r, 400));
  }
}

afterEach(async () => {
  cleanup();
  stopSyncLoop();
  stopConnectivityMonitor();
  await settle();
  setApiBaseUrl(testServer().apiBaseUrl);
}, 15_000);

afterAll(async () => {
  await Promise.all(stores.map((s) => s.stop()));
});

describe('the screen switch', () => {
  it('knows the 103 screens and sends any other id home', () => {
    expect(SCREEN_IDS).toHaveLength(103);
    expect(resolveScreen('wfmPesangon')).toBe('wfmPesangon');
    expect(resolveScreen('tidakAda')).toBe('beranda');
    expect(resolveScreen('constructor')).toBe('beranda');
  });
});

describe('start-up sequence', () => {
  it('on a seeded device without a network: local outlets, stock and tax, then the interface', async () => {
    await hostStore();
    await seededDevice(cashier.user.org_id);
    await LocalDb.batch([
      [
        "INSERT INTO outlets (id, org_id, name, code, is_active) VALUES (?, ?, 'Outlet Lokal', 'LOK', 1)",
        [pusat, cashier.user.org_id],
      ],
      [
        "INSERT INTO outlets (id, org_id, name, code, is_active) VALUES ('tutup', ?, 'Tutup', 'TTP', 0)",
        [cashier.user.org_id],
      ],
      ["INSERT INTO inventory_items (id, variant_id, outlet_id, quantity) VALUES ('i1', 'varian-1', ?, 7)", [pusat]],
      [
        'INSERT INTO config_cache (key, value_json) VALUES (?, ?)',
        [`tax_${pusat}`, '{"ppn_rate":0.11,"tax_type":"ppn"}'],
      ],
    ]);
    setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
    storeSession(cashier);
    commands = [];

    render(<AppShell />);
    expect(screen.getByText('Memuat...')).toBeTruthy();
    await screen.findByRole('navigation', { name: 'Menu utama' }, { timeout: 10_000 });

    expect(commands.filter((c) => c.startsWith('db_'))[0]).toBe('db_init');
    expect(useAuthStore.getState().outlets.map((o) => o.id)).toEqual([pusat]);
    expect(localStorage.getItem('quilby_outlet')).toBe(pusat);
    expect(useStockMapStore.getState().map).toEqual({ 'varian-1': 7 });
    expect(useTaxConfigStore.getState().config).toEqual({ ppn_rate: 0.11, tax_type: 'ppn' });
    expect(useSeedingStore.getState().error).toBeNull();
    expect(await deviceInfo('device_id')).toBe('perangkat-uji'); // kept while the server cannot be asked
    expect(screen.getByText(/Mode Offline/)).toBeTruthy();
    expect(screen.getByText('Outlet Lokal')).toBeTruthy();
  }, 20_000);

  it('wipes another organisation’s local data before the first download', async () => {
    await hostStore();
    await seededDevice('organisasi-lain');
    await LocalDb.batch([
      ["INSERT INTO categories (id, org_id, name) VALUES ('kat-lain', 'organisasi-lain', 'Lain')", []],
      [
        "INSERT INTO products (id, org_id, category_id, name) VALUES ('produk-lain', 'organisasi-lain', 'kat-lain', 'Produk Lain')",
        [],
      ],
    ]);
    storeSession(cashier);

    render(<AppShell />);
    await screen.findByRole('navigation', { name: 'Menu utama' }, { timeout: 20_000 });

    expect(await LocalDb.scalar("SELECT COUNT(*) AS n FROM products WHERE org_id = 'organisasi-lain'")).toBe(0);
    expect(localStorage.getItem('quilby_last_slug')).toBe(testServer().demo.orgSlug);
    if (await syncServerPresent()) {
      expect(useSeedingStore.getState().error).toBeNull();
      expect(await deviceInfo('seeding_complete')).toBe('true');
      expect(await deviceInfo('last_seeded_org')).toBe(cashier.user.org_id);
      expect(typeof (await deviceInfo('device_id'))).toBe('string');
    } else {
      // Without the server's sync side the download stops at the registration, over the interface.
      expect(useSeedingStore.getState().error).toMatch(/^Registrasi perangkat gagal: /);
      expect(screen.getByText('Gagal Menyiapkan Data')).toBeTruthy();
    }
  }, 30_000);

  it('shows the fixed text over the interface when the store cannot be opened', async () => {
    const dir = mkdtempSync(path.join(tmpdir(), 'quilby-no-store-'));
    const notAFolder = path.join(dir, 'berkas');
    writeFileSync(notAFolder, 'bukan folder');
    await hostStore(notAFolder);
    storeSession(cashier);

    render(<AppShell />);
    expect(await screen.findByText('Gagal Menyiapkan Data', undefined, { timeout: 10_000 })).toBeTruthy();
    expect(screen.getByText('Inisialisasi gagal — periksa console (F12)')).toBeTruthy();
    expect(screen.getByRole('button', { name: /Coba Lagi/ })).toBeTruthy();
    expect(screen.getByRole('navigation', { name: 'Menu utama' })).toBeTruthy();
    expect(commands.filter((c) => c.startsWith('db_'))).toEqual(['db_init']);
  }, 20_000);

  it('applies nothing of a sequence whose session ended, and a new token does not start another', async () => {
    const store = await hostStore();
    await seededDevice(cashier.user.org_id);
    await LocalDb.batch([
      [
        "INSERT INTO outlets (id, org_id, name, is_active) VALUES (?, ?, 'Outlet Lokal', 1)",
        [pusat, cashier.user.org_id],
      ],
      ["INSERT INTO inventory_items (id, variant_id, outlet_id, quantity) VALUES ('i1', 'varian-1', ?, 7)", [pusat]],
    ]);
    storeSession(cashier);
    commands = [];
    render(<AppShell />);
    await waitFor(() => expect(commands).toContain('db_init'));
    useAuthStore.getState().logout();
    expect(await screen.findByText('Masuk dengan PIN')).toBeTruthy();
    // Let the rest of the dropped sequence's answers arrive.
    await realDelay(1_500);
    expect(useAuthStore.getState().outlets).toEqual([]);
    expect(localStorage.getItem('quilby_outlet')).toBeNull();
    expect(localStorage.getItem('quilby_last_slug')).toBeNull();
    expect(useStockMapStore.getState().map).toEqual({});

    // A session that begins runs its own sequence; renewing its token runs none.
    const owner = await signIn(testServer().apiBaseUrl, 'owner');
    useAuthStore.getState().setAuth(owner.access_token, owner.refresh_token, owner.user);
    await screen.findByRole('navigation', { name: 'Menu utama' }, { timeout: 20_000 });
    const initsBefore = commands.filter((c) => c === 'db_init').length;
    useAuthStore.setState({ token: 'diperbarui' });
    await realDelay(300);
    expect(commands.filter((c) => c === 'db_init').length).toBe(initsBefore);
    expect(screen.queryByText('Memuat...')).toBeNull();
    expect(store.calls).toBeGreaterThan(0);
  }, 40_000);

  it('mounts the page afresh for another outlet and shows home for an unknown screen', async () => {
    await hostStore();
    await seededDevice(cashier.user.org_id);
    storeSession(cashier);
    render(<AppShell />);
    await screen.findByRole('navigation', { name: 'Menu utama' }, { timeout: 20_000 });
    useScreenStore.getState().setScreen('halamanAsing');
    // Home is the dashboard, which greets the user.
    expect(await screen.findByRole('heading', { name: /^Selamat (pagi|siang|sore|malam), / })).toBeTruthy();
    useScreenStore.getState().setScreen('journals');
    const before = await screen.findByRole('heading', { name: 'Jurnal Umum' });
    useAuthStore.getState().selectOutlet('outlet-lain');
    await waitFor(() => expect(screen.getByRole('heading', { name: 'Jurnal Umum' })).not.toBe(before));
  }, 30_000);
});
