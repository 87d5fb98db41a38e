// Stores a sale the cashier completed by itself: the transaction, its lines, the stock, the
// open shift's totals and the outbox rows, in one database transaction, so the sale is either
// all there and queued for the cloud service, or not there at all.
import { cancelDraftSave } from '../cart/draft_cart';
import { storedDeviceId } from '../../local-data/device_id';
import { getClock } from '../../local-data/hlc';
import { LocalDb, type Statement } from '../../local-data/local_db';
import { stringifyExact } from '../../local-data/exact_json';
import { schedulePush } from '../../local-data/sync_engine';
import { insertStatement } from '../../local-data/tables';
import type { CartItem, OrderType } from '../../shared/cart_store';
import { hmacSha256Hex, INTEGRITY_FALLBACK_KEY, integrityMessage } from './integrity_hash';
import { makeTransactionNumber } from './transaction_number';

/** What the checkout hands over; money in whole rupiah. */
export interface LocalSaleInput {
  orgId: string;
  outletId: string;
  userId: string;
  outletCode?: string | null;
  customerId: string | null;
  orderType: OrderType;
  tableNumber?: string;
  tableId?: string | null;
  guestCount?: number;
  notes?: string;
  items: CartItem[];
  subtotal: number;
  discountAmount: number;
  discountType?: 'promo' | 'loyalty';
  discountReason?: string;
  taxAmount: number;
  serviceCharge?: number;
  rounding?: number;
  total: number;
  source?: string;
}

/** What a sale needs beyond its input; drawn fresh for every sale. */
export interface SaleStamp {
  id: string;
  clock: bigint;
  number: string;
  now: string;
  lineIds: string[];
  /** The stored device id, or null before the device is registered. */
  deviceId: string | null;
  hash: string;
}

const OUTBOX_INSERT =
  'INSERT INTO sync_changelog (table_name, record_id, operation, change_data, hlc_timestamp) VALUES (?, ?, ?, ?, ?)';

function outbox(
  table: string,
  recordId: string,
  operation: 'insert' | 'update',
  data: object,
  clock: bigint,
): Statement {
  return [OUTBOX_INSERT, [table, recordId, operation, stringifyExact(data), clock]];
}

/** Quantities summed per variant, in the order each variant first appears. */
export function quantitiesByVariant(items: readonly CartItem[]): Map<string, number> {
  const sums = new Map<string, number>();
  for (const item of items) sums.set(item.variantId, (sums.get(item.variantId) ?? 0) + item.qty);
  return sums;
}

const present = (text: string | undefined): string | undefined => (text ? text : undefined);

/** The statements of one sale, in the order they run. */
export function saleStatements(input: LocalSaleInput, stamp: SaleStamp): Statement[] {
  const { id, clock, number, now } = stamp;
  const statements: Statement[] = [
    insertStatement('transactions', {
      id,
      org_id: input.orgId,
      outlet_id: input.outletId,
      device_id: stamp.deviceId,
      user_id: input.userId,
      customer_id: input.customerId ?? null,
      transaction_number: number,
      status: 'completed',
      type: 'sale',
      subtotal: input.subtotal,
      discount_amount: input.discountAmount,
      discount_type: input.discountType ?? null,
      discount_reason: input.discountReason ?? null,
      tax_amount: input.taxAmount,
      service_charge: input.serviceCharge ?? 0,
      rounding: input.rounding ?? 0,
      total: input.total,
      table_number: input.tableNumber ?? null,
      table_id: input.tableId ?? null,
      guest_count: input.guestCount ?? null,
      order_type: input.orderType,
      notes: input.notes ?? null,
      source: input.source ?? 'pos',
      crdt_clock: clock,
      hlc_timestamp: clock,
      is_synced: 0,
      integrity_hash: stamp.hash,
      created_at: now,
      completed_at: now,
    }),
  ];

  input.items.forEach((item, i) => {
    statements.push(
      insertStatement('transaction_items', {
        id: stamp.lineIds[i],
        transaction_id: id,
        variant_id: item.variantId,
        product_name: item.name,
        variant_name: item.variantName || null,
        quantity: item.qty,
        unit_price: item.price,
        discount_amount: 0,
        tax_amount: 0,
        total: Math.round(item.price * item.qty),
        sort_order: i,
      }),
    );
  });

  // One decrement per variant: a variant on two lines is sold once with the summed quantity.
  const sold = quantitiesByVariant(input.items);
  for (const [variantId, qty] of sold) {
    statements.push([
      'UPDATE inventory_items SET quantity = MAX(0, quantity - ?), updated_at = ? WHERE variant_id = ? AND outlet_id = ?',
      [qty, now, variantId, input.outletId],
    ]);
  }

  statements.push([
    "UPDATE shifts SET total_transactions = total_transactions + 1, total_revenue = total_revenue + ? WHERE outlet_id = ? AND user_id = ? AND status = 'open'",
    [input.total, input.outletId, input.userId],
  ]);

  statements.push(
    outbox(
      'transactions',
      id,
      'insert',
      {
        id,
        org_id: input.orgId,
        outlet_id: input.outletId,
        user_id: input.userId,
        customer_id: input.customerId,
        transaction_number: number,
        status: 'completed',
        type: 'sale',
        subtotal: input.subtotal,
        discount_amount: input.discountAmount,
        tax_amount: input.taxAmount,
        total: input.total,
        order_type: input.orderType,
        table_number: present(input.tableNumber),
        notes: present(input.notes),
        source: input.source ?? 'pos',
        integrity_hash: stamp.hash,
        created_at: now,
        completed_at: now,
      },
      clock,
    ),
  );

  input.items.forEach((item, i) => {
    const lineId = stamp.lineIds[i];
    statements.push(
      outbox(
        'transaction_items',
        lineId,
        'insert',
        {
          id: lineId,
          transaction_id: id,
          variant_id: item.variantId,
          product_name: item.name,
          variant_name: present(item.variantName),
          quantity: item.qty,
          unit_price: item.price,
          // Unrounded: the cloud service keeps fractional rupiah on lines.
          total: item.price * item.qty,
          sort_order: i,
        },
        clock,
      ),
    );
  });

  for (const [variantId, qty] of sold) {
    statements.push(
      outbox(
        'inventory_items',
        `${variantId}_${input.outletId}`,
        'update',
        { variant_id: variantId, outlet_id: input.outletId, delta_qty: -qty, reason: 'sale', transaction_id: id },
        clock,
      ),
    );
  }

  statements.push(['DELETE FROM draft_carts WHERE id = ?', [`cart_${input.userId}_${input.outletId}`]]);
  return statements;
}

/** Stores the sale and answers its id; rejects with the store's error text, leaving nothing. */
export async function writeLocalSale(input: LocalSaleInput): Promise<string> {
  const id = crypto.randomUUID();
  const clock = getClock().now();
  const number = makeTransactionNumber(input.outletCode);
  const now = new Date().toISOString();
  // Kept in memory after the first sale: a sale never fails on it.
  const deviceId = await storedDeviceId();
  const hash = await hmacSha256Hex(
    deviceId ?? INTEGRITY_FALLBACK_KEY,
    integrityMessage(
      id,
      input.total,
      input.items.map((item) => ({ variantId: item.variantId, qty: item.qty, price: item.price })),
      clock,
    ),
  );
  const lineIds = input.items.map(() => crypto.randomUUID());

  const statements = saleStatements(input, { id, clock, number, now, lineIds, deviceId, hash });
  // A save already on its way would put the sold cart back after the delete above.
  cancelDraftSave();
  await LocalDb.tx(statements);
  schedulePush();
  return id;
}
