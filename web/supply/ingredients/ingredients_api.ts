// The raw-materials page's requests, and the reads of materials and supplier names that the
// purchase-order page and the recipes share. The client adds the selected outlet.
import { api } from '../../cloud/api';

export interface Ingredient {
  id: string;
  name: string;
  sku?: string | null;
  unit?: string | null;
  category_id?: string | null;
  category_name?: string | null;
  supplier_id?: string | null;
  supplier_name?: string | null;
  cost_per_unit: number;
  current_stock: number;
  min_stock: number;
  location?: string | null;
  expiry_days?: number | null;
  notes?: string | null;
  is_active?: boolean;
  is_low_stock?: boolean;
  stock_value?: number;
}

export interface IngredientMovement {
  id: string;
  created_at: string;
  ingredient_name?: string | null;
  ingredient_unit?: string | null;
  unit?: string | null;
  movement_type: string;
  quantity: number;
  batch_number?: string | null;
  reference?: string | null;
  notes?: string | null;
  created_by_name?: string | null;
}

export interface IngredientCategory {
  id: string;
  name: string;
  color?: string | null;
  ingredient_count?: number;
}

export interface NamedRecord {
  id: string;
  name: string;
}

export interface Page<T> {
  data: T[];
  total: number;
}

/** A list body, or the `data` of a page; anything else reads as empty. */
export function rowsOf<T>(body: unknown): T[] {
  if (Array.isArray(body)) return body as T[];
  const data = (body as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as T[]) : [];
}

export function pageOf<T>(body: unknown): Page<T> {
  const rows = rowsOf<T>(body);
  const total = Number((body as { total?: unknown } | null)?.total ?? rows.length);
  return { data: rows, total: Number.isFinite(total) ? total : rows.length };
}

/** The first hundred materials, for the purchase lines and the recipes. */
export async function firstMaterials(): Promise<Ingredient[]> {
  return rowsOf<Ingredient>((await api.get('/ingredients', { per_page: 100 })).data);
}

export async function supplierNames(): Promise<NamedRecord[]> {
  return rowsOf<NamedRecord>((await api.get('/suppliers/names')).data);
}

export interface IngredientQuery {
  page: number;
  search: string;
  lowStock: boolean;
  categoryId: string;
}

export async function listIngredients(q: IngredientQuery): Promise<Page<Ingredient>> {
  const params: Record<string, string | number | boolean> = { page: q.page, per_page: 20, search: q.search };
  if (q.lowStock) params.low_stock = true;
  if (q.categoryId) params.category_id = q.categoryId;
  return pageOf<Ingredient>((await api.get('/ingredients', { params })).data);
}

export async function listMovements(page: number): Promise<Page<IngredientMovement>> {
  return pageOf<IngredientMovement>((await api.get('/ingredient-movements', { params: { page, per_page: 20 } })).data);
}

export async function listCategories(): Promise<IngredientCategory[]> {
  return rowsOf<IngredientCategory>((await api.get('/ingredient-categories')).data);
}

const path = (id: string, action = '') => `/ingredients/${encodeURIComponent(id)}${action}`;

export const saveIngredient = (id: string | null, body: Record<string, unknown>) =>
  id ? api.put(path(id), body) : api.post('/ingredients', body);
export const deleteIngredient = (id: string) => api.delete(path(id));
export const adjustStock = (id: string, body: Record<string, unknown>) => api.post(path(id, '/adjust'), body);

const categoryPath = (id: string) => `/ingredient-categories/${encodeURIComponent(id)}`;
export const saveCategory = (id: string | null, body: { name: string; color: string }) =>
  id ? api.put(categoryPath(id), body) : api.post('/ingredient-categories', body);
export const deleteCategory = (id: string) => api.delete(categoryPath(id));
