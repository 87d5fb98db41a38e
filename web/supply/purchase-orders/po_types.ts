// A purchase order as the page reads it, and the labels of its statuses.

export interface PurchaseOrderItem {
  id: string;
  ingredient_id?: string | null;
  ingredient_name?: string | null;
  quantity: number;
  unit?: string | null;
  unit_cost: number;
  total: number;
  /** Received so far, over every delivery. */
  received_qty?: number | null;
  ingredient_unit?: string | null;
}

export interface PurchaseOrder {
  id: string;
  po_number: string;
  supplier_id?: string | null;
  supplier_name?: string | null;
  status: string;
  payment_status?: string | null;
  order_date?: string | null;
  expected_date?: string | null;
  received_date?: string | null;
  created_by_name?: string | null;
  notes?: string | null;
  subtotal: number;
  tax_amount: number;
  discount_amount: number;
  total: number;
  item_count?: number;
  items?: PurchaseOrderItem[];
}

/** The business named on documents and messages: the receipt template's identity. */
export interface StoreIdentity {
  store_name?: string | null;
  store_address?: string | null;
  store_phone?: string | null;
}

export type Tone = 'neutral' | 'blue' | 'purple' | 'orange' | 'green' | 'red';

export const PO_STATUSES: readonly { status: string; label: string; tone: Tone }[] = [
  { status: 'draft', label: 'Draft', tone: 'neutral' },
  { status: 'approved', label: 'Disetujui', tone: 'blue' },
  { status: 'ordered', label: 'Dipesan', tone: 'purple' },
  { status: 'partial', label: 'Sebagian', tone: 'orange' },
  { status: 'received', label: 'Diterima', tone: 'green' },
  { status: 'cancelled', label: 'Dibatalkan', tone: 'red' },
];

const PAYMENT_STATUSES: readonly { status: string; label: string; tone: Tone }[] = [
  { status: 'unpaid', label: 'Belum Bayar', tone: 'red' },
  { status: 'partial', label: 'Sebagian', tone: 'orange' },
  { status: 'paid', label: 'Lunas', tone: 'green' },
];

/** An unknown status shows as a draft. */
export function statusOf(status: string | null | undefined) {
  return PO_STATUSES.find((s) => s.status === status) ?? PO_STATUSES[0];
}

/** An unknown or missing payment status shows as unpaid. */
export function paymentOf(status: string | null | undefined) {
  return PAYMENT_STATUSES.find((s) => s.status === status) ?? PAYMENT_STATUSES[0];
}

export const TONE_CLASS: Record<Tone, string> = {
  neutral: 'bg-neutral-100 text-neutral-700',
  blue: 'bg-blue-50 text-blue-700',
  purple: 'bg-purple-50 text-purple-700',
  orange: 'bg-orange-50 text-orange-700',
  green: 'bg-green-50 text-green-700',
  red: 'bg-red-50 text-red-700',
};

/** "Rp " and the amount in the Indonesian number form. */
export function rupiah(amount: number | null | undefined): string {
  return `Rp ${Number(amount ?? 0).toLocaleString('id-ID')}`;
}
