// The history's requests: the list, one transaction, kitchen statuses, the PIN threshold, the
// void and refund, and the remote approval that can stand in for the PIN.
import { api } from '../../cloud/api';

export interface OrderPayment {
  method: string;
  amount: number;
  received_amount?: number;
}

export interface OrderLine {
  id?: string;
  variant_id: string;
  product_name?: string;
  variant_name?: string;
  quantity: number;
  unit_price: number;
  total?: number;
}

export interface OrderRow {
  id: string;
  transaction_number?: string | null;
  created_at?: string | null;
  user_name?: string | null;
  order_type?: string | null;
  table_number?: string | null;
  table_id?: string | null;
  customer_id?: string | null;
  customer_name?: string | null;
  total: number;
  subtotal?: number;
  tax_amount?: number;
  status: string;
  notes?: string | null;
  payments?: OrderPayment[];
  items?: OrderLine[];
  voided_at?: string | null;
  void_reason?: string | null;
  is_complimentary?: boolean | number | null;
  comp_category?: string | null;
  comp_reason_note?: string | null;
}

export interface OrderPage {
  data: OrderRow[];
  total: number;
  page: number;
  total_pages: number;
}

export async function listOrders(page: number, status: string, search: string): Promise<OrderPage> {
  const params: Record<string, unknown> = { page, per_page: 20 };
  if (status) params.status = status;
  if (search.trim()) params.search = search.trim();
  const d = ((await api.get('/transactions', { params })).data ?? {}) as Partial<OrderPage>;
  return {
    data: Array.isArray(d.data) ? d.data : [],
    total: Number(d.total ?? 0),
    page: Number(d.page ?? page),
    total_pages: Number(d.total_pages ?? 1),
  };
}

export async function getOrder(id: string): Promise<OrderRow> {
  return (await api.get(`/transactions/${encodeURIComponent(id)}`)).data as OrderRow;
}

export async function kitchenStatuses(outletId: string | null): Promise<Record<string, string>> {
  const res = await api.get('/kds/orders', { params: { ...(outletId ? { outlet_id: outletId } : {}), limit: 200 } });
  const list = (res.data as { data?: { transaction_id?: string; status?: string }[] } | null)?.data ?? [];
  return Object.fromEntries(
    list.filter((o) => o.transaction_id).map((o) => [String(o.transaction_id), String(o.status ?? '')]),
  );
}

export async function voidThreshold(): Promise<number> {
  try {
    const d = (await api.get('/settings/void-approval-threshold')).data as { void_approval_threshold?: unknown } | null;
    const n = Number(d?.void_approval_threshold ?? 0);
    return Number.isFinite(n) ? n : 0;
  } catch {
    return 0;
  }
}

export function needsPin(total: number, threshold: number): boolean {
  return threshold > 0 && total >= threshold;
}

/** The PIN, or the id of a remote approval already granted for this very action. */
export type Authority = { pin: string } | { approvalId: string };

function authorityBody(a: Authority): Record<string, string> {
  return 'approvalId' in a ? { approver_pin: '', approval_id: a.approvalId } : { approver_pin: a.pin };
}

export async function voidOrder(id: string, reason: string, authority: Authority): Promise<void> {
  await api.post(`/transactions/${encodeURIComponent(id)}/void`, { reason, ...authorityBody(authority) });
}

export async function refundOrder(id: string, authority: Authority): Promise<void> {
  await api.post(`/transactions/${encodeURIComponent(id)}/refund`, authorityBody(authority));
}

/** The request names its transaction: the service grants the approval for that sale only. */
export async function requestApproval(
  surface: 'void_transaction' | 'refund_transaction',
  actionLabel: string,
  transactionId: string,
): Promise<string> {
  const res = await api.post('/pin-approval/request', {
    surface,
    action_label: actionLabel,
    transaction_id: transactionId,
  });
  return String((res.data as { id?: unknown }).id ?? '');
}

export async function approvalStatus(id: string): Promise<string> {
  const d = (await api.get(`/pin-approval/${encodeURIComponent(id)}`)).data as {
    status?: unknown;
    request?: { status?: unknown };
  } | null;
  return String(d?.status ?? d?.request?.status ?? '');
}

export async function cancelApproval(id: string): Promise<void> {
  try {
    await api.post(`/pin-approval/${encodeURIComponent(id)}/cancel`);
  } catch {
    // Withdrawing is a courtesy; an expired request needs nothing.
  }
}
