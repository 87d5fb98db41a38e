import { formatNumber } from '../ui/money_format';

/** Amounts on the journal screens: "Rp " and the id-ID number. */
export function rupiah(v: number): string {
  return `Rp ${formatNumber(v)}`;
}
