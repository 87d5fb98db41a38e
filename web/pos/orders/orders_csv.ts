// The history's "Export": the rows of the current page as a CSV table.
import { parseOnlineNotes, PLATFORMS, platformOf, shortTime, statusFilters } from './order_labels';
import type { OrderRow } from './orders_api';

const ORDER_TYPES: Record<string, string> = { dine_in: 'Dine In', takeaway: 'Take Away', delivery: 'Delivery' };

export interface OrdersCsv {
  headers: string[];
  rows: (string | number)[][];
}

export function ordersCsv(list: readonly OrderRow[], fnb: boolean): OrdersCsv {
  const labels = statusFilters(fnb);
  const headers = fnb
    ? ['No', 'Waktu', 'Kasir', 'Tipe', 'Sumber', 'Meja', 'Pelanggan', 'Total', 'Status']
    : ['No', 'Waktu', 'Kasir', 'Sumber', 'Pelanggan', 'Total', 'Status'];
  const rows = list.map((t) => {
    const platform = platformOf(t);
    const source = platform ? PLATFORMS[platform].label : parseOnlineNotes(t.notes) ? 'Online' : 'POS';
    const customer = t.customer_name || parseOnlineNotes(t.notes)?.customer || '';
    const status = labels.find((f) => f.id !== '' && f.id === t.status)?.label ?? t.status;
    const number = t.transaction_number ?? t.id;
    const when = shortTime(t.created_at);
    const cashier = t.user_name ?? '';
    return fnb
      ? [
          number,
          when,
          cashier,
          ORDER_TYPES[t.order_type ?? ''] ?? t.order_type ?? '',
          source,
          t.table_number ?? '',
          customer,
          t.total,
          status,
        ]
      : [number, when, cashier, source, customer, t.total, status];
  });
  return { headers, rows };
}
