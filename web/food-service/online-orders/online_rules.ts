// How the online-orders page names platforms and statuses, and the sums of its manual order form.

export interface Look {
  label: string;
  color: string;
  bg?: string;
}

export const PLATFORMS: Record<string, Required<Look>> = {
  gofood: { label: 'GoFood', color: '#16a34a', bg: '#dcfce7' },
  grabfood: { label: 'GrabFood', color: '#059669', bg: '#d1fae5' },
  shopeefood: { label: 'ShopeeFood', color: '#ea580c', bg: '#ffedd5' },
  manual: { label: 'Manual', color: '#6366f1', bg: '#e0e7ff' },
  other: { label: 'Lainnya', color: '#6b7280', bg: '#f3f4f6' },
};

export const PLATFORM_IDS = Object.keys(PLATFORMS);

export function platformLook(platform: string | null | undefined): Required<Look> {
  return PLATFORMS[String(platform)] ?? PLATFORMS.other;
}

export const STATUSES: Record<string, Look> = {
  new: { label: 'Baru', color: '#dc2626' },
  accepted: { label: 'Diterima', color: '#2563eb' },
  preparing: { label: 'Dimasak', color: '#d97706' },
  ready: { label: 'Siap', color: '#16a34a' },
  picked_up: { label: 'Diambil', color: '#7c3aed' },
  completed: { label: 'Selesai', color: '#059669' },
  rejected: { label: 'Ditolak', color: '#dc2626' },
  cancelled: { label: 'Dibatalkan', color: '#6b7280' },
};

export function statusLook(status: string | null | undefined): Look {
  return STATUSES[String(status)] ?? STATUSES.new;
}

export const STATUS_CHIPS: { id: string; label: string }[] = [
  { id: '', label: 'Semua' },
  { id: 'new', label: 'Baru' },
  { id: 'accepted', label: 'Diterima' },
  { id: 'preparing', label: 'Dimasak' },
  { id: 'ready', label: 'Siap' },
  { id: 'completed', label: 'Selesai' },
];

export type OrderAction =
  | { kind: 'accept'; label: string }
  | { kind: 'reject'; label: string }
  | { kind: 'status'; label: string; status: string }
  | { kind: 'cancel'; label: string };

/** The detail panel's buttons for an order in this status. */
export function actionsFor(status: string): OrderAction[] {
  const cancel: OrderAction = { kind: 'cancel', label: 'Batalkan Order' };
  switch (status) {
    case 'new':
      return [
        { kind: 'accept', label: 'Terima & Kirim ke Dapur' },
        { kind: 'reject', label: 'Tolak Order' },
      ];
    case 'accepted':
      return [{ kind: 'status', label: 'Mulai Masak', status: 'preparing' }, cancel];
    case 'preparing':
      return [{ kind: 'status', label: 'Siap Diambil', status: 'ready' }, cancel];
    case 'ready':
      return [
        { kind: 'status', label: 'Sudah Diambil Driver', status: 'picked_up' },
        { kind: 'status', label: 'Selesai (Pickup)', status: 'completed' },
        cancel,
      ];
    case 'picked_up':
      return [{ kind: 'status', label: 'Selesai', status: 'completed' }, cancel];
    default:
      return [];
  }
}

/** "Baru saja", "{m} menit lalu", "{h}j {m}m lalu". */
export function formatOrderAge(createdAt: string, now: number = Date.now()): string {
  const m = Math.floor((now - new Date(createdAt).getTime()) / 60000);
  if (m < 1) return 'Baru saja';
  if (m < 60) return `${m} menit lalu`;
  return `${Math.floor(m / 60)}j ${m % 60}m lalu`;
}

/** The remembered count of new orders: −1 until the first check. */
export const UNSEEN = -1;

/**
 * The new-order beep's decision for a shown count: whether to sound, and the count to remember.
 * With sound off, or before anything was remembered, the count is only remembered.
 */
export function beepCheck(remembered: number, shown: number, soundOn: boolean): { beep: boolean; remember: number } {
  if (!soundOn || remembered < 0) return { beep: false, remember: shown };
  return { beep: shown > remembered, remember: shown };
}

/** A decimal number as typed; what does not read (an empty field too) is 0. */
export function readAmount(text: string): number {
  const n = Number(text.trim());
  return Number.isFinite(n) ? n : 0;
}

export interface ManualItem {
  variantId: string | null;
  name: string;
  variantName: string;
  quantity: number;
  unitPrice: number;
  notes: string;
}

export const emptyItem = (): ManualItem => ({
  variantId: null,
  name: '',
  variantName: '',
  quantity: 1,
  unitPrice: 0,
  notes: '',
});

/** "Qty": an integer of at least 1; an unreadable entry becomes 1. */
export function readQuantity(text: string): number {
  const n = Math.floor(Number(text));
  return Number.isFinite(n) && n >= 1 ? n : 1;
}

/** "Harga Satuan": an unreadable entry becomes 0. */
export function readPrice(text: string): number {
  const n = Number(text);
  return Number.isFinite(n) ? n : 0;
}

export interface ManualTotals {
  subtotal: number;
  fee: number;
  customerPays: number;
  rate: number;
  /** Not rounded: the server rounds when it stores the order. */
  commission: number;
  net: number;
}

export function manualTotals(items: readonly ManualItem[], feeText: string, rateText: string): ManualTotals {
  const subtotal = items.reduce((sum, i) => sum + i.unitPrice * i.quantity, 0);
  const fee = readAmount(feeText);
  const rate = readAmount(rateText);
  const commission = rate > 0 ? (subtotal * rate) / 100 : 0;
  return { subtotal, fee, customerPays: subtotal + fee, rate, commission, net: subtotal - commission };
}

/** Every item named, with a quantity of at least 1 and a price above 0. */
export function itemsComplete(items: readonly ManualItem[]): boolean {
  return items.every((i) => i.name.trim() !== '' && i.quantity >= 1 && i.unitPrice > 0);
}

export interface ProductChoice {
  key: string;
  label: string;
  name: string;
  variantName: string;
  variantId: string | null;
  price: number;
}

interface PickerVariant {
  id: string;
  variant_name?: string | null;
  price?: number | null;
  online_price?: number | null;
}
export interface PickerProduct {
  id: string;
  name: string;
  price?: number | null;
  variants?: PickerVariant[] | null;
}

const rupiah = (n: number) => `Rp ${new Intl.NumberFormat('id-ID').format(n)}`;

/** The product picker's options: one per variant, priced online where the variant has its own. */
export function productChoices(products: readonly PickerProduct[]): ProductChoice[] {
  const out: ProductChoice[] = [];
  for (const p of products) {
    const variants = p.variants ?? [];
    if (variants.length === 0) {
      const price = Number(p.price ?? 0);
      out.push({
        key: p.id,
        label: `${p.name} (${rupiah(price)})`,
        name: p.name,
        variantName: '',
        variantId: null,
        price,
      });
      continue;
    }
    for (const v of variants) {
      const named = v.variant_name && v.variant_name !== 'Default' ? v.variant_name : '';
      const price = Number(v.price ?? 0);
      const online = v.online_price === null || v.online_price === undefined ? null : Number(v.online_price);
      const shown = online ?? price;
      const mark = online !== null && online !== price ? ' online' : '';
      out.push({
        key: `${p.id}:${v.id}`,
        label: `${p.name}${named ? ` — ${named}` : ''} (${rupiah(shown)}${mark})`,
        name: p.name,
        variantName: named,
        variantId: v.id,
        price: shown,
      });
    }
  }
  return out;
}

export interface ManualForm {
  platform: string;
  orderType: 'delivery' | 'pickup';
  customerName: string;
  customerPhone: string;
  customerAddress: string;
  customerNotes: string;
  driverName: string;
  driverPhone: string;
  deliveryFee: string;
  commissionRate: string;
  notes: string;
  items: ManualItem[];
}

const set = (body: Record<string, unknown>, key: string, value: string) => {
  if (value.trim() !== '') body[key] = value.trim();
};

/** The body of POST /online-orders: empty texts left out; the address and driver only for delivery. */
export function manualOrderBody(outletId: string, f: ManualForm): Record<string, unknown> {
  const body: Record<string, unknown> = { outlet_id: outletId, platform: f.platform, order_type: f.orderType };
  set(body, 'customer_name', f.customerName);
  set(body, 'customer_phone', f.customerPhone);
  if (f.orderType === 'delivery') set(body, 'customer_address', f.customerAddress);
  set(body, 'customer_notes', f.customerNotes);
  if (f.orderType === 'delivery') {
    set(body, 'driver_name', f.driverName);
    set(body, 'driver_phone', f.driverPhone);
  }
  body.delivery_fee = readAmount(f.deliveryFee);
  body.commission_rate = readAmount(f.commissionRate);
  set(body, 'notes', f.notes);
  body.items = f.items.map((i) => {
    const item: Record<string, unknown> = {
      product_name: i.name.trim(),
      quantity: i.quantity,
      unit_price: i.unitPrice,
    };
    if (i.variantId) item.variant_id = i.variantId;
    if (i.variantName.trim()) item.variant_name = i.variantName.trim();
    if (i.notes.trim()) item.notes = i.notes.trim();
    return item;
  });
  return body;
}
