// Loading the stock map and tax settings of a newly selected outlet. The cloud answers only its
// first page of stock, so that page is merged over the outlet's local map: a variant missing
// from the map would count as unlimited stock at the cashier.
import { api } from '../cloud/api';
import { onOutletSwitched, useAuthStore } from '../cloud/auth_store';
import type { TaxConfig } from '../cloud/entities';
import { LocalReads, onStockPulled } from '../local-data';
import { type StockMap, useStockMapStore } from './stock_map_store';
import { useTaxConfigStore } from './tax_config_store';

export type LocalStockReader = (outletId: string) => Promise<StockMap>;

const STOCK_PAGE_SIZE = 100;
let localStockReader: LocalStockReader | null = null;
let latestLoad = 0;

/** The local store's stock of an outlet; registered by the local-data layer inside the host.
 *  Without one the outlet's local stock is empty. */
export function setLocalStockReader(reader: LocalStockReader | null): void {
  localStockReader = reader;
}

interface InventoryRow {
  variant_id?: unknown;
  quantity?: unknown;
}

/** Rows of a list answer: `data.data`, else the body. */
function listRows(body: unknown): unknown[] {
  if (body !== null && typeof body === 'object' && Array.isArray((body as { data?: unknown }).data)) {
    return (body as { data: unknown[] }).data;
  }
  return Array.isArray(body) ? body : [];
}

export function stockMapFromRows(rows: unknown[]): StockMap {
  const map: StockMap = {};
  for (const row of rows) {
    const { variant_id, quantity } = (row ?? {}) as InventoryRow;
    if (typeof variant_id !== 'string' || variant_id === '') continue;
    const qty = Number(quantity);
    map[variant_id] = Number.isFinite(qty) ? qty : 0;
  }
  return map;
}

/** Fetches the cloud's first page of stock and merges it over the current map. */
export async function mergeCloudStock(outletId: string, isCurrent: () => boolean = () => true): Promise<void> {
  const res = await api.get('/inventory', { per_page: STOCK_PAGE_SIZE, outlet_id: outletId, page: 1 });
  if (!isCurrent()) return;
  const cloud = stockMapFromRows(listRows(res.data));
  useStockMapStore.getState().setMap({ ...useStockMapStore.getState().map, ...cloud });
}

/** Runs in the background; a load overtaken by another switch is dropped. */
export async function loadOutletStockAndTax(outletId: string): Promise<void> {
  const load = ++latestLoad;
  const isCurrent = () => load === latestLoad;

  let local: StockMap = {};
  if (localStockReader) {
    try {
      local = await localStockReader(outletId);
    } catch {
      local = {};
    }
  }
  if (!isCurrent()) return;
  useStockMapStore.getState().setMap(local);

  try {
    await mergeCloudStock(outletId, isCurrent);
  } catch {
    // Offline or refused: the outlet's local stock stands.
  }
  if (!isCurrent()) return;

  try {
    const res = await api.get<TaxConfig>('/settings/tax', { outlet_id: outletId });
    if (!isCurrent()) return;
    if (res.data !== null && typeof res.data === 'object') useTaxConfigStore.getState().setConfig(res.data);
  } catch {
    // The previous configuration stays.
  }
}

onOutletSwitched((outletId) => void loadOutletStockAndTax(outletId));

// A pull that changed stock rows: the selected outlet's map is read again from the local store.
onStockPulled(async () => {
  const outletId = useAuthStore.getState().outletId;
  if (outletId) useStockMapStore.getState().setMap(await LocalReads.getInventoryMap(outletId));
});
