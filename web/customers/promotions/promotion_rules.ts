// The promotions page's rules: what a promotion is on the page, its status and value summary,
// the editor's form with its checks and the body it sends, and drawn promo codes.
import { formatCurrency } from '../../ui/money_format';

export type DiscountType = 'percentage' | 'fixed_amount' | 'buy_x_get_y' | 'bundle';
export type Scope = 'all' | 'category' | 'product';

export interface Promotion {
  id: string;
  name: string;
  description?: string | null;
  discount_type: DiscountType | string;
  discount_value?: number | null;
  min_purchase?: number | null;
  max_discount?: number | null;
  promo_code?: string | null;
  start_date?: string | null;
  end_date?: string | null;
  max_usage_total?: number | null;
  max_usage_per_customer?: number | null;
  is_stackable?: boolean | number | null;
  applies_to?: Scope | string | null;
  target_ids?: string[] | null;
  buy_qty?: number | null;
  get_qty?: number | null;
  get_variant_id?: string | null;
  bundle_variant_ids?: string[] | null;
  bundle_price?: number | null;
  is_active?: boolean | number | null;
  priority?: number | null;
  current_usage?: number | null;
}

export const DISCOUNT_TYPES: { value: DiscountType; label: string; description: string }[] = [
  { value: 'percentage', label: 'Diskon %', description: 'Potongan persentase dari harga' },
  { value: 'fixed_amount', label: 'Diskon Rp', description: 'Potongan nominal tetap' },
  { value: 'buy_x_get_y', label: 'Beli X Gratis Y', description: 'Beli sejumlah, gratis sejumlah' },
  { value: 'bundle', label: 'Paket Bundle', description: 'Harga spesial untuk bundel produk' },
];

export const SCOPES: { value: Scope; label: string }[] = [
  { value: 'all', label: 'Semua Produk' },
  { value: 'category', label: 'Kategori Tertentu' },
  { value: 'product', label: 'Produk Tertentu' },
];

export function typeLabel(type: string): string {
  return DISCOUNT_TYPES.find((t) => t.value === type)?.label ?? type;
}

/** The usage history's own names of the types. */
export function usageTypeLabel(type: string | null | undefined): string {
  if (type === 'bundle') return 'Bundle';
  return DISCOUNT_TYPES.find((t) => t.value === type)?.label ?? type ?? '';
}

export function scopeLabel(scope: string | null | undefined): string {
  return SCOPES.find((s) => s.value === scope)?.label ?? scope ?? '';
}

function truthy(v: boolean | number | null | undefined): boolean {
  return v === true || (typeof v === 'number' && v !== 0);
}

export interface PromotionStatus {
  label: 'Nonaktif' | 'Terjadwal' | 'Berakhir' | 'Habis' | 'Aktif';
  tone: 'grey' | 'blue' | 'orange' | 'red' | 'green';
}

function utcDay(d: Date): string {
  return d.toISOString().slice(0, 10);
}

/** In this order: off, not started, ended, used up, on. Days are UTC calendar days, as the
 *  cashier's service checks them. */
export function promotionStatus(p: Promotion, now: Date = new Date()): PromotionStatus {
  const today = utcDay(now);
  if (!truthy(p.is_active)) return { label: 'Nonaktif', tone: 'grey' };
  if (p.start_date && p.start_date.slice(0, 10) > today) return { label: 'Terjadwal', tone: 'blue' };
  if (p.end_date && p.end_date.slice(0, 10) < today) return { label: 'Berakhir', tone: 'orange' };
  if (
    p.max_usage_total !== null &&
    p.max_usage_total !== undefined &&
    Number(p.current_usage ?? 0) >= Number(p.max_usage_total)
  )
    return { label: 'Habis', tone: 'red' };
  return { label: 'Aktif', tone: 'green' };
}

export function valueSummary(p: Promotion): string {
  switch (p.discount_type) {
    case 'percentage': {
      const max = Number(p.max_discount ?? 0);
      return `${Number(p.discount_value ?? 0)}%${max > 0 ? ` (maks ${formatCurrency(max)})` : ''}`;
    }
    case 'fixed_amount':
      return formatCurrency(Number(p.discount_value ?? 0));
    case 'buy_x_get_y':
      return `Beli ${p.buy_qty ?? ''} Gratis ${p.get_qty ?? ''}`;
    case 'bundle':
      return `Bundle ${formatCurrency(Number(p.bundle_price ?? 0))}`;
    default:
      return String(p.discount_value ?? '');
  }
}

/** The editor's fields; numbers are kept as typed. */
export interface PromotionForm {
  name: string;
  description: string;
  discount_type: DiscountType;
  discount_value: string;
  min_purchase: string;
  max_discount: string;
  promo_code: string;
  start_date: string;
  end_date: string;
  max_usage_total: string;
  max_usage_per_customer: string;
  is_stackable: boolean;
  applies_to: Scope;
  target_ids: string[];
  buy_qty: string;
  get_qty: string;
  get_variant_id: string;
  bundle_variant_ids: string[];
  bundle_price: string;
  is_active: boolean;
  priority: string;
}

export function newPromotionForm(now: Date = new Date()): PromotionForm {
  return {
    name: '',
    description: '',
    discount_type: 'percentage',
    discount_value: '',
    min_purchase: '0',
    max_discount: '',
    promo_code: '',
    start_date: utcDay(now),
    end_date: '',
    max_usage_total: '',
    max_usage_per_customer: '',
    is_stackable: false,
    applies_to: 'all',
    target_ids: [],
    buy_qty: '2',
    get_qty: '1',
    get_variant_id: '',
    bundle_variant_ids: [],
    bundle_price: '',
    is_active: true,
    priority: '0',
  };
}

const text = (v: number | string | null | undefined): string => (v === null || v === undefined ? '' : String(v));

export function formOf(p: Promotion): PromotionForm {
  const type = DISCOUNT_TYPES.some((t) => t.value === p.discount_type)
    ? (p.discount_type as DiscountType)
    : 'percentage';
  const scope = SCOPES.some((s) => s.value === p.applies_to) ? (p.applies_to as Scope) : 'all';
  return {
    name: p.name ?? '',
    description: p.description ?? '',
    discount_type: type,
    discount_value: text(p.discount_value),
    min_purchase: text(p.min_purchase),
    max_discount: text(p.max_discount),
    promo_code: p.promo_code ?? '',
    start_date: (p.start_date ?? '').slice(0, 10),
    end_date: (p.end_date ?? '').slice(0, 10),
    max_usage_total: text(p.max_usage_total),
    max_usage_per_customer: text(p.max_usage_per_customer),
    is_stackable: truthy(p.is_stackable),
    applies_to: scope,
    target_ids: [...(p.target_ids ?? [])],
    buy_qty: p.buy_qty === null || p.buy_qty === undefined ? '2' : String(p.buy_qty),
    get_qty: p.get_qty === null || p.get_qty === undefined ? '1' : String(p.get_qty),
    get_variant_id: p.get_variant_id ?? '',
    bundle_variant_ids: [...(p.bundle_variant_ids ?? [])],
    bundle_price: text(p.bundle_price),
    is_active: truthy(p.is_active),
    priority: text(p.priority),
  };
}

const positive = (v: string): boolean => v.trim() !== '' && Number(v) > 0;

/** The first check the form fails, as its toast; null when it may be sent. */
export function promotionProblem(f: PromotionForm): string | null {
  if (!f.name.trim()) return 'Nama promosi wajib diisi';
  if ((f.discount_type === 'percentage' || f.discount_type === 'fixed_amount') && !positive(f.discount_value))
    return 'Nilai diskon harus lebih dari 0';
  if (f.discount_type === 'buy_x_get_y') {
    if (!positive(f.buy_qty)) return 'Buy qty harus lebih dari 0';
    if (!positive(f.get_qty)) return 'Get qty harus lebih dari 0';
  }
  if (f.discount_type === 'bundle') {
    if (f.bundle_variant_ids.length < 2) return 'Bundle membutuhkan minimal 2 produk';
    if (!positive(f.bundle_price)) return 'Harga bundle harus lebih dari 0';
  }
  return null;
}

const numberOr = (v: string, empty: number | null): number | null => (v.trim() === '' ? empty : Number(v));

export function promotionBody(f: PromotionForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    name: f.name.trim(),
    description: f.description.trim(),
    discount_type: f.discount_type,
    discount_value: numberOr(f.discount_value, 0),
    min_purchase: numberOr(f.min_purchase, 0),
    max_discount: numberOr(f.max_discount, null),
    max_usage_total: numberOr(f.max_usage_total, null),
    max_usage_per_customer: numberOr(f.max_usage_per_customer, null),
    promo_code: f.promo_code.trim() || null,
    start_date: f.start_date,
    end_date: f.end_date || null,
    is_stackable: f.is_stackable,
    applies_to: f.applies_to,
    target_ids: f.target_ids,
    is_active: f.is_active,
    priority: Number.parseInt(f.priority, 10) || 0,
  };
  if (f.discount_type === 'buy_x_get_y') {
    body.buy_qty = numberOr(f.buy_qty, 2);
    body.get_qty = numberOr(f.get_qty, 1);
    body.get_variant_id = f.get_variant_id || null;
  }
  if (f.discount_type === 'bundle') {
    body.bundle_variant_ids = f.bundle_variant_ids;
    body.bundle_price = numberOr(f.bundle_price, null);
  }
  return body;
}

/** Letters and digits that cannot be misread: no I, O, 0 or 1. */
export const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
const CODE_LENGTH = 8;

export function randomPromoCode(): string {
  // 256 is a multiple of the alphabet's 32 letters, so every letter is as likely.
  const bytes = crypto.getRandomValues(new Uint8Array(CODE_LENGTH));
  return Array.from(bytes, (b) => CODE_ALPHABET[b % CODE_ALPHABET.length]).join('');
}

/** A click in the product list: the product in the targets, or for a bundle its first variant
 *  (the product itself when it has none) in the bundle. */
export function toggleProduct(
  f: PromotionForm,
  product: { id: string; variants?: { id: string }[] | null },
): PromotionForm {
  const flip = (list: string[], id: string) => (list.includes(id) ? list.filter((x) => x !== id) : [...list, id]);
  if (f.discount_type === 'bundle') {
    const id = product.variants?.[0]?.id ?? product.id;
    return { ...f, bundle_variant_ids: flip(f.bundle_variant_ids, id) };
  }
  return { ...f, target_ids: flip(f.target_ids, product.id) };
}
