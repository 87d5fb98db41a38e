// Which promotions apply to the cart: the cloud service decides, the page only asks.
import { api } from '../../cloud/api';
import type { CartItem } from '../../shared/cart_store';
import type { AppliedPromo } from '../receipt/receipt_types';
import { serverError } from '../api_errors';

export interface PromoRequestLine {
  variant_id: string;
  product_id: string;
  category_id: string;
  qty: number;
  unit_price: number;
  line_total: number;
}

export interface PromoRequest {
  items: PromoRequestLine[];
  subtotal: number;
  customer_id: string | null;
  promo_code: string | null;
}

export function buildPromoRequest(
  items: CartItem[],
  subtotal: number,
  customerId: string | null,
  code: string | null,
): PromoRequest {
  return {
    items: items.map((line) => ({
      variant_id: line.variantId,
      product_id: line.productId,
      category_id: line.categoryId ?? '',
      qty: line.qty,
      unit_price: line.price,
      line_total: line.price * line.qty,
    })),
    subtotal,
    customer_id: customerId,
    promo_code: code,
  };
}

export interface PromoOutcome {
  promos: AppliedPromo[];
  totalDiscount: number;
  /** Only for a typed code: the text the cashier sees. */
  message: string | null;
  /** A typed code that brought promotions is locked in. */
  lockCode: boolean;
  ok: boolean;
}

function readPromos(body: unknown): { promos: AppliedPromo[]; total: number } {
  const b = body && typeof body === 'object' ? (body as { promos?: unknown; total_discount?: unknown }) : {};
  const promos = Array.isArray(b.promos)
    ? b.promos
        .filter((p): p is Record<string, unknown> => p !== null && typeof p === 'object')
        .map((p) => ({ ...p, name: String(p.name ?? ''), discount: Number(p.discount) || 0 }))
    : [];
  const total = typeof b.total_discount === 'number' && Number.isFinite(b.total_discount) ? b.total_discount : 0;
  return { promos, total };
}

export async function applyPromotions(
  items: CartItem[],
  subtotal: number,
  customerId: string | null,
  code: string | null,
): Promise<PromoOutcome> {
  if (items.length === 0 || subtotal <= 0)
    return { promos: [], totalDiscount: 0, message: null, lockCode: false, ok: true };
  try {
    const res = await api.post('/promotions/apply', buildPromoRequest(items, subtotal, customerId, code));
    const { promos, total } = readPromos(res.data);
    if (code === null) return { promos, totalDiscount: total, message: null, lockCode: false, ok: true };
    return promos.length > 0
      ? { promos, totalDiscount: total, message: 'Kode promo diterapkan!', lockCode: true, ok: true }
      : {
          promos,
          totalDiscount: total,
          message: 'Kode promo tidak berlaku untuk pesanan ini',
          lockCode: false,
          ok: true,
        };
  } catch (e) {
    return { promos: [], totalDiscount: 0, message: code !== null ? serverError(e) : null, lockCode: false, ok: false };
  }
}
