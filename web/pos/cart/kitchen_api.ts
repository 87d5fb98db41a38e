// The kitchen-order requests of the cart panel; they need the cloud service.
import { api } from '../../cloud/api';
import type { CartItem } from '../../shared/cart_store';

export interface DiningTableChoice {
  id: string;
  table_number: string;
  location?: string | null;
  capacity?: number | null;
  section?: string | null;
  merged_with?: unknown;
}

const LOCATIONS: Record<string, string> = { indoor: 'Indoor', outdoor: 'Outdoor', vip: 'VIP' };

/** "Indoor", "Outdoor" or "VIP"; any other place is the terrace. */
export function tableLocationLabel(location: string | null | undefined): string {
  return LOCATIONS[String(location)] ?? 'Teras';
}

/** Where a table is and how many it seats, as the picker and the chosen table show it. */
export function tablePlace(t: DiningTableChoice): string {
  return `${tableLocationLabel(t.location)} · ${t.capacity ?? 0} kursi`;
}

export interface RunningLine {
  id: string;
  product_name: string;
  variant_name: string | null;
  quantity: number;
  unit_price: number;
  total: number;
  notes: string | null;
}

function listOf(body: unknown): Record<string, unknown>[] {
  const list = Array.isArray(body) ? body : body && typeof body === 'object' ? (body as { data?: unknown }).data : null;
  return Array.isArray(list)
    ? list.filter((r): r is Record<string, unknown> => r !== null && typeof r === 'object')
    : [];
}

export async function loadOrderTables(outletId: string | null): Promise<DiningTableChoice[]> {
  const res = await api.get('/tables', {
    ...(outletId ? { outlet_id: outletId } : {}),
    status: 'for_order',
    is_active: 'true',
  });
  return listOf(res.data).map((t) => ({ ...t, id: String(t.id), table_number: String(t.table_number ?? '') }));
}

const orderLines = (items: CartItem[]) => items.map((i) => ({ variant_id: i.variantId, quantity: i.qty }));

export interface SendToKitchen {
  outletId: string;
  tableId: string;
  guestCount: number;
  customerId: string | null;
  notes: string;
  items: CartItem[];
}

export async function sendToKitchen(order: SendToKitchen): Promise<string> {
  const res = await api.post('/orders/send-to-kitchen', {
    outlet_id: order.outletId,
    table_id: order.tableId,
    guest_count: order.guestCount > 0 ? order.guestCount : 0,
    ...(order.customerId ? { customer_id: order.customerId } : {}),
    order_type: 'dine_in',
    ...(order.notes.trim() ? { notes: order.notes } : {}),
    items: orderLines(order.items),
  });
  const number = (res.data as { transaction_number?: unknown } | null)?.transaction_number;
  return typeof number === 'string' ? number : '';
}

export async function addKitchenItems(txnId: string, items: CartItem[]): Promise<void> {
  await api.post(`/orders/${encodeURIComponent(txnId)}/add-items`, { items: orderLines(items) });
}

export async function removeKitchenItem(txnId: string, itemId: string): Promise<string | null> {
  const res = await api.post(`/orders/${encodeURIComponent(txnId)}/remove-item/${encodeURIComponent(itemId)}`);
  const message = (res.data as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message !== '' ? message : null;
}

export async function loadRunningOrder(txnId: string): Promise<RunningLine[]> {
  const res = await api.get(`/transactions/${encodeURIComponent(txnId)}`);
  const body = res.data as Record<string, unknown> | null;
  const txn =
    body && typeof body.data === 'object' && body.data !== null && !Array.isArray(body.data)
      ? (body.data as Record<string, unknown>)
      : body;
  const items = Array.isArray(txn?.items) ? (txn.items as Record<string, unknown>[]) : [];
  return items.map((i) => ({
    id: String(i.id),
    product_name: String(i.product_name ?? ''),
    variant_name: typeof i.variant_name === 'string' ? i.variant_name : null,
    quantity: Number(i.quantity) || 0,
    unit_price: Number(i.unit_price) || 0,
    total: Number(i.total) || 0,
    notes: typeof i.notes === 'string' && i.notes !== '' ? i.notes : null,
  }));
}
