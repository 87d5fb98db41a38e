// Requests the food-service tests repeat against a real server: the outlet's tables and stock,
// a dine-in order sent to the kitchen, and the simulated guest side of QR ordering.
import type { SignedIn } from './helpers';
import { callsAt } from './outlet_calls';

export interface Kitchen {
  base: string;
  cashier: SignedIn;
  outletId: string;
  variantIds: string[];
  /** JSON of a request as the cashier at the outlet; throws on a status that is not 2xx. */
  call<T = Record<string, unknown>>(path: string, method?: string, body?: unknown): Promise<T>;
  tableId(number: string): Promise<string>;
  /** A table of its own for one test (tests run again after a failure): its id. */
  newTable(number: string): Promise<string>;
  /** A dine-in order of one line per variant, sent by the cashier: its transaction. */
  sendOrder(tableId: string, lines?: number): Promise<{ id: string; transaction_number: string }>;
  /** A guest opens a session on the table's fresh QR link and orders one line. */
  guestOrder(tableId: string, guestName?: string): Promise<{ transaction_id: string; kitchen_order_id: string }>;
  /** The kitchen order of a transaction, whatever its status. */
  kitchenOrderOf(transactionId: string): Promise<{ id: string; status: string; items: { id: string }[] }>;
}

export async function kitchenAt(base: string): Promise<Kitchen> {
  const { session: cashier, outletId, call } = await callsAt(base, 'cashier');
  const stock = await call<{ data: { variant_id: string }[] }>(`/inventory?outlet_id=${outletId}&per_page=5`);
  const variantIds = stock.data.map((r) => r.variant_id);
  const tableId = async (number: string) => {
    const list = await call<{ data: { id: string; table_number: string }[] }>(`/tables?outlet_id=${outletId}`);
    const found = list.data.find((t) => t.table_number === number);
    if (!found) throw new Error(`no table ${number}`);
    return found.id;
  };
  let made = 0;
  return {
    base,
    cashier,
    outletId,
    variantIds,
    call,
    tableId,
    async newTable(number) {
      made += 1;
      const t = await call<{ id: string }>('/tables', 'POST', {
        table_number: `${number}-${Date.now().toString(36)}${made}`,
        location: 'indoor',
        capacity: 4,
        shape: 'square',
      });
      return t.id;
    },
    async sendOrder(tableId, lines = 1) {
      return call('/orders/send-to-kitchen', 'POST', {
        table_id: tableId,
        guest_count: 2,
        items: variantIds.slice(0, lines).map((variant_id) => ({ variant_id, quantity: 1 })),
      });
    },
    async guestOrder(tableId, guestName = 'Rina') {
      const { token } = await call<{ token: string }>(`/tables/${tableId}/qr/generate`, 'POST', {});
      const session = await call<{ session_id: string }>('/test/qr/sessions', 'POST', {
        token,
        guest_name: guestName,
        guest_count: 3,
      });
      return call('/test/qr/orders', 'POST', {
        session_id: session.session_id,
        items: [{ variant_id: variantIds[0], quantity: 1 }],
      });
    },
    async kitchenOrderOf(transactionId) {
      const list = await call<{
        data: { id: string; transaction_id: string; status: string; items: { id: string }[] }[];
      }>(`/kds/orders?outlet_id=${outletId}&status=&limit=200`);
      const found = list.data.find((o) => o.transaction_id === transactionId);
      if (!found) throw new Error(`no kitchen order for ${transactionId}`);
      return found;
    },
  };
}
