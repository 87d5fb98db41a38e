// What the purchase-order page decides by itself: the actions an order offers, the lines a
// delivery lists and sends, and the default order date.
import type { DeliveredLine } from './po_api';
import type { PurchaseOrder, PurchaseOrderItem } from './po_types';

export interface Offers {
  addLines: boolean;
  approve: boolean;
  remove: boolean;
  order: boolean;
  cancel: boolean;
  receive: boolean;
  receiptDocuments: boolean;
  orderDocuments: boolean;
  pay: boolean;
}

export function offers(order: PurchaseOrder): Offers {
  const s = order.status;
  return {
    addLines: s === 'draft',
    approve: s === 'draft',
    remove: s === 'draft',
    order: s === 'approved',
    cancel: s === 'approved',
    receive: s === 'ordered' || s === 'partial',
    receiptDocuments: s === 'received',
    orderDocuments: (order.items ?? []).length > 0,
    pay: order.payment_status !== 'paid' && s !== 'cancelled' && s !== 'draft',
  };
}

const thousandths = (v: number) => Math.round(v * 1000) / 1000;

export interface ReceivingEntry {
  item: PurchaseOrderItem;
  received_qty: string;
  batch_number: string;
  expiry_date: string;
}

/** The lines still short, each prefilled with what is missing. */
export function receivingEntries(order: PurchaseOrder): ReceivingEntry[] {
  return (order.items ?? [])
    .filter((it) => Number(it.received_qty ?? 0) < it.quantity)
    .map((item) => ({
      item,
      received_qty: String(thousandths(item.quantity - Number(item.received_qty ?? 0))),
      batch_number: '',
      expiry_date: '',
    }));
}

/** Only the lines whose typed quantity is above 0, the quantity as a number. */
export function deliveredLines(entries: readonly ReceivingEntry[]): DeliveredLine[] {
  return entries
    .filter((e) => Number.parseFloat(e.received_qty) > 0)
    .map((e) => ({
      item_id: e.item.id,
      received_qty: Number.parseFloat(e.received_qty),
      batch_number: e.batch_number,
      expiry_date: e.expiry_date,
    }));
}

/** The received quantity's look: complete, partly there, or nothing yet. */
export function receivedTone(item: PurchaseOrderItem): 'complete' | 'partial' | 'none' {
  const got = Number(item.received_qty ?? 0);
  if (got >= item.quantity) return 'complete';
  return got > 0 ? 'partial' : 'none';
}

/** The order's default date: today in UTC, as YYYY-MM-DD. */
export function todayUtc(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
