// How the stock documents (opname sessions, transfers) show their numbers and times, and read
// the reasons their prompts ask for.
import { formatCurrency } from '../ui/money_format';

const quantity = new Intl.NumberFormat('id-ID', { maximumFractionDigits: 3 });
const dateTime = new Intl.DateTimeFormat('id-ID', {
  day: 'numeric',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
});

/** At most three decimals. */
export function formatQty(n: number | null | undefined): string {
  return quantity.format(Number(n ?? 0));
}

/** Rupiah with its sign: "+Rp 2.000", "-Rp 8.000", "Rp 0". */
export function formatSignedCurrency(v: number): string {
  return v > 0 ? `+${formatCurrency(v)}` : formatCurrency(v);
}

/** A quantity with its sign: "+1", "-2,5", "0". */
export function formatSignedQty(v: number): string {
  return v > 0 ? `+${formatQty(v)}` : formatQty(v);
}

/** Day, short month, year, hours and minutes; "—" without a time. */
export function formatDateTime(iso: string | null | undefined): string {
  if (!iso) return '—';
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? '—' : dateTime.format(d);
}

/** The product as a row shows it: "Kopi — Besar", or the name alone. */
export function productLabel(item: { product_name?: string | null; variant_name?: string | null }): string {
  const name = item.product_name || '—';
  return item.variant_name ? `${name} — ${item.variant_name}` : name;
}

/** A failed export's message: the error's own, or "unknown". */
export function failureMessage(error: unknown): string {
  return error instanceof Error && error.message ? error.message : 'unknown';
}

/** A prompt's answer as a reason: trimmed, at least three characters, else nothing. */
export function reasonFrom(answer: string | null): string | null {
  const reason = (answer ?? '').trim();
  return reason.length >= 3 ? reason : null;
}
