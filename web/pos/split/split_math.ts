// The arithmetic of a split bill: building the parts, assigning items, and deciding whether the
// bill may be paid part by part and finished.
import type { CartItem } from '../../shared/cart_store';
import { formatCurrency } from '../../ui/money_format';

export type SplitMode = 'equal' | 'amount' | 'item';

export interface BillSplit {
  id: string;
  /** Whole rupiah. */
  amount: number;
  status: 'pending' | 'paid';
  method?: string;
  cashReceived?: number;
  changeAmount?: number;
  approvalCode?: string;
  cardLast4?: string;
  referenceId?: string;
  /** Item mode: variant id to the quantity this part takes. */
  itemAssignments?: Record<string, number>;
}

export const MODE_LABELS: Record<SplitMode, string> = { equal: 'Sama Rata', amount: 'Per Nominal', item: 'Per Item' };
export const MAX_AMOUNT_SPLITS = 10;

export function splitId(): string {
  let id = '';
  while (id.length < 8) id += Math.floor(Math.random() * 36).toString(36);
  return id;
}

const part = (amount: number): BillSplit => ({ id: splitId(), amount, status: 'pending' });

export function equalSplits(total: number, people: number): BillSplit[] {
  const n = Math.min(20, Math.max(2, Math.floor(people)));
  const share = Math.floor(total / n);
  return Array.from({ length: n }, (_, i) => part(i === n - 1 ? total - share * (n - 1) : share));
}

export function amountSplits(total: number): BillSplit[] {
  return [part(total), part(0)];
}

export function itemSplits(count: number): BillSplit[] {
  const n = Math.min(6, Math.max(2, Math.floor(count)));
  return Array.from({ length: n }, () => ({ ...part(0), itemAssignments: {} }));
}

export function buildSplits(mode: SplitMode, total: number, count: number): BillSplit[] {
  if (mode === 'equal') return equalSplits(total, count);
  if (mode === 'amount') return amountSplits(total);
  return itemSplits(count);
}

export function assignedQty(splits: BillSplit[], variantId: string): number {
  return splits.reduce((s, p) => s + (p.itemAssignments?.[variantId] ?? 0), 0);
}

/** Each part's share of the grand total from the items it took; the last part absorbs the
 *  rounding once every item is assigned. */
export function recomputeItemAmounts(splits: BillSplit[], items: CartItem[], total: number): BillSplit[] {
  const price = new Map(items.map((l) => [l.variantId, l.price]));
  const raws = splits.map((p) =>
    Object.entries(p.itemAssignments ?? {}).reduce((s, [v, q]) => s + (price.get(v) ?? 0) * q, 0),
  );
  const rawTotal = raws.reduce((a, b) => a + b, 0);
  if (rawTotal === 0) return splits.map((p) => ({ ...p, amount: 0 }));
  const amounts = raws.map((r) => Math.floor((r / rawTotal) * total));
  if (allItemsAssigned(splits, items))
    amounts[amounts.length - 1] = total - amounts.slice(0, -1).reduce((a, b) => a + b, 0);
  return splits.map((p, i) => ({ ...p, amount: amounts[i] }));
}

export function allItemsAssigned(splits: BillSplit[], items: CartItem[]): boolean {
  return items.every((l) => assignedQty(splits, l.variantId) === l.qty);
}

/** "+" or "−" on a line for one part: never more than the line has left, never below 0. */
export function changeAssignment(
  splits: BillSplit[],
  items: CartItem[],
  total: number,
  partIndex: number,
  variantId: string,
  delta: 1 | -1,
): BillSplit[] {
  const line = items.find((l) => l.variantId === variantId);
  const target = splits[partIndex];
  if (!line || !target || target.status === 'paid') return splits;
  const mine = target.itemAssignments?.[variantId] ?? 0;
  const left = line.qty - assignedQty(splits, variantId);
  // Fractional quantities (weighed goods) move by what is left when less than one unit remains.
  const step = delta > 0 ? Math.min(1, left) : -Math.min(1, mine);
  if (step === 0) return splits;
  const next = splits.map((p, i) =>
    i === partIndex ? { ...p, itemAssignments: { ...p.itemAssignments, [variantId]: mine + step } } : p,
  );
  return recomputeItemAmounts(next, items, total);
}

/** "Bagi rata" on a line over the unpaid parts' shares; the first parts take one more. */
export function spreadLine(splits: BillSplit[], items: CartItem[], total: number, variantId: string): BillSplit[] {
  const line = items.find((l) => l.variantId === variantId);
  if (!line || splits.some((p) => p.status === 'paid')) return splits;
  const m = splits.length;
  const whole = Math.floor(line.qty);
  const base = Math.floor(whole / m);
  const extra = whole - base * m;
  const fraction = line.qty - whole;
  const next = splits.map((p, i) => {
    let q = base + (i < extra ? 1 : 0);
    if (i === m - 1) q += fraction;
    return { ...p, itemAssignments: { ...p.itemAssignments, [variantId]: q } };
  });
  return recomputeItemAmounts(next, items, total);
}

export function setPartAmount(splits: BillSplit[], index: number, value: number): BillSplit[] {
  const amount = Math.max(0, Math.floor(Number.isFinite(value) ? value : 0));
  return splits.map((p, i) => (i === index && p.status !== 'paid' ? { ...p, amount } : p));
}

export type Edited = { ok: true; splits: BillSplit[] } | { ok: false; error: string };

export function addAmountPart(splits: BillSplit[]): Edited {
  if (splits.length >= MAX_AMOUNT_SPLITS) return { ok: false, error: 'Maks. 10 split' };
  return { ok: true, splits: [...splits, part(0)] };
}

export function removeAmountPart(splits: BillSplit[], index: number): Edited {
  if (splits.length <= 2) return { ok: false, error: 'Minimal 2 split' };
  if (splits[index]?.status === 'paid') return { ok: false, error: 'Split sudah dibayar, tidak bisa dihapus' };
  return { ok: true, splits: splits.filter((_, i) => i !== index) };
}

export function autoBalance(splits: BillSplit[], total: number): Edited {
  const others = splits.slice(0, -1).reduce((s, p) => s + p.amount, 0);
  const last = total - others;
  if (last < 0) return { ok: false, error: 'Total split sudah melebihi grand total' };
  return { ok: true, splits: splits.map((p, i) => (i === splits.length - 1 ? { ...p, amount: last } : p)) };
}

export interface SplitFigures {
  assigned: number;
  paid: number;
  remaining: number;
  paidCount: number;
  /** Every part is paid or has nothing to pay. */
  allSettled: boolean;
  /** The parts add up to the grand total, and in item mode every item is assigned. */
  exact: boolean;
  /** The bill may be finished: every part settled and the money all taken. */
  finishable: boolean;
}

export function splitFigures(splits: BillSplit[], total: number, mode: SplitMode, items: CartItem[]): SplitFigures {
  const assigned = splits.reduce((s, p) => s + p.amount, 0);
  const paidParts = splits.filter((p) => p.status === 'paid');
  const paid = paidParts.reduce((s, p) => s + p.amount, 0);
  const allSettled = splits.length > 0 && splits.every((p) => p.status === 'paid' || p.amount <= 0);
  const exact = assigned === total && (mode !== 'item' || allItemsAssigned(splits, items));
  return {
    assigned,
    paid,
    remaining: Math.max(0, total - paid),
    paidCount: paidParts.length,
    allSettled,
    exact,
    finishable: allSettled && exact && paid === total,
  };
}

/** Why a part may not be paid yet, or null when it may. */
export function choosePartError(
  splits: BillSplit[],
  index: number,
  total: number,
  mode: SplitMode,
  items: CartItem[],
): string | null {
  const p = splits[index];
  if (!p || p.amount <= 0) return 'Nominal split harus lebih dari 0';
  const f = splitFigures(splits, total, mode, items);
  if (mode === 'item' && !f.exact) return 'Semua item harus dibagikan ke split sebelum dibayar';
  if (mode === 'amount' && !f.exact) return `Total split harus tepat ${formatCurrency(total)}`;
  return null;
}

/** The part's amount, then the amount rounded up to each note, first five ascending. */
export function splitQuickAmounts(amount: number): number[] {
  const list = [amount];
  for (const step of [1000, 5000, 10000, 20000, 50000, 100000]) {
    const up = Math.ceil(amount / step) * step;
    if (up > amount && !list.includes(up)) list.push(up);
  }
  return list.slice(0, 5).sort((a, b) => a - b);
}
