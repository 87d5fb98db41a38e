// The cashier's catalogue comes from the local store, so selling works offline; the cloud
// service is the fallback when the local reads fail.
import { api } from '../../cloud/api';
import { LocalReads } from '../../local-data/local_reads';
import { useStockMapStore } from '../../shared/stock_map_store';

export interface PosVariant {
  id: string;
  variant_name?: string | null;
  price?: number | null;
  outlet_price?: number | null;
  sku?: string | null;
  outlet_available?: boolean | null;
  [key: string]: unknown;
}

export interface PosProduct {
  id: string;
  name: string;
  category_id?: string | null;
  image_url?: string | null;
  barcode?: string | null;
  variants: PosVariant[];
  [key: string]: unknown;
}

export interface PosCategory {
  id: string;
  name: string;
  color?: string | null;
  sort_order?: number | null;
  is_active?: boolean | number | null;
}

export interface PosCustomer {
  id: string;
  name?: string | null;
  phone?: string | null;
  [key: string]: unknown;
}

export interface Catalogue {
  products: PosProduct[];
  categories: PosCategory[];
  customers: PosCustomer[];
}

function dataOf(body: unknown): Record<string, unknown>[] {
  const list = Array.isArray(body) ? body : body && typeof body === 'object' ? (body as { data?: unknown }).data : null;
  return Array.isArray(list) ? (list as Record<string, unknown>[]) : [];
}

const asNumber = (v: unknown): number | null =>
  v === null || v === undefined || v === '' ? null : Number.isFinite(Number(v)) ? Number(v) : null;

function product(row: Record<string, unknown>): PosProduct {
  const variants = Array.isArray(row.variants) ? (row.variants as Record<string, unknown>[]) : [];
  return {
    ...row,
    id: String(row.id),
    name: String(row.name ?? ''),
    variants: variants.map((v) => ({
      ...v,
      id: String(v.id),
      price: asNumber(v.price),
      outlet_price: asNumber(v.outlet_price),
    })),
  };
}

async function fromLocal(outletId: string | null): Promise<Catalogue> {
  const [products, categories, customers] = await Promise.all([
    LocalReads.getProducts(outletId),
    LocalReads.getCategories(),
    LocalReads.getCustomers(),
  ]);
  return {
    products: products.map((p) => product(p as Record<string, unknown>)),
    categories: categories as unknown as PosCategory[],
    customers: customers as unknown as PosCustomer[],
  };
}

async function fromCloud(outletId: string | null): Promise<Catalogue> {
  const [p, c, u] = await Promise.all([
    api.get('/products', { per_page: 100, is_active: true, ...(outletId ? { for_outlet: outletId } : {}) }),
    api.get('/categories'),
    api.get('/customers', { per_page: 100 }),
  ]);
  let products = dataOf(p.data).map(product);
  if (outletId)
    products = products.filter((x) => x.variants.length === 0 || x.variants.some((v) => v.outlet_available !== false));
  return {
    products,
    categories: dataOf(c.data) as unknown as PosCategory[],
    customers: dataOf(u.data) as unknown as PosCustomer[],
  };
}

/** The outlet's stock: the local map at once, then the service's first page replaces it. */
export async function loadStock(outletId: string): Promise<void> {
  try {
    useStockMapStore.getState().setMap(await LocalReads.getInventoryMap(outletId));
  } catch {
    // The cloud page below may still fill it.
  }
  void api
    .get('/inventory', { per_page: 100, outlet_id: outletId, page: 1 })
    .then((res) => {
      const map: Record<string, number> = {};
      for (const row of dataOf(res.data)) map[String(row.variant_id)] = Number(row.quantity);
      useStockMapStore.getState().setMap(map);
    })
    .catch(() => undefined);
}

/** Null when neither source answered. */
export async function loadCatalogue(outletId: string | null): Promise<Catalogue | null> {
  let catalogue: Catalogue | null = null;
  try {
    catalogue = await fromLocal(outletId);
  } catch {
    try {
      catalogue = await fromCloud(outletId);
    } catch {
      return null;
    }
  }
  if (outletId) await loadStock(outletId);
  return catalogue;
}

export function variantPrice(v: PosVariant | undefined): number {
  if (!v) return 0;
  return v.outlet_price ?? v.price ?? 0;
}

/** What a search looks through: the name, every variant's SKU and the barcode, in lower case. */
export type SearchIndex = ReadonlyMap<PosProduct, string>;

export function searchIndex(products: readonly PosProduct[]): SearchIndex {
  // Joined by a line break, which a typed search never holds, so no match spans two fields.
  return new Map(
    products.map((p) => [
      p,
      [p.name, ...p.variants.map((v) => v.sku ?? ''), p.barcode ?? ''].map((t) => String(t).toLowerCase()).join('\n'),
    ]),
  );
}

export function filterProducts(
  products: readonly PosProduct[],
  categoryId: string | null,
  search: string,
  index: SearchIndex = searchIndex(products),
): PosProduct[] {
  const q = search.trim().toLowerCase();
  return products.filter((p) => {
    if (categoryId && p.category_id !== categoryId) return false;
    return !q || (index.get(p) ?? '').includes(q);
  });
}
