// The kitchen display's requests to the cloud service; the client adds the selected outlet.
import { api } from '../../cloud/api';

export interface KitchenItem {
  id: string;
  status: string;
  quantity: number;
  product_name: string;
  variant_name?: string | null;
  notes?: string | null;
  elapsed_sec?: number | null;
}

export interface KitchenOrder {
  id: string;
  transaction_id?: string;
  status: string;
  order_number?: string | null;
  table_number?: string | null;
  source?: string | null;
  notes?: string | null;
  elapsed_sec?: number | null;
  items_total?: number | null;
  items_ready?: number | null;
  items?: KitchenItem[] | null;
}

export interface KitchenSummary {
  pending: number;
  preparing: number;
  ready: number;
  served: number;
  avg_prep_sec: number;
}

export const TABS = [
  { id: 'active', label: 'Aktif', status: 'pending,preparing' },
  { id: 'ready', label: 'Siap', status: 'ready' },
  { id: 'served', label: 'Selesai', status: 'served' },
  { id: 'all', label: 'Semua', status: '' },
] as const;

export type TabId = (typeof TABS)[number]['id'];

export const ORDERS_LIMIT = 50;

export async function listKitchenOrders(status: string): Promise<KitchenOrder[]> {
  const body = (await api.get('/kds/orders', { status, limit: ORDERS_LIMIT })).data as { data?: unknown } | null;
  return Array.isArray(body?.data) ? (body.data as KitchenOrder[]) : [];
}

export async function kitchenSummary(): Promise<KitchenSummary> {
  const d = ((await api.get('/kds/summary')).data ?? {}) as Partial<Record<keyof KitchenSummary, unknown>>;
  const n = (v: unknown) => (Number.isFinite(Number(v)) ? Number(v) : 0);
  return {
    pending: n(d.pending),
    preparing: n(d.preparing),
    ready: n(d.ready),
    served: n(d.served),
    avg_prep_sec: n(d.avg_prep_sec),
  };
}

export const setItemStatus = (id: string, status: string) =>
  api.put(`/kds/items/${encodeURIComponent(id)}/status`, { status });
export const setOrderStatus = (id: string, status: string) =>
  api.put(`/kds/orders/${encodeURIComponent(id)}/status`, { status });

/** 75 s shows as "1:15"; below zero counts as zero. */
export function formatElapsed(seconds: number | null | undefined): string {
  const s = Math.max(0, Math.floor(Number(seconds) || 0));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

/** A pending order waiting more than ten minutes. */
export function isLate(order: KitchenOrder): boolean {
  return order.status === 'pending' && Number(order.elapsed_sec ?? 0) > 600;
}

/** Whole percent of the items ready; null without items. */
export function readyPercent(order: KitchenOrder): number | null {
  const total = Number(order.items_total ?? 0);
  if (!(total > 0)) return null;
  return Math.round((Number(order.items_ready ?? 0) / total) * 100);
}

/** The next step of an item a cook taps; null once ready. */
export function nextItemStatus(status: string): string | null {
  if (status === 'pending') return 'preparing';
  if (status === 'preparing') return 'ready';
  return null;
}
