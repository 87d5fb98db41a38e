// Words and looks of the sync status: table labels, conflict resolutions and the button's state.
import type { SyncStatus } from '../sync_store';

export const SYNC_TABLE_LABELS: Readonly<Record<string, string>> = {
  products: 'Produk',
  product_variants: 'Varian Produk',
  categories: 'Kategori',
  customers: 'Pelanggan',
  transactions: 'Transaksi',
  transaction_items: 'Item Transaksi',
  payments: 'Pembayaran',
  inventory_items: 'Stok',
  shifts: 'Shift',
  fnb_tables: 'Meja',
  promotions: 'Promosi',
  chart_of_accounts: 'Bagan Akun',
  journal_entries: 'Jurnal',
  journal_entry_lines: 'Baris Jurnal',
  cash_transactions: 'Kas Masuk/Keluar',
  fiscal_periods: 'Periode Fiskal',
  tax_summaries: 'Ringkasan Pajak',
};

export function tableLabel(table: string): string {
  return Object.hasOwn(SYNC_TABLE_LABELS, table) ? SYNC_TABLE_LABELS[table] : table;
}

export function resolutionLabel(resolution: string | null | undefined): string {
  if (!resolution) return '';
  if (resolution === 'server_wins') return 'Server menang (versi server lebih baru)';
  if (resolution === 'rejected') return 'Ditolak server';
  return resolution;
}

export type SyncTone = 'grey' | 'red' | 'blue' | 'amber' | 'green';
export type SyncIcon = 'offline' | 'alert' | 'spinning' | 'pending' | 'done';

export interface SyncButtonState {
  tone: SyncTone;
  label: string;
  icon: SyncIcon;
}

/** The first rule that holds decides the button. */
export function syncButtonState(isConnected: boolean, status: SyncStatus, pending: number): SyncButtonState {
  if (!isConnected || status === 'offline')
    return { tone: 'grey', label: pending > 0 ? `Offline (${pending})` : 'Offline', icon: 'offline' };
  if (status === 'error') return { tone: 'red', label: 'Error', icon: 'alert' };
  if (status === 'pushing') return { tone: 'blue', label: 'Mengunggah...', icon: 'spinning' };
  if (status === 'pulling') return { tone: 'blue', label: 'Mengunduh...', icon: 'spinning' };
  if (status === 'pending' || pending > 0) return { tone: 'amber', label: `${pending} pending`, icon: 'pending' };
  return { tone: 'green', label: 'Tersinkron', icon: 'done' };
}

export const badgeCount = (n: number): string => (n > 99 ? '99+' : String(n));

const conflictTimeFormat = new Intl.DateTimeFormat('id-ID', {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
});

export function conflictTime(at: number | null | undefined): string {
  if (typeof at !== 'number' || !Number.isFinite(at)) return '—';
  return conflictTimeFormat.format(new Date(at));
}
