// The tables page's requests to the cloud service; the client adds the selected outlet.
import { api } from '../../cloud/api';

export type TableStatus = 'available' | 'occupied' | 'reserved' | 'cleaning';

export interface DiningTable {
  id: string;
  table_number: string;
  status: TableStatus | string;
  location?: string | null;
  section?: string | null;
  capacity?: number | null;
  shape?: string | null;
  notes?: string | null;
  guest_count?: number | null;
  merged_with?: string[] | null;
  current_transaction_id?: string | null;
  qr_token?: string | null;
  occupied_by_name?: string | null;
  transaction_number?: string | null;
  transaction_total?: number | null;
  occupied_duration_min?: number | null;
}

export interface TableSummary {
  total: number;
  available: number;
  occupied: number;
  reserved: number;
  cleaning: number;
}

export interface WaiterCall {
  id: string;
  table_number?: string | null;
  call_type: string;
  message?: string | null;
  created_at: string;
}

export interface Reservation {
  id?: string;
  table_id?: string | null;
  reservation_time?: string | null;
  status?: string | null;
  customer_name?: string | null;
  customer_phone?: string | null;
  party_size?: number | null;
  duration_minutes?: number | null;
  special_request?: string | null;
}

export interface QrSession {
  guest_name?: string | null;
  guest_count?: number | null;
  started_at?: string | null;
  transaction_status?: string | null;
}

export interface QrState {
  token: string;
  qr_url: string;
  active_session: QrSession | null;
}

export interface TableForm {
  table_number: string;
  section: string | null;
  location: string;
  capacity: number;
  shape: string;
  notes: string | null;
}

export interface TableFilters {
  location: string;
  status: string;
  search: string;
}

function listOf<T>(body: unknown): T[] {
  if (Array.isArray(body)) return body as T[];
  const data = (body as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as T[]) : [];
}

export async function listTables(f: TableFilters): Promise<DiningTable[]> {
  const params: Record<string, string> = { is_active: 'true' };
  if (f.location !== 'all') params.location = f.location;
  if (f.status !== 'all') params.status = f.status;
  if (f.search.trim()) params.search = f.search.trim();
  return listOf<DiningTable>((await api.get('/tables', params)).data);
}

export async function tableSummary(): Promise<TableSummary> {
  const d = ((await api.get('/tables/summary')).data ?? {}) as Partial<TableSummary>;
  return {
    total: Number(d.total ?? 0),
    available: Number(d.available ?? 0),
    occupied: Number(d.occupied ?? 0),
    reserved: Number(d.reserved ?? 0),
    cleaning: Number(d.cleaning ?? 0),
  };
}

/** Open calls; a failure reads as none. */
export async function listWaiterCalls(): Promise<WaiterCall[]> {
  try {
    return listOf<WaiterCall>((await api.get('/qr/waiter-calls')).data);
  } catch {
    return [];
  }
}

/** Today's (UTC) pending, confirmed and seated reservations; a failure reads as none. */
export async function todaysReservations(now: Date = new Date()): Promise<Reservation[]> {
  try {
    const date = now.toISOString().slice(0, 10);
    const res = await api.get('/reservations', { date, status: 'pending,confirmed,seated', limit: 100 });
    return listOf<Reservation>(res.data);
  } catch {
    return [];
  }
}

export const saveTable = (id: string | null, form: TableForm) =>
  id ? api.put(`/tables/${encodeURIComponent(id)}`, form) : api.post('/tables', form);
export const deleteTable = (id: string) => api.del(`/tables/${encodeURIComponent(id)}`);
export const setTableStatus = (id: string, status: string) =>
  api.put(`/tables/${encodeURIComponent(id)}/status`, { status });
export const mergeTables = (ids: string[]) => api.post('/tables/merge', { table_ids: ids });
export const splitTable = (id: string) => api.post(`/tables/${encodeURIComponent(id)}/split`, {});
export const transferTable = (from: string, to: string) =>
  api.post('/tables/transfer', { from_table_id: from, to_table_id: to });
export const acknowledgeCall = (id: string) => api.post(`/qr/waiter-calls/${encodeURIComponent(id)}/acknowledge`, {});
export const closeQrSession = (id: string) => api.post(`/tables/${encodeURIComponent(id)}/qr/close-session`, {});

/** Generating answers `token`, reading answers `qr_token`: both fill the panel. No token is no
 *  link (null). */
export function qrStateOf(body: unknown): QrState | null {
  const b = (body ?? {}) as { token?: unknown; qr_token?: unknown; qr_url?: unknown; active_session?: unknown };
  const token = typeof b.qr_token === 'string' ? b.qr_token : typeof b.token === 'string' ? b.token : '';
  if (!token) return null;
  const session = b.active_session && typeof b.active_session === 'object' ? (b.active_session as QrSession) : null;
  return { token, qr_url: typeof b.qr_url === 'string' ? b.qr_url : '', active_session: session };
}

/** A failure reads as no link. */
export async function readQr(id: string): Promise<QrState | null> {
  try {
    return qrStateOf((await api.get(`/tables/${encodeURIComponent(id)}/qr`)).data);
  } catch {
    return null;
  }
}

export async function generateQr(id: string): Promise<QrState | null> {
  return qrStateOf((await api.post(`/tables/${encodeURIComponent(id)}/qr/generate`, {})).data);
}

/** The QR picture as the web view loads it, outside the API client. */
export function qrImageUrl(qrUrl: string, size: 200 | 600 | 800): string {
  return `${api.SERVER_ROOT}/api/v1/qr-png?data=${encodeURIComponent(qrUrl)}&size=${size}`;
}
