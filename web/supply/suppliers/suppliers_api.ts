// The supplier page's requests; the client adds the selected outlet (none in the all-outlets view).
import { api } from '../../cloud/api';
import { rowsOf } from '../../shared/excel';
import type { CopyEntity, Supplier } from './supplier_rules';

export const SUPPLIERS_PER_PAGE = 20;

export async function listSuppliers(page: number, search: string) {
  const body = (await api.get<{ total?: number }>('/suppliers', { page, per_page: SUPPLIERS_PER_PAGE, search })).data;
  return { rows: rowsOf(body) as unknown as Supplier[], total: Number(body?.total ?? 0) };
}

const path = (id: string) => `/suppliers/${encodeURIComponent(id)}`;

export const saveSupplier = (id: string | null, body: Record<string, unknown>) =>
  id ? api.put(path(id), body) : api.post('/suppliers', body);
export const deleteSupplier = (id: string) => api.del(path(id));

export async function copyMasterData(sourceOutletId: string, targetOutletId: string, entities: CopyEntity[]) {
  const res = await api.post<{ copied?: Record<string, unknown> }>('/master-data/copy', {
    source_outlet_id: sourceOutletId,
    target_outlet_id: targetOutletId,
    entities,
  });
  return res.data?.copied;
}
