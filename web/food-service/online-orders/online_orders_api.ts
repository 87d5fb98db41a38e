// The online-orders page's requests to the cloud service; the client adds the selected outlet.
import { api } from '../../cloud/api';
import type { PickerProduct } from './online_rules';

export interface OnlineOrderItem {
  id: string;
  quantity: number;
  product_name: string;
  variant_name?: string | null;
  notes?: string | null;
  total: number;
}

export interface OnlineOrder {
  id: string;
  order_number: string;
  platform: string;
  order_type: string;
  status: string;
  customer_name?: string | null;
  customer_phone?: string | null;
  customer_address?: string | null;
  customer_notes?: string | null;
  driver_name?: string | null;
  driver_phone?: string | null;
  driver_vehicle?: string | null;
  items?: OnlineOrderItem[];
  item_count?: number;
  subtotal: number;
  delivery_fee?: number;
  platform_fee?: number;
  discount_amount?: number;
  commission_rate?: number;
  commission_amount?: number;
  net_revenue?: number;
  total: number;
  created_at: string;
  accepted_at?: string | null;
  accepted_by_name?: string | null;
  preparing_at?: string | null;
  ready_at?: string | null;
  picked_up_at?: string | null;
  completed_at?: string | null;
  rejected_at?: string | null;
  reject_reason?: string | null;
  cancelled_at?: string | null;
  cancel_reason?: string | null;
  estimated_pickup_at?: string | null;
}

export const SUMMARY_KEYS = [
  'new',
  'accepted',
  'preparing',
  'ready',
  'picked_up',
  'completed',
  'rejected',
  'cancelled',
] as const;
export type OnlineSummary = Record<'total' | (typeof SUMMARY_KEYS)[number], number>;

export function zeroSummary(): OnlineSummary {
  return Object.fromEntries(['total', ...SUMMARY_KEYS].map((k) => [k, 0])) as OnlineSummary;
}

export interface OrderFilters {
  status: string;
  platform: string;
  search: string;
}

function listOf<T>(body: unknown): T[] {
  if (Array.isArray(body)) return body as T[];
  const data = (body as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as T[]) : [];
}

const path = (id: string, action = '') => `/online-orders/${encodeURIComponent(id)}${action}`;

export async function listOnlineOrders(outletId: string, f: OrderFilters): Promise<OnlineOrder[]> {
  const res = await api.get('/online-orders', {
    outlet_id: outletId,
    status: f.status,
    platform: f.platform,
    search: f.search,
    limit: 100,
  });
  return listOf<OnlineOrder>(res.data);
}

export async function onlineSummary(outletId: string): Promise<OnlineSummary> {
  const d = ((await api.get('/online-orders/summary', { outlet_id: outletId })).data ?? {}) as Partial<OnlineSummary>;
  const out = zeroSummary();
  for (const k of Object.keys(out) as (keyof OnlineSummary)[]) out[k] = Number(d[k] ?? 0);
  return out;
}

export async function onlineOrder(id: string): Promise<OnlineOrder> {
  return (await api.get(path(id))).data as OnlineOrder;
}

export const acceptOrder = (id: string) => api.post(path(id, '/accept'));
export const rejectOrder = (id: string, reason: string) => api.post(path(id, '/reject'), { reason });
export const cancelOrder = (id: string) => api.post(path(id, '/cancel'), { reason: 'Dibatalkan kasir' });
export const setOrderStatus = (id: string, status: string) => api.put(path(id, '/status'), { status });
export const createManualOrder = (body: Record<string, unknown>) => api.post('/online-orders', body);

/** The picker's products; a failure reads as none. */
export async function pickerProducts(): Promise<PickerProduct[]> {
  try {
    return listOf<PickerProduct>((await api.get('/products', { page: 1, per_page: 100 })).data);
  } catch {
    return [];
  }
}
