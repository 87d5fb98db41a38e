// Stores one payment of a local sale with its outbox row, in a database transaction of its own.
import { stringifyExact } from '../../local-data/exact_json';
import { getClock } from '../../local-data/hlc';
import { LocalDb } from '../../local-data/local_db';
import { schedulePush } from '../../local-data/sync_engine';
import { insertStatement } from '../../local-data/tables';

export interface LocalPaymentInput {
  transactionId: string;
  /** A payment-method id: "cash", "qris_toko", "edc_debit", "edc_credit", "edc_gpn", "credit", ... */
  method: string;
  amount: number;
  receivedAmount?: number;
  changeAmount?: number;
  referenceId?: string;
  approvalCode?: string;
  status?: string;
  cardLastFour?: string;
  cardBrand?: string;
}

/** Stores the payment and answers its id; rejects with the store's error text, leaving nothing. */
export async function writeLocalPayment(input: LocalPaymentInput): Promise<string> {
  const id = crypto.randomUUID();
  const clock = getClock().now();
  const now = new Date().toISOString();
  const row = {
    id,
    transaction_id: input.transactionId,
    method: input.method,
    amount: input.amount,
    // 0 received is a value of its own, not a missing one.
    received_amount: input.receivedAmount ?? input.amount,
    change_amount: input.changeAmount ?? 0,
    reference_id: input.referenceId ?? null,
    approval_code: input.approvalCode ?? null,
    status: input.status ?? 'completed',
    card_last_four: input.cardLastFour ?? null,
    card_brand: input.cardBrand ?? null,
    created_at: now,
  };
  // The outbox leaves out what the caller did not give; the local row holds NULL there.
  const change = {
    ...row,
    reference_id: input.referenceId,
    approval_code: input.approvalCode,
    card_last_four: input.cardLastFour,
    card_brand: input.cardBrand,
  };
  await LocalDb.tx([
    insertStatement('payments', row),
    [
      'INSERT INTO sync_changelog (table_name, record_id, operation, change_data, hlc_timestamp) VALUES (?, ?, ?, ?, ?)',
      ['payments', id, 'insert', stringifyExact(change), clock],
    ],
  ]);
  schedulePush();
  return id;
}
