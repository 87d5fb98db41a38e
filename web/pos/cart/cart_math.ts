// Arithmetic of the cart and the checkout: whole rupiah, recomputed from scratch on every change.
import type { TaxConfig } from '../../cloud/entities';

export interface CheckoutTotalsInput {
  subtotal: number;
  taxConfig: TaxConfig | null;
  promoDiscount: number;
  /** Rupiah per loyalty point; 0 without a loyalty configuration. */
  pointsValue: number;
  /** The largest share of the bill that points may pay, in percent. */
  maxRedeemPercent?: number | null;
  pointsChosen: number;
  pointsBalance: number;
}

export interface CheckoutTotals {
  subtotal: number;
  rate: number;
  taxLabel: 'PPN' | 'Pajak';
  inclusive: boolean;
  tax: number;
  gross: number;
  promoDiscount: number;
  pointsValue: number;
  redeemablePoints: number;
  pointsUsed: number;
  pointsDiscount: number;
  toPay: number;
}

/** What the tax is called on the checkout, its receipt and the transaction history. */
export function taxLabelOf(taxConfig: TaxConfig | null): 'PPN' | 'Pajak' {
  return taxConfig?.tax_type === 'ppn' ? 'PPN' : 'Pajak';
}

export function computeTotals(input: CheckoutTotalsInput): CheckoutTotals {
  const { subtotal, taxConfig, promoDiscount, pointsValue } = input;
  const rate = typeof taxConfig?.ppn_rate === 'number' ? taxConfig.ppn_rate : 0.1;
  const inclusive = taxConfig?.include_tax === true;
  const tax = inclusive ? Math.round((subtotal * rate) / (1 + rate)) : Math.round(subtotal * rate);
  const gross = inclusive ? subtotal : subtotal + tax;
  const maxPercent = typeof input.maxRedeemPercent === 'number' ? input.maxRedeemPercent : 100;
  const redeemableAmount = Math.floor((gross * maxPercent) / 100);
  // A bill must keep at least one rupiah to pay, so points never cover all of it.
  const redeemablePoints =
    pointsValue > 0
      ? Math.max(
          0,
          Math.min(Math.floor(redeemableAmount / pointsValue), Math.floor((gross - promoDiscount - 1) / pointsValue)),
        )
      : 0;
  const pointsUsed = Math.max(0, Math.min(input.pointsChosen, redeemablePoints, input.pointsBalance));
  const pointsDiscount = pointsUsed * pointsValue;
  return {
    subtotal,
    rate,
    taxLabel: taxLabelOf(taxConfig),
    inclusive,
    tax,
    gross,
    promoDiscount,
    pointsValue,
    redeemablePoints,
    pointsUsed,
    pointsDiscount,
    toPay: Math.max(1, gross - pointsDiscount - promoDiscount),
  };
}

/** The cash amounts offered as one-tap buttons, ascending; the first is the exact amount. */
export function quickCashAmounts(toPay: number): number[] {
  const list = [toPay];
  const nextThousand = Math.ceil(toPay / 1000) * 1000;
  if (nextThousand > toPay) list.push(nextThousand);
  for (const note of [5_000, 10_000, 20_000, 50_000, 100_000]) {
    const up = Math.ceil(toPay / note) * note;
    if (up > toPay && !list.includes(up)) list.push(up);
  }
  return list.slice(0, 5).sort((a, b) => a - b);
}

/** The point choices "Maks", "50" and "100", each capped; zero and repeated values are hidden. */
export function pointChoices(redeemablePoints: number, balance: number): { label: string; points: number }[] {
  const cap = Math.max(0, Math.min(redeemablePoints, balance));
  const out: { label: string; points: number }[] = [];
  for (const [label, wanted] of [
    ['Maks', cap],
    ['50', 50],
    ['100', 100],
  ] as const) {
    const points = Math.min(wanted, cap);
    if (points > 0 && !out.some((c) => c.points === points)) out.push({ label, points });
  }
  return out;
}

/** A typed quantity: the first "," counts as a decimal point; only a finite value above 0 counts. */
export function parseQuantityText(text: string): number | null {
  const value = Number(text.trim().replace(',', '.'));
  return text.trim() !== '' && Number.isFinite(value) && value > 0 ? value : null;
}

/** How many of a variant the cart may hold: its stock rounded down; no entry means no limit. */
export function stockLimit(stock: number | undefined): number {
  return stock === undefined ? Infinity : Math.floor(stock);
}

export function canAddMore(stock: number | undefined, inCart: number): boolean {
  const limit = stockLimit(stock);
  return limit > 0 && inCart < limit;
}

export const TILE_COLOURS: readonly { bg: string; fg: string }[] = [
  { bg: '#EEF2FF', fg: '#6366F1' },
  { bg: '#FEF3C7', fg: '#D97706' },
  { bg: '#DCFCE7', fg: '#16A34A' },
  { bg: '#FEE2E2', fg: '#DC2626' },
  { bg: '#E0F2FE', fg: '#0284C7' },
  { bg: '#F3E8FF', fg: '#9333EA' },
  { bg: '#FFE4E6', fg: '#E11D48' },
  { bg: '#ECFDF5', fg: '#059669' },
  { bg: '#FFF7ED', fg: '#EA580C' },
  { bg: '#F0F9FF', fg: '#0369A1' },
];

/** The colour pair of a product tile without an image, from a hash of the name. */
export function tileColour(name: string): { bg: string; fg: string } {
  let h = 0;
  for (let i = 0; i < name.length; i += 1) h = name.charCodeAt(i) + (h << 5) - h;
  return TILE_COLOURS[Math.abs(h) % 10];
}

export function lineTotal(price: number, qty: number): number {
  return Math.round(price * qty);
}
