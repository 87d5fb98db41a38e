// The catalogue's requests to the cloud service. Products, categories and uploads are
// organisation-wide; the client adds the selected outlet to the stock requests itself.
import { api } from '../cloud/api';
import type { Outlet } from '../cloud/entities';

export interface ProductVariant {
  id: string;
  price?: number | null;
  cost?: number | null;
  online_price?: number | null;
  sku?: string | null;
}

export interface Product {
  id: string;
  name: string;
  description?: string | null;
  category_id?: string | null;
  category_name?: string | null;
  barcode?: string | null;
  image_url?: string | null;
  is_active?: boolean | number | null;
  variants?: ProductVariant[] | null;
}

export interface Category {
  id: string;
  name: string;
  color?: string | null;
  sort_order?: number | null;
}

export interface Page<T> {
  data: T[];
  total: number;
  page: number;
  total_pages: number;
}

export const PRODUCTS_PER_PAGE = 20;
export const INVENTORY_PER_PAGE = 25;

function pageOf<T>(body: unknown, page: number): Page<T> {
  const d = (body ?? {}) as Partial<Page<T>>;
  return {
    data: Array.isArray(d.data) ? d.data : [],
    total: Number(d.total ?? 0),
    page: Number(d.page ?? page),
    total_pages: Number(d.total_pages ?? 1),
  };
}

/** A list answer: its `data`, else the body itself. */
export function listOf<T>(body: unknown): T[] {
  if (Array.isArray(body)) return body as T[];
  const data = (body as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as T[]) : [];
}

function withSearch(params: Record<string, unknown>, search: string): Record<string, unknown> {
  return search ? { ...params, search } : params;
}

export async function listProducts(page: number, search: string): Promise<Page<Product>> {
  const res = await api.get('/products', withSearch({ page, per_page: PRODUCTS_PER_PAGE }, search));
  return pageOf<Product>(res.data, page);
}

// All of them: the list's largest page, as the pages offer every category at once.
export async function listCategories(): Promise<Category[]> {
  return listOf<Category>((await api.get('/categories', { per_page: 500 })).data);
}

export type ProductBody = Record<string, string | number | null>;

export async function createProduct(body: ProductBody): Promise<void> {
  await api.post('/products', { ...body, product_type: 'simple' });
}

export async function updateProduct(id: string, body: ProductBody | { is_active: true }): Promise<void> {
  await api.put(`/products/${encodeURIComponent(id)}`, body);
}

/** Deactivates, or with `permanent` deletes: the same request but for its query. */
export async function deleteProduct(id: string, permanent: boolean): Promise<void> {
  const path = `/products/${encodeURIComponent(id)}`;
  await api.del(permanent ? `${path}?permanent=true` : path);
}

export async function uploadImage(file: File): Promise<string> {
  const form = new FormData();
  form.append('image', file);
  const d = (await api.postForm('/uploads/image', form)).data as { url?: unknown; image_url?: unknown } | null;
  const url = d?.url ?? d?.image_url;
  if (typeof url !== 'string' || !url) throw new Error('no address in the upload answer');
  return url;
}

export interface InventoryItem {
  id: string;
  variant_id: string;
  outlet_id: string;
  product_name?: string | null;
  variant_name?: string | null;
  sku?: string | null;
  quantity: number;
  min_stock?: number | null;
  unit?: string | null;
}

export interface InventoryMovement {
  id: string;
  created_at: string;
  movement_type: string;
  notes?: string | null;
  quantity: number;
}

export async function listInventory(page: number, search: string): Promise<Page<InventoryItem>> {
  const res = await api.get('/inventory', withSearch({ page, per_page: INVENTORY_PER_PAGE }, search));
  return pageOf<InventoryItem>(res.data, page);
}

export async function listLowStock(): Promise<InventoryItem[]> {
  return listOf<InventoryItem>((await api.get('/inventory/low-stock')).data);
}

export interface Adjustment {
  variant_id: string;
  outlet_id: string;
  quantity: number;
  movement_type: string;
  notes?: string;
}

export async function adjustStock(adjustment: Adjustment): Promise<void> {
  await api.post('/inventory/adjust', adjustment);
}

export async function setMinimumStock(itemId: string, minStock: number): Promise<void> {
  await api.put(`/inventory/${encodeURIComponent(itemId)}/reorder-config`, { min_stock: minStock });
}

export async function listMovements(itemId: string): Promise<InventoryMovement[]> {
  return listOf<InventoryMovement>((await api.get(`/inventory/${encodeURIComponent(itemId)}/movements`)).data);
}

export interface CategoryBody {
  name: string;
  color: string;
  sort_order: number;
}

export async function saveCategory(id: string | null, body: CategoryBody): Promise<void> {
  if (id) await api.put(`/categories/${encodeURIComponent(id)}`, body);
  else await api.post('/categories', body);
}

export async function deleteCategory(id: string): Promise<void> {
  await api.del(`/categories/${encodeURIComponent(id)}`);
}

/** The `id` of a created record's answer. */
export function createdId(answer: unknown): string {
  const id = (answer as { id?: unknown } | null)?.id;
  if (typeof id !== 'string') throw new Error('no id in the answer');
  return id;
}

// The organisation's outlets, for the stock documents' outlet choices.
export async function listOutlets(): Promise<Outlet[]> {
  return listOf<Outlet>((await api.get('/outlets')).data);
}

export interface StockRow {
  id: string;
  variant_id: string;
  product_name?: string | null;
  variant_name?: string | null;
  sku?: string | null;
  quantity?: number;
  unit?: string | null;
}

/** An outlet's stock rows that match the search, for the stock documents' product pickers. */
export async function searchStock(outletId: string, search: string, perPage: number): Promise<StockRow[]> {
  const params: Record<string, unknown> = { outlet_id: outletId, per_page: perPage };
  if (search) params.search = search;
  return listOf<StockRow>((await api.get('/inventory', params)).data);
}
