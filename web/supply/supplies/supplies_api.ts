// The supplies page's requests; the client adds the selected outlet (none in the all-outlets view).
import { api } from '../../cloud/api';
import { rowsOf } from '../../shared/excel';
import type { SupplyItem } from './supply_rules';

export const SUPPLIES_PER_PAGE = 20;

export interface SupplierName {
  id: string;
  name: string;
}

export async function listSupplies(page: number, search: string, category: string) {
  const params: Record<string, string | number> = { page, per_page: SUPPLIES_PER_PAGE, search };
  if (category) params.category = category;
  const body = (await api.get<{ total?: number }>('/supplies', params)).data;
  return { rows: rowsOf(body) as unknown as SupplyItem[], total: Number(body?.total ?? 0) };
}

/** The outlet's suppliers for the form's choice; a failure reads as none. */
export async function supplierNames(): Promise<SupplierName[]> {
  try {
    return rowsOf((await api.get('/suppliers/names')).data) as unknown as SupplierName[];
  } catch {
    return [];
  }
}

const path = (id: string, action = '') => `/supplies/${encodeURIComponent(id)}${action}`;

export const saveSupply = (id: string | null, body: Record<string, unknown>) =>
  id ? api.put(path(id), body) : api.post('/supplies', body);
export const deleteSupply = (id: string) => api.del(path(id));
export const adjustSupply = (id: string, quantity: number) => api.post(path(id, '/adjust'), { quantity });
