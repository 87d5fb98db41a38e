// Money is whole rupiah, shown the way Indonesian readers expect ("Rp 1.234").
const currency = new Intl.NumberFormat('id-ID', {
  style: 'currency',
  currency: 'IDR',
  minimumFractionDigits: 0,
  maximumFractionDigits: 0,
});
const plain = new Intl.NumberFormat('id-ID');

export function formatCurrency(amount: number): string {
  return currency.format(amount);
}

export function formatNumber(n: number): string {
  return plain.format(n);
}

/** Short labels for tight spots: "Rp 1.5M", "Rp 2.5jt", "Rp 2K". */
export function formatCurrencyShort(amount: number): string {
  if (amount >= 1_000_000_000) return `Rp ${(amount / 1_000_000_000).toFixed(1)}M`;
  if (amount >= 1_000_000) return `Rp ${(amount / 1_000_000).toFixed(1)}jt`;
  if (amount >= 1_000) return `Rp ${(amount / 1_000).toFixed(0)}K`;
  return `Rp ${amount}`;
}

export const MoneyFormat = { formatCurrency, formatNumber, formatCurrencyShort };
