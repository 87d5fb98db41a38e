// What the stock page reads from a row and a movement: its status, the movement's label and
// badge, the checks of the adjust dialog and the CSV of the shown rows.
import type { CsvCell } from '../shared/files/csv';
import type { BadgeVariant } from '../ui/table_kit';
import type { InventoryItem } from './catalogue_api';
import { readDecimal } from './product_rules';

export type StockStatus = 'Habis' | 'Menipis' | 'Aman';

export function stockStatus(item: Pick<InventoryItem, 'quantity' | 'min_stock'>): StockStatus {
  const quantity = Number(item.quantity);
  const min = Number(item.min_stock ?? 0);
  if (quantity <= 0) return 'Habis';
  if (min > 0 && quantity <= min) return 'Menipis';
  return 'Aman';
}

export const STATUS_BADGE: Record<StockStatus, BadgeVariant> = { Habis: 'danger', Menipis: 'warning', Aman: 'success' };

export const MOVEMENT_TYPES: Readonly<Record<string, { label: string; badge: BadgeVariant }>> = {
  adjustment: { label: 'Penyesuaian', badge: 'neutral' },
  purchase: { label: 'Pembelian', badge: 'success' },
  sale: { label: 'Penjualan', badge: 'warning' },
  waste: { label: 'Waste', badge: 'danger' },
  production: { label: 'Produksi', badge: 'info' },
};

/** What the adjustment form offers: every type but sales. */
export const ADJUSTMENT_TYPES = ['adjustment', 'purchase', 'waste', 'production'] as const;

/** An unknown type shows as it came, with the neutral badge. */
export function movementLook(type: string): { label: string; badge: BadgeVariant } {
  return Object.hasOwn(MOVEMENT_TYPES, type) ? MOVEMENT_TYPES[type] : { label: type, badge: 'neutral' };
}

/** The signed amount of an adjustment; null (refused) when it does not read or is 0. */
export function adjustmentAmount(text: string): number | null {
  const n = readDecimal(text);
  return n === null || n === 0 ? null : n;
}

/** A minimum stock; null (refused) when it does not read or is below 0. */
export function minimumStock(text: string): number | null {
  const n = readDecimal(text);
  return n === null || n < 0 ? null : n;
}

export const INVENTORY_CSV_HEADERS = ['Produk', 'SKU', 'Stok', 'Min Stok', 'Unit', 'Status'];

export function inventoryCsvRows(items: readonly InventoryItem[]): CsvCell[][] {
  return items.map((i) => [
    i.product_name ?? '',
    i.sku ?? '',
    Number(i.quantity),
    Number(i.min_stock ?? 0),
    i.unit ?? '',
    stockStatus(i),
  ]);
}
