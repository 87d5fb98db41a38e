// What the tables page shows of a table and which actions it offers, apart from the page.
import type { DiningTable, Reservation, TableSummary } from './tables_api';

/** The server's mark on a table merged into a main one. */
export const MERGED_MARK = 'Digabung ke meja utama';

export const STATUSES = ['available', 'occupied', 'reserved', 'cleaning'] as const;

interface StatusLook {
  label: string;
  summary: string;
  /** Tailwind classes of the card and its badge. */
  card: string;
  badge: string;
}

export const STATUS_LOOK: Record<string, StatusLook> = {
  available: {
    label: 'Tersedia',
    summary: 'Tersedia',
    card: 'border-emerald-300 bg-emerald-50',
    badge: 'bg-emerald-100 text-emerald-700',
  },
  occupied: { label: 'Terisi', summary: 'Terisi', card: 'border-sky-300 bg-sky-50', badge: 'bg-sky-100 text-sky-700' },
  reserved: {
    label: 'Dipesan',
    summary: 'Dipesan',
    card: 'border-amber-300 bg-amber-50',
    badge: 'bg-amber-100 text-amber-700',
  },
  cleaning: {
    label: 'Dibersihkan',
    summary: 'Cleaning',
    card: 'border-neutral-300 bg-neutral-100',
    badge: 'bg-neutral-200 text-neutral-700',
  },
};

export function statusLabel(status: string): string {
  return STATUS_LOOK[status]?.label ?? status;
}

export const LOCATIONS: Record<string, string> = {
  indoor: 'Indoor',
  outdoor: 'Outdoor',
  vip: 'VIP',
  terrace: 'Terrace',
};

export function locationLabel(location: string | null | undefined): string {
  return LOCATIONS[String(location)] ?? String(location ?? '');
}

export const SHAPES: Record<string, string> = { rectangle: 'Persegi Panjang', circle: 'Bulat', square: 'Persegi' };

const CALL_TYPES: Record<string, string> = { waiter: 'Panggil Pelayan', bill: 'Minta Bill', help: 'Butuh Bantuan' };

export function callTypeLabel(type: string): string {
  return CALL_TYPES[type] ?? type;
}

const RESERVATION_STATUSES: Record<string, string> = {
  pending: 'Menunggu',
  confirmed: 'Dikonfirmasi',
  seated: 'Duduk',
};

export function reservationStatusLabel(status: string | null | undefined): string {
  return RESERVATION_STATUSES[String(status)] ?? String(status ?? '');
}

/** "—" for no time, else "2j 5m" or "45m". */
export function formatOccupied(minutes: number | null | undefined): string {
  if (!minutes || minutes <= 0 || !Number.isFinite(minutes)) return '—';
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  return h > 0 ? `${h}j ${m}m` : `${m}m`;
}

/** "GABUNG → A1 (utama)" on a merged-in table, "GABUNG + 2 + 3" on the main one; null when
 *  the table is not merged. */
export function mergeBadge(table: DiningTable, all: DiningTable[]): string | null {
  const ids = Array.isArray(table.merged_with) ? table.merged_with : [];
  if (ids.length === 0) return null;
  const numbers = ids.map((id) => all.find((t) => t.id === id)?.table_number ?? '?');
  const label = table.notes === MERGED_MARK ? `→ ${numbers[0]} (utama)` : `+ ${numbers.join(' + ')}`;
  return `GABUNG ${label}`;
}

/** "Buat Pesanan": a free or reserved table, or one seated without an order yet. */
export function canStartOrder(t: DiningTable): boolean {
  return t.status === 'available' || t.status === 'reserved' || (t.status === 'occupied' && !t.current_transaction_id);
}

/** "Tambah Item": the table's running order continues. */
export function canAddItems(t: DiningTable): boolean {
  return t.status === 'occupied' && !!t.current_transaction_id;
}

export function isMerged(t: DiningTable): boolean {
  return Array.isArray(t.merged_with) && t.merged_with.length > 0;
}

/** Today's reservations by table; rows without a table are left out. */
export function reservationsByTable(list: Reservation[]): Map<string, Reservation[]> {
  const out = new Map<string, Reservation[]>();
  for (const r of list) {
    if (!r.table_id) continue;
    out.set(r.table_id, [...(out.get(r.table_id) ?? []), r]);
  }
  return out;
}

/** "Dipesan" counts the reserved tables and today's reservations that name a table. */
export function reservedCount(summary: TableSummary, byTable: Map<string, Reservation[]>): number {
  let attached = 0;
  for (const list of byTable.values()) attached += list.length;
  return summary.reserved + attached;
}
