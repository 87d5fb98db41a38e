// What the stock opname page decides without the server: labels, who sees which actions,
// unsaved counts over the saved ones, the count tab's filters, and the review's order.
import type { User } from '../../cloud/entities';
import { parsePermissions } from '../../shared/menu_rules';
import type { StatusLook } from '../status_badge';
import type { CountPayload, OpnameItem, OpnameSession } from './opname_api';

export const OPNAME_STATUS: Readonly<Record<string, StatusLook>> = {
  draft: { label: 'Draft', bg: '#F3F4F6', fg: '#374151' },
  counting: { label: 'Sedang Hitung', bg: '#DBEAFE', fg: '#1E40AF' },
  review: { label: 'Review', bg: '#FEF3C7', fg: '#92400E' },
  pending_approval: { label: 'Menunggu ACC', bg: '#EDE9FE', fg: '#5B21B6' },
  posted: { label: 'Selesai', bg: '#D1FAE5', fg: '#065F46' },
  cancelled: { label: 'Dibatalkan', bg: '#FEE2E2', fg: '#991B1B' },
  rejected: { label: 'Ditolak', bg: '#FFEDD5', fg: '#9A3412' },
  reversed: { label: 'Dibatalkan (Reversed)', bg: '#E7E5E4', fg: '#57534E' },
};

/** The list's status chips: the key sent as `status` ('' for all) and its label. */
export const STATUS_FILTERS: readonly (readonly [string, string])[] = [
  ['', 'Semua Status'],
  ['draft', 'Draft'],
  ['counting', 'Sedang Hitung'],
  ['review', 'Review'],
  ['posted', 'Selesai'],
  ['cancelled', 'Dibatalkan'],
];

export const SCOPES = [
  { key: 'full', label: 'Semua Produk', hint: 'Hitung semua produk aktif' },
  { key: 'low_stock', label: 'Stok Rendah', hint: 'Hanya item ≤ stok minimum' },
  { key: 'category', label: 'Per Kategori', hint: 'Satu kategori produk saja' },
  { key: 'custom', label: 'Custom', hint: 'Pilih produk tertentu' },
] as const;

export function scopeLabel(scope: string): string {
  return SCOPES.find((s) => s.key === scope)?.label ?? scope;
}

export const VARIANCE_REASONS = [
  { key: 'rusak', label: 'Rusak / cacat' },
  { key: 'kadaluarsa', label: 'Kadaluarsa' },
  { key: 'hilang', label: 'Hilang / dicuri' },
  { key: 'susut', label: 'Susut alami' },
  { key: 'lainnya', label: 'Lainnya' },
] as const;

/** The trend's label of a reason key: the reasons', "Tanpa alasan", or the key itself. */
export function reasonLabel(key: string): string {
  if (key === '(tanpa alasan)') return 'Tanpa alasan';
  return VARIANCE_REASONS.find((r) => r.key === key)?.label ?? key;
}

export const APPROVE_PERMISSION = 'inventory.opname.approve';
export const REVERSE_PERMISSION = 'inventory.opname.reverse';

/** The user's permissions, a list or its JSON text, hold "admin.all" or the key. */
export function hasPermission(user: User | null | undefined, key: string): boolean {
  const held = parsePermissions(user?.permissions);
  return held.has('admin.all') || held.has(key);
}

export function isFinal(status: string): boolean {
  return status === 'posted' || status === 'cancelled';
}

export function isAwaitingApproval(status: string): boolean {
  return status === 'pending_approval';
}

export function isLocked(status: string): boolean {
  return isFinal(status) || isAwaitingApproval(status);
}

export function progressPercent(counted: number, total: number): number {
  return total > 0 ? Math.round((counted / total) * 100) : 0;
}

/** An unsaved count: its quantity (null: not counted), notes and reason. */
export interface CountEdit {
  qty: number | null;
  notes: string;
  reason: string;
}

export type Edits = Readonly<Record<string, CountEdit>>;

/** The edit's quantity when there is an edit (null included), else the saved count. */
export function effectiveCount(item: OpnameItem, edits: Edits): number | null {
  const edit = edits[item.variant_id];
  return edit ? edit.qty : item.counted_qty;
}

/** The edit an item gets when one of its fields changes: a new edit starts from what is saved. */
export function editOf(item: OpnameItem, edits: Edits): CountEdit {
  return (
    edits[item.variant_id] ?? {
      qty: item.counted_qty,
      notes: item.notes ?? '',
      reason: item.variance_reason ?? '',
    }
  );
}

/** What the count field holds: an emptied field is no count; any other entry its number. */
export function parseCountInput(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

export type CountChip = 'all' | 'todo' | 'done' | 'variance';

export const COUNT_CHIPS: readonly (readonly [CountChip, string])[] = [
  ['all', 'Semua'],
  ['todo', 'Belum'],
  ['done', 'Sudah'],
  ['variance', 'Variance'],
];

export interface CountFilter {
  search: string;
  chip: CountChip;
  category: string;
}

function differs(item: OpnameItem): boolean {
  return item.counted_qty !== null && item.counted_qty !== undefined && Number(item.variance_qty ?? 0) !== 0;
}

/** The count tab's rows; the chips read the saved counts, not the unsaved edits. */
export function filterItems(items: readonly OpnameItem[], filter: CountFilter): OpnameItem[] {
  const term = filter.search.trim().toLowerCase();
  return items.filter((item) => {
    if (term) {
      const name = (item.product_name ?? '').toLowerCase();
      const sku = (item.sku ?? '').toLowerCase();
      if (!name.includes(term) && !sku.includes(term)) return false;
    }
    const counted = item.counted_qty !== null && item.counted_qty !== undefined;
    if (filter.chip === 'todo' && counted) return false;
    if (filter.chip === 'done' && !counted) return false;
    if (filter.chip === 'variance' && !differs(item)) return false;
    if (filter.category && item.category_id !== filter.category) return false;
    return true;
  });
}

/** The categories found among the items, in their first order. */
export function categoriesOf(items: readonly OpnameItem[]): { id: string; name: string }[] {
  const seen = new Map<string, string>();
  for (const item of items)
    if (item.category_id && !seen.has(item.category_id)) seen.set(item.category_id, item.category_name ?? '—');
  return [...seen].map(([id, name]) => ({ id, name }));
}

/** The tabs' numbers: items still to count, and counted items with a difference. */
export function tabCounts(items: readonly OpnameItem[]): { todo: number; review: number } {
  let todo = 0;
  let review = 0;
  for (const item of items) {
    if (item.counted_qty === null || item.counted_qty === undefined) todo++;
    else if (differs(item)) review++;
  }
  return { todo, review };
}

/** "Sisa = sistem": every shown item without an effective count gets the system quantity. */
export function markRemaining(shown: readonly OpnameItem[], edits: Edits): { edits: Edits; marked: number } {
  const next: Record<string, CountEdit> = { ...edits };
  let marked = 0;
  for (const item of shown) {
    if (effectiveCount(item, edits) !== null) continue;
    next[item.variant_id] = { ...editOf(item, edits), qty: Number(item.system_qty) };
    marked++;
  }
  return { edits: next, marked };
}

/** One PUT's items: every unsaved edit as it stands. */
export function savePayload(edits: Edits): CountPayload[] {
  return Object.entries(edits).map(([variant_id, e]) => ({
    variant_id,
    counted_qty: e.qty,
    notes: e.notes,
    variance_reason: e.reason,
  }));
}

/** Posting needs items, and a saved count or an edit that holds a quantity. */
export function canPost(items: readonly OpnameItem[], edits: Edits): boolean {
  if (items.length === 0) return false;
  return (
    items.some((i) => i.counted_qty !== null && i.counted_qty !== undefined) ||
    Object.values(edits).some((e) => e.qty !== null)
  );
}

/** Above this size a difference's value is tinted in the review. */
export const REVIEW_TINT_ABOVE = 100_000;

export function isTinted(item: OpnameItem): boolean {
  return Math.abs(Number(item.variance_value ?? 0)) > REVIEW_TINT_ABOVE;
}

/** The counted items, largest difference in value first. */
export function reviewRows(items: readonly OpnameItem[]): OpnameItem[] {
  return items
    .filter((i) => i.counted_qty !== null && i.counted_qty !== undefined)
    .sort((a, b) => Math.abs(Number(b.variance_value ?? 0)) - Math.abs(Number(a.variance_value ?? 0)));
}

export interface ReviewFigures {
  totalVariance: number;
  varianceCount: number;
  counted: number;
  plus: number;
  minus: number;
}

/** The review's cards: once posted the session's own total, before that the counted items'. */
export function reviewFigures(session: OpnameSession, items: readonly OpnameItem[]): ReviewFigures {
  const counted = reviewRows(items);
  const sum = counted.reduce((s, i) => s + Number(i.variance_value ?? 0), 0);
  return {
    totalVariance: session.status === 'posted' ? Number(session.total_variance_value ?? 0) : sum,
    varianceCount: Number(session.variance_count ?? 0),
    counted: counted.length,
    plus: counted.filter((i) => Number(i.variance_qty ?? 0) > 0).length,
    minus: counted.filter((i) => Number(i.variance_qty ?? 0) < 0).length,
  };
}
