// How the loyalty page reads points history: purchase descriptions, entry types, gains, times,
// and the history's CSV.
import type { CsvCell } from '../../shared/files/csv';
import { safeFileName } from '../../shared/files/safe_file_name';
import { formatCurrency, formatNumber } from '../../ui/money_format';
import type { PointsEntry } from '../customers_api';

export type PurchaseDescription = { kind: 'purchase'; amount: string; points: string } | { kind: 'raw'; text: string };

// "Belanja 150.000 → 15 poin": the amount, a few marks between, the points.
const PURCHASE = /Belanja\s+([\d.,]+)[^\d]{0,5}?\s*(\d+)\s*poin/i;

export function parsePurchaseDescription(description: string | null | undefined): PurchaseDescription {
  const text = description ?? '';
  const m = PURCHASE.exec(text);
  if (!m) return { kind: 'raw', text };
  const digits = m[1].replace(/\D/g, '');
  const amount = Number.parseInt(digits, 10);
  return {
    kind: 'purchase',
    amount: Number.isFinite(amount) ? formatCurrency(amount) : m[1],
    points: `+${m[2]} poin`,
  };
}

export interface EntryType {
  label: string;
  look: string;
}

export const ENTRY_TYPES: Record<string, EntryType> = {
  earn: { label: 'Dapat', look: 'bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300' },
  redeem: { label: 'Tukar', look: 'bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300' },
  bonus: { label: 'Bonus', look: 'bg-sky-100 text-sky-700 dark:bg-sky-900/40 dark:text-sky-300' },
  referral: { label: 'Referral', look: 'bg-purple-100 text-purple-700 dark:bg-purple-900/40 dark:text-purple-300' },
  expiry: { label: 'Expired', look: 'bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300' },
  adjustment: { label: 'Adjust', look: 'bg-orange-100 text-orange-700 dark:bg-orange-900/40 dark:text-orange-300' },
};

/** An unknown type looks like an earning. */
export function entryType(type: string): EntryType {
  return ENTRY_TYPES[type] ?? ENTRY_TYPES.earn;
}

export const HISTORY_FILTERS = [
  { value: 'all', label: 'Semua' },
  { value: 'earn', label: 'Dapat' },
  { value: 'redeem', label: 'Tukar' },
  { value: 'bonus', label: 'Bonus' },
  { value: 'referral', label: 'Referral' },
  { value: 'adjustment', label: 'Adjust' },
] as const;

export function isGain(entry: Pick<PointsEntry, 'type' | 'points'>): boolean {
  if (entry.type === 'earn' || entry.type === 'bonus' || entry.type === 'referral') return true;
  return entry.type === 'adjustment' && entry.points > 0;
}

export function pointsText(entry: Pick<PointsEntry, 'type' | 'points'>): string {
  return `${isGain(entry) ? '+' : ''}${formatNumber(entry.points)}`;
}

const timeFormat = new Intl.DateTimeFormat('id-ID', {
  weekday: 'short',
  day: 'numeric',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
});

export function formatTime(iso: string | null | undefined): string {
  if (!iso) return '—';
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : timeFormat.format(d);
}

export const HISTORY_CSV_HEADERS = ['Tanggal', 'Tipe', 'Poin', 'Nominal', 'Keterangan', 'Ref Transaksi'] as const;

export function historyCsvRows(entries: readonly PointsEntry[]): CsvCell[][] {
  return entries.map((e) => {
    const parsed = parsePurchaseDescription(e.description);
    return [
      formatTime(e.created_at),
      e.type,
      e.points,
      parsed.kind === 'purchase' ? parsed.amount : '',
      e.description ?? '',
      e.transaction_id ?? '',
    ];
  });
}

/** "poin_" and the customer's name (or id), as one file name that stays in the chosen folder. */
export function historyFileName(name: string | null | undefined, id: string): string {
  return safeFileName(`poin_${name || id}.csv`, 'poin.csv');
}
