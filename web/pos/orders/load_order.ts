// Handing a transaction back to the cashier screen: paying or editing a kitchen order, or
// continuing a held split bill.
import { useCartStore, type CartItem, type OrderType } from '../../shared/cart_store';
import type { HeldSplitBill } from '../split/held_bills';
import type { OrderRow } from './orders_api';

const ORDER_TYPES: OrderType[] = ['dine_in', 'takeaway', 'delivery'];

function orderType(v: unknown): OrderType {
  return ORDER_TYPES.includes(v as OrderType) ? (v as OrderType) : 'dine_in';
}

/** Adds each line once and sets its quantity once, so 1.5 kg stays 1.5 kg and 2 × A stays one
 *  line of 2. */
function fillLines(lines: CartItem[]): void {
  const cart = useCartStore.getState();
  for (const line of lines) {
    if (!(line.qty > 0)) continue;
    const existing = useCartStore.getState().items.find((l) => l.variantId === line.variantId);
    if (existing) cart.updateQty(line.variantId, existing.qty + line.qty);
    else {
      cart.addItem(line);
      cart.updateQty(line.variantId, line.qty);
    }
  }
}

export function linesOf(txn: OrderRow): CartItem[] {
  return (txn.items ?? []).map((i) => ({
    variantId: i.variant_id,
    productId: '',
    categoryId: null,
    name: i.product_name ?? '',
    variantName: i.variant_name ?? '',
    price: Number(i.unit_price) || 0,
    qty: Number(i.quantity) || 0,
  }));
}

export function loadOrderForPayment(txn: OrderRow): void {
  const cart = useCartStore.getState();
  cart.clear();
  cart.setOrderType(orderType(txn.order_type));
  if (txn.table_id || txn.table_number) cart.setTableInfo(txn.table_id ?? null, txn.table_number ?? '');
  if (txn.customer_id && txn.customer_name) cart.setCustomer(txn.customer_id, txn.customer_name);
  cart.setDraftTxnId(txn.id);
  fillLines(linesOf(txn));
  cart.setAutoPayment(true);
}

export function loadOrderForEdit(txn: Pick<OrderRow, 'id' | 'order_type' | 'table_number' | 'table_id'>): void {
  const cart = useCartStore.getState();
  cart.clear();
  cart.setOrderType(orderType(txn.order_type));
  if (txn.table_id || txn.table_number) cart.setTableInfo(txn.table_id ?? null, txn.table_number ?? '');
  cart.setDraftTxnId(txn.id);
}

export function loadHeldBill(bill: HeldSplitBill): void {
  const cart = useCartStore.getState();
  cart.clear();
  fillLines(bill.cartItems);
  cart.setTable(bill.tableNumber ?? '');
  // The points taken off the bill are redeemed for this customer once it is finished.
  if (bill.customerId) cart.setCustomer(bill.customerId, bill.customerName ?? '');
  cart.setSplitResumeTxnId(bill.txnId);
  cart.setAutoPayment(true);
}
