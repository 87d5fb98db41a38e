// The customer and loyalty requests of the cloud service. Customers and promotions are
// organisation-wide; the loyalty paths carry the outlet, which the service ignores.
import { api } from '../cloud/api';
import { LAST_SLUG_KEY, readKey } from '../cloud/session_keys';

export interface Paged<T> {
  data: T[];
  total: number;
  page: number;
  total_pages: number;
}

export function pageOf<T>(body: unknown, page: number): Paged<T> {
  const d = (body ?? {}) as Partial<Paged<T>>;
  return {
    data: Array.isArray(d.data) ? d.data : [],
    total: Number(d.total ?? 0),
    page: Number(d.page ?? page),
    total_pages: Math.max(1, Number(d.total_pages ?? 1)),
  };
}

/** A list answer: its `data`, else the body itself. */
export function listOf<T>(body: unknown): T[] {
  if (Array.isArray(body)) return body as T[];
  const data = (body as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as T[]) : [];
}

/** Leaves an empty search out of the query. */
export function withSearch(params: Record<string, unknown>, search: string): Record<string, unknown> {
  return search ? { ...params, search } : params;
}

export interface Customer {
  id: string;
  name?: string | null;
  phone?: string | null;
  email?: string | null;
  birth_date?: string | null;
  gender?: string | null;
  address?: string | null;
  tier?: string | null;
  total_points?: number | null;
  total_spent?: number | null;
  total_visits?: number | null;
}

export const CUSTOMERS_PER_PAGE = 25;

export async function listCustomers(page: number, perPage: number, search: string): Promise<Paged<Customer>> {
  const res = await api.get('/customers', withSearch({ page, per_page: perPage }, search));
  return pageOf<Customer>(res.data, page);
}

export async function createCustomer(body: Record<string, string>): Promise<void> {
  await api.post('/customers', body);
}

export async function updateCustomer(id: string, body: Record<string, string>): Promise<void> {
  await api.put(`/customers/${encodeURIComponent(id)}`, body);
}

export interface CustomerProfile {
  name?: string | null;
  phone?: string | null;
  email?: string | null;
  loyalty: {
    tier?: string | null;
    current_balance: number;
    total_earned: number;
    total_redeemed: number;
    total_expired: number;
    next_tier?: string | null;
    points_to_next_tier?: number | null;
  };
  stats: {
    total_transactions: number;
    total_spent: number;
    average_order: number;
    days_since_last_visit?: number | null;
  };
  recent_purchases: {
    id: string;
    transaction_number: string;
    completed_at?: string | null;
    item_count: number;
    total: number;
    points_earned?: number | null;
  }[];
  top_products: { product_name: string; total_qty: number; total_spent: number }[];
}

export interface PointsEntry {
  id: string;
  type: string;
  points: number;
  description?: string | null;
  transaction_id?: string | null;
  created_at: string;
  expires_at?: string | null;
}

export interface SaleSummary {
  user_name?: string | null;
  transaction_number?: string | null;
  total?: number | null;
}

/** Due points expire; the answer does not matter to any page. */
export async function expirePoints(): Promise<void> {
  try {
    await api.post('/loyalty/expire', {});
  } catch {
    // Expiry never holds up a page.
  }
}

export async function customerProfile(id: string): Promise<CustomerProfile> {
  const res = await api.get<CustomerProfile>(`/customers/${encodeURIComponent(id)}/profile`);
  return res.data;
}

export async function pointsHistory(customerId: string): Promise<PointsEntry[]> {
  const res = await api.get(`/loyalty/history/${encodeURIComponent(customerId)}`, { per_page: 100 });
  return listOf<PointsEntry>(res.data);
}

export async function saleSummary(id: string): Promise<SaleSummary> {
  const res = await api.get<SaleSummary>(`/transactions/${encodeURIComponent(id)}`);
  return res.data ?? {};
}

export type GrantType = 'bonus' | 'referral' | 'adjustment';

/** `approverPin` is the PIN the dialog was given; it goes with the request and nowhere else. */
export async function grantPoints(
  customerId: string,
  points: number,
  type: GrantType,
  description: string,
  approverPin: string,
): Promise<void> {
  await api.post('/loyalty/earn', {
    customer_id: customerId,
    points,
    type,
    ...(description ? { description } : {}),
    approver_pin: approverPin,
  });
}

export async function redeemPoints(
  customerId: string,
  points: number,
  description: string,
  approverPin: string,
): Promise<void> {
  await api.post('/loyalty/redeem', {
    customer_id: customerId,
    points,
    ...(description ? { description } : {}),
    approver_pin: approverPin,
  });
}

/** Signs in by PIN under the organisation code last used here, only to learn whose PIN it is:
 *  the answer's tokens are dropped. */
export async function pinOwnerRole(pin: string): Promise<string> {
  const res = await api.post<{ user?: { role_name?: string | null } }>('/auth/login/pin', {
    org_slug: readKey(LAST_SLUG_KEY) ?? '',
    pin,
  });
  return res.data?.user?.role_name ?? '';
}
