// The reservations page's requests to the cloud service; the client adds the selected outlet.
import { api } from '../../cloud/api';
import type { DaySummary, Reservation } from './reservation_rules';

export interface OrderableTable {
  id: string;
  table_number: string;
  capacity?: number | null;
}

export interface CustomerSuggestion {
  id: string;
  name: string;
  phone?: string | null;
  email?: string | null;
  tier?: string | null;
}

function listOf<T>(body: unknown): T[] {
  if (Array.isArray(body)) return body as T[];
  const data = (body as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as T[]) : [];
}

const path = (id: string, action = '') => `/reservations/${encodeURIComponent(id)}${action}`;

export async function listReservations(outletId: string, date: string, status: string, search: string) {
  const params: Record<string, string | number> = { outlet_id: outletId, date, limit: 100 };
  if (status) params.status = status;
  if (search.trim()) params.search = search.trim();
  return listOf<Reservation>((await api.get('/reservations', params)).data);
}

export async function daySummary(outletId: string, date: string): Promise<DaySummary> {
  const d = ((await api.get('/reservations/summary', { outlet_id: outletId, date })).data ?? {}) as Partial<DaySummary>;
  const n = (k: keyof DaySummary) => Number(d[k] ?? 0);
  return {
    total: n('total'),
    guests: n('guests'),
    pending: n('pending'),
    confirmed: n('confirmed'),
    seated: n('seated'),
    completed: n('completed'),
    cancelled: n('cancelled'),
    no_show: n('no_show'),
  };
}

/** The outlet's tables that take orders; a failure reads as none. */
export async function orderableTables(outletId: string): Promise<OrderableTable[]> {
  try {
    return listOf<OrderableTable>((await api.get('/tables', { outlet_id: outletId, for_order: 'true' })).data);
  } catch {
    return [];
  }
}

/** Up to five customers matching the text; a failure reads as none. */
export async function suggestCustomers(search: string): Promise<CustomerSuggestion[]> {
  try {
    return listOf<CustomerSuggestion>((await api.get('/customers', { search, per_page: 5 })).data).slice(0, 5);
  } catch {
    return [];
  }
}

export const saveReservation = (id: string | null, body: Record<string, unknown>) =>
  id ? api.put(path(id), body) : api.post('/reservations', body);
export const confirmReservation = (id: string) => api.post(path(id, '/confirm'));
export const seatReservation = (r: Reservation) =>
  api.post(path(r.id, '/seat'), { table_id: r.table_id ?? '', table_number: r.table_number ?? '' });
export const completeReservation = (id: string) => api.post(path(id, '/complete'));
export const cancelReservation = (id: string, reason: string) => api.post(path(id, '/cancel'), { reason });
export const markNoShow = (id: string) => api.post(path(id, '/no-show'));
export const sendReminder = (id: string) => api.post(path(id, '/reminder'));
