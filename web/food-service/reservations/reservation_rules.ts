// How the reservations page names statuses and sources, moves its day, and builds its form's body.

export interface Reservation {
  id: string;
  outlet_id?: string;
  customer_name: string;
  customer_phone?: string | null;
  customer_email?: string | null;
  party_size: number;
  reservation_date: string;
  reservation_time: string;
  end_time?: string | null;
  duration_minutes?: number | null;
  blocking_minutes?: number | null;
  table_id?: string | null;
  table_number?: string | null;
  source?: string | null;
  notes?: string | null;
  special_request?: string | null;
  status: string;
  reminder_sent?: boolean;
  cancel_reason?: string | null;
}

export const STATUSES: Record<string, { label: string; color: string }> = {
  pending: { label: 'Menunggu', color: '#d97706' },
  confirmed: { label: 'Dikonfirmasi', color: '#2563eb' },
  seated: { label: 'Duduk', color: '#16a34a' },
  completed: { label: 'Selesai', color: '#059669' },
  cancelled: { label: 'Batal', color: '#dc2626' },
  no_show: { label: 'Tidak Datang', color: '#6b7280' },
};

export function statusLook(status: string | null | undefined): { label: string; color: string } {
  return STATUSES[String(status)] ?? STATUSES.pending;
}

export const SOURCES: Record<string, string> = {
  manual: 'Manual',
  whatsapp: 'WhatsApp',
  website: 'Website',
  phone: 'Telepon',
};

export const FILTERS: { label: string; status: string }[] = [
  { label: 'Semua', status: '' },
  { label: 'Aktif', status: 'pending,confirmed' },
  { label: 'Duduk', status: 'seated' },
  { label: 'Selesai', status: 'completed' },
  { label: 'Batal', status: 'cancelled' },
  { label: 'No Show', status: 'no_show' },
];

export const SUMMARY_CHIPS: { key: keyof DaySummary; label: string }[] = [
  { key: 'pending', label: 'Menunggu' },
  { key: 'confirmed', label: 'Konfirmasi' },
  { key: 'seated', label: 'Duduk' },
  { key: 'completed', label: 'Selesai' },
  { key: 'cancelled', label: 'Batal' },
  { key: 'no_show', label: 'No Show' },
];

export interface DaySummary {
  total: number;
  guests: number;
  pending: number;
  confirmed: number;
  seated: number;
  completed: number;
  cancelled: number;
  no_show: number;
}

/** Today as the page counts days: the UTC calendar date. */
export function todayUtc(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/** The day `by` days from a "YYYY-MM-DD" day. */
export function shiftDay(day: string, by: number): string {
  const d = new Date(`${day}T00:00:00Z`);
  if (Number.isNaN(d.getTime())) return day;
  d.setUTCDate(d.getUTCDate() + by);
  return d.toISOString().slice(0, 10);
}

/** "Sab, 1 Feb" in id-ID; the text itself when it is no day. */
export function dayLabel(day: string): string {
  const d = new Date(`${day}T00:00:00Z`);
  if (Number.isNaN(d.getTime())) return day;
  return d.toLocaleDateString('id-ID', { weekday: 'short', day: 'numeric', month: 'short', timeZone: 'UTC' });
}

export const hhmm = (time: string | null | undefined) => String(time ?? '').slice(0, 5);

export const blockingOf = (r: Pick<Reservation, 'blocking_minutes'>) => r.blocking_minutes ?? 30;

const CLOSED = ['completed', 'cancelled', 'no_show'];
export const isOpen = (r: Pick<Reservation, 'status'>) => !CLOSED.includes(r.status);

/** What the row and the detail offer for a reservation. */
export function offers(r: Reservation): {
  confirm: boolean;
  seat: boolean;
  complete: boolean;
  remind: boolean;
  reminded: boolean;
  close: boolean;
} {
  return {
    confirm: r.status === 'pending',
    seat: r.status === 'pending' || r.status === 'confirmed',
    complete: r.status === 'seated',
    remind: !r.reminder_sent && !!r.customer_phone && isOpen(r),
    reminded: !!r.reminder_sent,
    close: isOpen(r),
  };
}

export interface ReservationForm {
  customerName: string;
  customerPhone: string;
  customerEmail: string;
  date: string;
  time: string;
  duration: string;
  partySize: number;
  blocking: string;
  tableId: string;
  tableNumber: string;
  source: string;
  notes: string;
  specialRequest: string;
}

export function emptyForm(today: string): ReservationForm {
  return {
    customerName: '',
    customerPhone: '',
    customerEmail: '',
    date: today,
    time: '19:00',
    duration: '90',
    partySize: 2,
    blocking: '30',
    tableId: '',
    tableNumber: '',
    source: 'manual',
    notes: '',
    specialRequest: '',
  };
}

export function formOf(r: Reservation): ReservationForm {
  return {
    customerName: r.customer_name ?? '',
    customerPhone: r.customer_phone ?? '',
    customerEmail: r.customer_email ?? '',
    date: r.reservation_date,
    time: hhmm(r.reservation_time),
    duration: String(r.duration_minutes ?? 90),
    partySize: Number(r.party_size ?? 2),
    blocking: String(blockingOf(r)),
    tableId: r.table_id ?? '',
    tableNumber: r.table_number ?? '',
    source: r.source ?? 'manual',
    notes: r.notes ?? '',
    specialRequest: r.special_request ?? '',
  };
}

const int = (text: string, fallback: number) => {
  const n = Math.floor(Number(text));
  return Number.isFinite(n) && text.trim() !== '' ? n : fallback;
};

/** The body of create and edit: the phone, e-mail, table, notes and request left out when empty. */
export function reservationBody(outletId: string, f: ReservationForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    outlet_id: outletId,
    customer_name: f.customerName.trim(),
    party_size: Math.max(1, f.partySize),
    reservation_date: f.date,
    reservation_time: f.time,
    duration_minutes: int(f.duration, 90),
    blocking_minutes: Math.max(0, int(f.blocking, 30)),
    source: f.source,
  };
  const optional: [string, string][] = [
    ['customer_phone', f.customerPhone],
    ['customer_email', f.customerEmail],
    ['table_id', f.tableId],
    ['table_number', f.tableNumber],
    ['notes', f.notes],
    ['special_request', f.specialRequest],
  ];
  for (const [key, value] of optional) if (value.trim() !== '') body[key] = value.trim();
  return body;
}
