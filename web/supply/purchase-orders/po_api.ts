// The purchase-order page's requests; the client adds the selected outlet.
import { api } from '../../cloud/api';
import { pageOf, type Page } from '../ingredients/ingredients_api';
import type { PurchaseOrder, StoreIdentity } from './po_types';

const path = (id: string, action = '') => `/purchase-orders/${encodeURIComponent(id)}${action}`;

export async function listOrders(page: number, search: string, status: string): Promise<Page<PurchaseOrder>> {
  const params: Record<string, string | number> = { page, per_page: 20, search };
  if (status) params.status = status;
  return pageOf<PurchaseOrder>((await api.get('/purchase-orders', { params })).data);
}

export async function getOrder(id: string): Promise<PurchaseOrder> {
  return (await api.get<PurchaseOrder>(path(id))).data;
}

export async function supplierPhone(id: string): Promise<string> {
  const s = (await api.get<{ phone?: string | null }>(`/suppliers/${encodeURIComponent(id)}`)).data;
  return s?.phone ?? '';
}

/** The receipt template's identity; a failure leaves it empty. */
export async function storeIdentity(): Promise<StoreIdentity> {
  try {
    const d = ((await api.get('/settings/receipt-template')).data ?? {}) as Record<string, unknown>;
    const t = (d.data && typeof d.data === 'object' ? d.data : d) as Record<string, unknown>;
    const text = (k: string) => (typeof t[k] === 'string' ? (t[k] as string) : '');
    return { store_name: text('store_name'), store_address: text('store_address'), store_phone: text('store_phone') };
  } catch {
    return {};
  }
}

export interface NewOrder {
  supplier_id: string;
  order_date: string;
  expected_date: string;
  notes: string;
}

export async function createOrder(body: NewOrder): Promise<PurchaseOrder> {
  return (await api.post<PurchaseOrder>('/purchase-orders', body)).data;
}

export interface NewLine {
  ingredient_id: string;
  quantity: number;
  unit: string;
  unit_cost: number;
}

export const addLine = (id: string, line: NewLine) => api.post(path(id, '/items'), line);
export const removeLine = (id: string, itemId: string) =>
  api.post(path(id, `/items/${encodeURIComponent(itemId)}/remove`));
/** The PIN alone: the check leaves the grant that the approval uses. */
export const verifyOwnerPin = (pin: string) => api.post('/verify-owner-pin', { pin });
export const approveOrder = (id: string) => api.post(path(id, '/approve'));
export const placeOrder = (id: string) => api.post(path(id, '/order'));
export const cancelOrder = (id: string) => api.post(path(id, '/cancel'));
export const deleteOrder = (id: string) => api.delete(path(id));

export interface DeliveredLine {
  item_id: string;
  received_qty: number;
  batch_number: string;
  expiry_date: string;
}

export const receiveOrder = (id: string, items: DeliveredLine[]) => api.post(path(id, '/receive'), { items });
