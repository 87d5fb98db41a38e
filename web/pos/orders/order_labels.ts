// How the history names statuses, sources and online orders.
import type { HeldProgress } from '../split/held_bills';
import type { OrderRow } from './orders_api';

export const PLATFORMS: Record<string, { label: string; color: string; bg: string }> = {
  gofood: { label: 'GoFood', color: '#16a34a', bg: '#dcfce7' },
  grabfood: { label: 'GrabFood', color: '#059669', bg: '#d1fae5' },
  shopeefood: { label: 'ShopeeFood', color: '#ea580c', bg: '#ffedd5' },
};

export function statusFilters(fnb: boolean): { id: string; label: string }[] {
  return [
    { id: '', label: 'Semua' },
    { id: 'pending', label: fnb ? 'Di Dapur' : 'Tertunda' },
    { id: 'completed', label: 'Selesai' },
    { id: 'voided', label: 'Void' },
    { id: 'refunded', label: 'Refund' },
  ];
}

export function platformOf(txn: OrderRow): string | null {
  const m = txn.payments?.[0]?.method ?? '';
  return m in PLATFORMS ? m : null;
}

export interface OnlineNotes {
  orderNumber: string | null;
  commission: string | null;
  net: string | null;
  customer: string | null;
}

export function parseOnlineNotes(notes: string | null | undefined): OnlineNotes | null {
  if (!notes || !notes.startsWith('[')) return null;
  const [first, commission, net, customer] = notes.split(' | ');
  const number = /\]\s*(ONL-\S+)/.exec(first ?? '')?.[1] ?? null;
  return { orderNumber: number, commission: commission ?? null, net: net ?? null, customer: customer ?? null };
}

export function statusBadge(
  txn: OrderRow,
  held: HeldProgress | undefined,
  kitchen: string | undefined,
  fnb: boolean,
): string {
  if (txn.status === 'voided') return 'Void';
  if (txn.status === 'refunded') return 'Refund';
  if (held) return `Split ${held.paidCount}/${held.count}`;
  if (txn.status === 'completed') return 'Selesai';
  if (txn.status === 'pending') {
    if (kitchen === 'served') return 'Disajikan';
    if (kitchen === 'ready') return 'Siap';
    if (kitchen === 'preparing') return 'Memasak';
    return fnb ? 'Di Dapur' : 'Tertunda';
  }
  if (txn.status === 'draft') return 'Draft';
  return txn.status;
}

const ORDER_TYPE_LABELS: Record<string, string> = { dine_in: 'Dine In', takeaway: 'Take Away', delivery: 'Delivery' };

export function sourceLabel(txn: OrderRow, fnb: boolean): string {
  const p = platformOf(txn);
  if (p) return PLATFORMS[p].label;
  if (fnb) return ORDER_TYPE_LABELS[txn.order_type ?? ''] ?? 'POS';
  return 'POS';
}

export function shortTime(iso: string | null | undefined): string {
  if (!iso) return '—';
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  return d.toLocaleString('id-ID', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });
}

export function rupiah(n: number): string {
  return `Rp ${new Intl.NumberFormat('id-ID').format(n)}`;
}
