// The stock opname's requests. A request without an outlet of its own carries the selected
// outlet (the client adds it), so "Semua outlet" lists the selected outlet's sessions.
import { api } from '../../cloud/api';
import { createdId, listOf } from '../catalogue_api';

export interface OpnameSession {
  id: string;
  code: string;
  outlet_id: string;
  outlet_name?: string | null;
  scope: string;
  status: string;
  notes?: string | null;
  total_items: number;
  counted_items: number;
  variance_count: number;
  total_variance_value: number;
  rejected_reason?: string | null;
  started_by_name?: string | null;
  created_at: string;
  posted_at?: string | null;
  posted_by_name?: string | null;
}

export interface OpnameItem {
  id: string;
  variant_id: string;
  product_name?: string | null;
  variant_name?: string | null;
  sku?: string | null;
  unit?: string | null;
  category_id?: string | null;
  category_name?: string | null;
  system_qty: number;
  counted_qty: number | null;
  variance_qty: number | null;
  unit_cost: number;
  variance_value: number | null;
  variance_reason?: string | null;
  notes?: string | null;
}

export interface OpnameDetailData {
  session: OpnameSession;
  items: OpnameItem[];
}

export interface ShrinkageReason {
  reason: string;
  total_qty: number;
  item_count: number;
  total_value: number;
}

export interface ShrinkageProduct {
  product_name: string;
  variant_name?: string | null;
  sku?: string | null;
  total_qty: number;
  session_count: number;
  total_value: number;
}

export interface Shrinkage {
  loss_value: number;
  gain_value: number;
  net_value: number;
  session_count: number;
  days: number;
  by_reason: ShrinkageReason[];
  top_products: ShrinkageProduct[];
}

export interface NewSession {
  outlet_id: string;
  scope: string;
  notes?: string;
  category_id?: string;
  variant_ids?: string[];
}

export interface CountPayload {
  variant_id: string;
  counted_qty: number | null;
  notes: string | null;
  variance_reason: string | null;
}

const path = (id: string, action = '') => `/inventory/opname/${encodeURIComponent(id)}${action}`;

export async function listSessions(status: string, outletId: string): Promise<OpnameSession[]> {
  const params: Record<string, unknown> = { limit: 50 };
  if (status) params.status = status;
  if (outletId) params.outlet_id = outletId;
  return listOf<OpnameSession>((await api.get('/inventory/opname', params)).data);
}

export async function createSession(body: NewSession): Promise<string> {
  return createdId((await api.post('/inventory/opname', body)).data);
}

export async function getSession(id: string): Promise<OpnameDetailData> {
  const d = (await api.get(path(id))).data as Partial<OpnameDetailData>;
  if (!d.session) throw new Error('no session in the answer');
  return { session: d.session, items: Array.isArray(d.items) ? d.items : [] };
}

export async function saveItems(id: string, items: CountPayload[]): Promise<void> {
  await api.put(path(id, '/items'), { items });
}

export interface PostAnswer {
  status?: string;
  code?: string;
  total_variance_value?: number;
}

/** "post" and "approve" answer the status, the code and the variance; the others only succeed. */
export async function sessionAction(
  id: string,
  action: 'post' | 'approve' | 'reject' | 'reverse' | 'cancel',
  reason?: string,
): Promise<PostAnswer> {
  const body = reason === undefined ? {} : { reason };
  return ((await api.post(path(id, `/${action}`), body)).data ?? {}) as PostAnswer;
}

export async function getShrinkage(days: number, outletId: string): Promise<Shrinkage> {
  const params: Record<string, unknown> = { days };
  if (outletId) params.outlet_id = outletId;
  return (await api.get('/inventory/opname/shrinkage', params)).data as Shrinkage;
}
