// Small fixtures for the tests of this folder: rows put straight into the local store, and
// sales written the way the cashier's writer writes them (rows plus outbox rows, one tx).
import { getClock } from '../local-data/hlc';
import { LocalDb, type SqlParam, type Statement } from '../local-data/local_db';

export async function insertRows(table: string, rows: Record<string, SqlParam>[]): Promise<void> {
  if (rows.length === 0) return;
  await LocalDb.batch(
    rows.map((row) => {
      const columns = Object.keys(row);
      return [
        `INSERT INTO ${table} (${columns.join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`,
        columns.map((c) => row[c]),
      ] as Statement;
    }),
  );
}

export interface TestSale {
  id: string;
  itemIds: string[];
  paymentId: string;
  hlc: bigint;
}

let serial = 0;

/** One cash sale of `lines` lines (variant ids), with its payment, into the local store and
 *  the outbox. */
export async function writeTestSale(opts: {
  orgId: string;
  outletId: string;
  userId: string;
  variants: string[];
  price?: number;
}): Promise<TestSale> {
  serial += 1;
  const id = crypto.randomUUID();
  const hlc = getClock().now();
  const now = new Date().toISOString();
  const price = opts.price ?? 15000;
  const total = price * opts.variants.length;
  const number = `TRX-0000-20290301-${serial.toString(16).padStart(4, '0')}`;
  const itemIds = opts.variants.map(() => crypto.randomUUID());
  const outbox = (table: string, record: string, operation: string, data: object): Statement => [
    'INSERT INTO sync_changelog (table_name, record_id, operation, change_data, hlc_timestamp) VALUES (?, ?, ?, ?, ?)',
    [table, record, operation, JSON.stringify(data), hlc],
  ];
  const txn = {
    id,
    org_id: opts.orgId,
    outlet_id: opts.outletId,
    user_id: opts.userId,
    customer_id: null,
    transaction_number: number,
    status: 'completed',
    type: 'sale',
    subtotal: total,
    discount_amount: 0,
    tax_amount: 0,
    total,
    order_type: 'takeaway',
    source: 'pos',
    integrity_hash: 'f'.repeat(64),
    created_at: now,
    completed_at: now,
  };
  const statements: Statement[] = [
    [
      'INSERT INTO transactions (id, org_id, outlet_id, user_id, transaction_number, status, type, subtotal, total, order_type, source, crdt_clock, hlc_timestamp, is_synced, integrity_hash, created_at, completed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)',
      [
        id,
        opts.orgId,
        opts.outletId,
        opts.userId,
        number,
        'completed',
        'sale',
        total,
        total,
        'takeaway',
        'pos',
        hlc,
        hlc,
        txn.integrity_hash,
        now,
        now,
      ],
    ],
  ];
  opts.variants.forEach((variantId, i) => {
    statements.push([
      'INSERT INTO transaction_items (id, transaction_id, variant_id, product_name, quantity, unit_price, total, sort_order) VALUES (?, ?, ?, ?, 1, ?, ?, ?)',
      [itemIds[i], id, variantId, `Produk ${i}`, price, price, i],
    ]);
    statements.push([
      'UPDATE inventory_items SET quantity = MAX(0, quantity - ?), updated_at = ? WHERE variant_id = ? AND outlet_id = ?',
      [1, now, variantId, opts.outletId],
    ]);
  });
  statements.push(outbox('transactions', id, 'insert', txn));
  opts.variants.forEach((variantId, i) => {
    statements.push(
      outbox('transaction_items', itemIds[i], 'insert', {
        id: itemIds[i],
        transaction_id: id,
        variant_id: variantId,
        product_name: `Produk ${i}`,
        quantity: 1,
        unit_price: price,
        total: price,
        sort_order: i,
      }),
    );
  });
  opts.variants.forEach((variantId) => {
    statements.push(
      outbox('inventory_items', `${variantId}_${opts.outletId}`, 'update', {
        variant_id: variantId,
        outlet_id: opts.outletId,
        delta_qty: -1,
        reason: 'sale',
        transaction_id: id,
      }),
    );
  });
  await LocalDb.tx(statements);

  const paymentId = crypto.randomUUID();
  const paymentHlc = getClock().now();
  const payment = {
    id: paymentId,
    transaction_id: id,
    method: 'cash',
    amount: total,
    received_amount: total,
    change_amount: 0,
    status: 'completed',
    created_at: now,
  };
  await LocalDb.tx([
    [
      'INSERT INTO payments (id, transaction_id, method, amount, received_amount, change_amount, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
      [paymentId, id, 'cash', total, total, 0, 'completed', now],
    ],
    [
      'INSERT INTO sync_changelog (table_name, record_id, operation, change_data, hlc_timestamp) VALUES (?, ?, ?, ?, ?)',
      ['payments', paymentId, 'insert', JSON.stringify(payment), paymentHlc],
    ],
  ]);
  return { id, itemIds, paymentId, hlc };
}
