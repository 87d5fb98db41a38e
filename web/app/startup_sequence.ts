// What runs behind the splash each time a session begins: the local store, the clock, the
// outlets, the organisation guard, the first download or the device check, the outlet's stock
// and tax, and then the background loops. Each step awaits the one before.
import { api } from '../cloud/api';
import { startConnectivityMonitor, stopConnectivityMonitor } from '../cloud/connectivity';
import { LAST_SLUG_KEY, ORG_ID_KEY, OUTLET_KEY, readKey, writeKey } from '../cloud/session_keys';
import {
  getLastSeededOrg,
  initDeviceClock,
  LocalReads,
  needsSeeding,
  registerDevice,
  runSeeding,
  setLastSeededOrg,
  startSyncLoop,
  stopSyncLoop,
  wipeForOrgChange,
} from '../local-data';
import { LocalDb } from '../local-data/local_db';
import { runDailyRetention } from '../local-data/retention';
import { useAuthStore } from '../cloud/auth_store';
import type { Outlet, TaxConfig } from '../cloud/entities';
import { mergeCloudStock, setLocalStockReader } from '../shared/outlet_stock';
import { useStockMapStore } from '../shared/stock_map_store';
import { useTaxConfigStore } from '../shared/tax_config_store';
import { restoreDraftCart, startDraftAutosave, stopDraftAutosave } from '../pos';

export { LAST_SLUG_KEY };
export const STARTUP_FAILED_TEXT = 'Inisialisasi gagal — periksa console (F12)';

/** Thrown inside the sequence when its session has ended: nothing more is applied. */
class SessionEnded extends Error {}

/** The text the overlay shows: the error's own message, else the fixed text (host commands
 *  reject with a bare string, which has none). */
export function startupErrorText(error: unknown): string {
  if (error !== null && typeof error === 'object') {
    const message = (error as { message?: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return STARTUP_FAILED_TEXT;
}

function outletsOf(body: unknown): Outlet[] {
  const data = body !== null && typeof body === 'object' ? (body as { data?: unknown }).data : undefined;
  const list = Array.isArray(data) ? data : Array.isArray(body) ? body : [];
  return list.filter((o): o is Outlet => o !== null && typeof o === 'object' && typeof (o as Outlet).id === 'string');
}

async function loadOutlets(live: () => void): Promise<void> {
  try {
    const res = await api.get<unknown>('/outlets');
    live();
    useAuthStore.getState().setOutlets(outletsOf(res.data));
    const slug = (res.data as { org_slug?: unknown } | null)?.org_slug;
    if (typeof slug === 'string' && slug !== '') writeKey(LAST_SLUG_KEY, slug);
  } catch (error) {
    if (error instanceof SessionEnded) throw error;
    // Offline: the outlets the last download left in the local store.
    const rows = await LocalDb.query('SELECT * FROM outlets WHERE is_active = 1 ORDER BY name');
    live();
    const local = rows.filter((r) => typeof r.id === 'string') as unknown as Outlet[];
    if (local.length > 0) useAuthStore.getState().setOutlets(local);
  }
}

function chooseOutlet(): string | null {
  const stored = readKey(OUTLET_KEY);
  if (stored) return stored;
  const first = useAuthStore.getState().outlets[0]?.id ?? null;
  if (first) useAuthStore.getState().selectOutlet(first);
  return first;
}

/** Wipes the local business data when it belongs to another organisation than the session's. */
async function guardOrganisation(): Promise<void> {
  const orgId = readKey(ORG_ID_KEY);
  if (!orgId) return;
  const localOrg = await getLastSeededOrg();
  if (localOrg) {
    if (localOrg !== orgId) await wipeForOrgChange();
    return;
  }
  if (await needsSeeding()) return;
  // Seeded before the owner of the data was recorded: the products tell.
  let productOrg: unknown;
  try {
    productOrg = await LocalDb.scalar('SELECT org_id FROM products LIMIT 1');
  } catch {
    return; // undecided: change nothing
  }
  if (typeof productOrg === 'string' && productOrg !== '' && productOrg !== orgId) {
    await wipeForOrgChange();
    return;
  }
  await setLastSeededOrg(orgId).catch(() => undefined);
}

async function loadStockAndTax(outletId: string, live: () => void, isCurrent: () => boolean): Promise<void> {
  try {
    const local = await LocalReads.getInventoryMap(outletId);
    live();
    useStockMapStore.getState().setMap(local);
  } catch (error) {
    if (error instanceof SessionEnded) throw error;
  }
  // The cloud's first page may arrive after the sequence has ended; it still counts then.
  const sameOutlet = () => isCurrent() && readKey(OUTLET_KEY) === outletId;
  void mergeCloudStock(outletId, sameOutlet).catch(() => undefined);
  try {
    const tax = await LocalReads.getTaxConfig(outletId);
    live();
    if (tax !== null && typeof tax === 'object' && !Array.isArray(tax)) {
      useTaxConfigStore.getState().setConfig(tax as TaxConfig);
    }
  } catch (error) {
    if (error instanceof SessionEnded) throw error;
  }
}

/**
 * Runs the whole sequence. `isCurrent` turns false when the session that started it has ended;
 * from then on nothing is applied and nothing is started. Resolves false in that case.
 */
export async function runStartupSequence(isCurrent: () => boolean): Promise<boolean> {
  const live = () => {
    if (!isCurrent()) throw new SessionEnded();
  };
  try {
    await LocalDb.init();
    live();
    setLocalStockReader((outletId) => LocalReads.getInventoryMap(outletId));

    await initDeviceClock();
    live();

    await loadOutlets(live);
    const outletId = chooseOutlet();

    await guardOrganisation();
    live();

    if (await needsSeeding()) {
      live();
      await runSeeding();
    } else {
      live();
      await registerDevice().catch(() => undefined);
    }
    live();

    if (outletId) await loadStockAndTax(outletId, live, isCurrent);
    live();

    void runDailyRetention().catch(() => undefined);
    startConnectivityMonitor();
    startDraftAutosave();
    startSyncLoop();
    await restoreDraftCart();
    live();
    return true;
  } catch (error) {
    if (error instanceof SessionEnded) return false;
    throw error;
  }
}

/** What signing out ends; the database stays open. */
export function stopSessionLoops(): void {
  stopSyncLoop();
  stopConnectivityMonitor();
  stopDraftAutosave();
}
