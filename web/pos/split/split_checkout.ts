// The checkout's side of the split bill: the operations the dialog is lent, built on the
// checkout's own sale steps and the gateway calls.
import toast from 'react-hot-toast';
import { api } from '../../cloud/api';
import { stringifyExact } from '../../local-data/exact_json';
import { getClock } from '../../local-data/hlc';
import { LocalDb } from '../../local-data/local_db';
import { schedulePush, syncNow } from '../../local-data/sync_engine';
import { errorMessage, serverError } from '../api_errors';
import { type CheckoutContext, type CheckoutMemory, createSale } from '../checkout/sale_flow';
import {
  checkCharge,
  createCharge,
  ensureServerTransaction,
  type GatewayMemory,
  recordServerPayment,
} from '../gateway/gateway_api';
import { askOvoPhone, serverSaleInput } from '../gateway/gateway_flow';
import { writeLocalPayment } from '../writers';
import { loadHeldSplitBill, removeHeldSplitBill, saveHeldSplitBill } from './held_bills';
import { gatewayIdFor } from './split_methods';
import type { SplitOperations, SplitResult } from './split_operations';
import type { BillSplit } from './split_math';

const VOID_REASON = 'Split bill dibatalkan';

/** Voids a split bill's transaction locally (with its outbox row) and then on the service. */
export async function voidSplitTransaction(
  txnId: string,
  connected: boolean,
): Promise<'done' | 'local-failed' | { serverError: string }> {
  const now = new Date().toISOString();
  try {
    await LocalDb.tx([
      [
        "UPDATE transactions SET status = 'voided', voided_at = datetime('now'), void_reason = ? WHERE id = ?",
        [VOID_REASON, txnId],
      ],
      [
        'INSERT INTO sync_changelog (table_name, record_id, operation, change_data, hlc_timestamp) VALUES (?, ?, ?, ?, ?)',
        [
          'transactions',
          txnId,
          'update',
          stringifyExact({ id: txnId, status: 'voided', void_reason: VOID_REASON, voided_at: now }),
          getClock().now(),
        ],
      ],
    ]);
    schedulePush();
  } catch (e) {
    toast.error(`Gagal void lokal: ${errorMessage(e) ?? ''}`);
    return 'local-failed';
  }
  let failure: string | null = null;
  if (connected) {
    try {
      await api.post(`/transactions/${encodeURIComponent(txnId)}/void`, { reason: VOID_REASON });
    } catch (e) {
      failure = serverError(e) ?? errorMessage(e) ?? 'unknown';
    }
  }
  removeHeldSplitBill(txnId);
  return failure === null ? 'done' : { serverError: failure };
}

export interface SplitCheckoutHooks {
  context(): CheckoutContext;
  memory: CheckoutMemory;
  gateway: GatewayMemory;
  /** After holding: clear the cart and return to the cashier screen. */
  afterHold(): void;
  afterVoid(): void;
  onAllPaid(results: SplitResult[], received: number, transactionId: string | null, splits: BillSplit[]): Promise<void>;
}

export function splitOperations(h: SplitCheckoutHooks): SplitOperations {
  return {
    createLocalSale: () => createSale(h.context(), h.memory),
    createServerSale: async () => {
      const ctx = h.context();
      if (h.memory.saleId) return h.memory.saleId;
      if (ctx.cart.draftTxnId) return ctx.cart.draftTxnId;
      if (!ctx.outletId) {
        toast.error('Outlet belum dipilih');
        return null;
      }
      if (!ctx.connected) {
        toast.error('Pembayaran digital butuh koneksi internet');
        return null;
      }
      try {
        return await ensureServerTransaction(serverSaleInput(ctx), h.gateway);
      } catch (e) {
        toast.error(serverError(e) ?? 'Gagal membuat transaksi server');
        return null;
      }
    },
    recordOfflinePayment: async (p) => {
      await writeLocalPayment(p);
    },
    recordServerPayment,
    chargeDigital: async (method, amount, transactionId) => {
      const gatewayId = gatewayIdFor(method);
      if (!gatewayId) throw new Error(`Metode ${method} belum didukung untuk split bill.`);
      let phone: string | undefined;
      if (gatewayId === 'ewallet_ovo') {
        const asked = await askOvoPhone('Nomor HP customer untuk OVO push (+62xx):');
        if ('error' in asked) throw new Error(asked.error);
        phone = asked.phone;
      }
      try {
        await syncNow();
      } catch {
        // A local sale that is not pushed yet is refused below with the service's words.
      }
      try {
        const charge = await createCharge({
          outletId: h.context().outletId ?? '',
          txnId: transactionId,
          method: gatewayId,
          amount,
          ...(phone ? { phone } : {}),
        });
        // The part records the method as chosen, not the gateway's spelling of it.
        return { ...charge, method };
      } catch (e) {
        const status = (e as { response?: { status?: number } }).response?.status ?? '?';
        throw new Error(`/xendit-pos/payments ${status}: ${serverError(e) ?? errorMessage(e) ?? ''}`);
      }
    },
    checkCharge,
    hold: async (transactionId, mode, splits) => {
      const ctx = h.context();
      const earlier = loadHeldSplitBill(transactionId);
      let txnNumber = earlier?.txnNumber ?? null;
      if (!txnNumber) {
        const row = await LocalDb.queryOne<{ transaction_number: string | null }>(
          'SELECT transaction_number FROM transactions WHERE id = ?',
          [transactionId],
        ).catch(() => null);
        txnNumber = typeof row?.transaction_number === 'string' ? row.transaction_number : null;
      }
      saveHeldSplitBill({
        txnId: transactionId,
        outletId: ctx.outletId,
        userId: ctx.userId,
        orgId: ctx.orgId,
        txnNumber,
        total: ctx.totals.toPay,
        subtotal: ctx.totals.subtotal,
        cartItems: ctx.cart.items,
        tableNumber: ctx.cart.tableNumber,
        customerName: ctx.cart.customerName,
        mode,
        splits,
        totals: ctx.totals,
        customerId: ctx.cart.customerId,
        promos: ctx.promos,
        ...(earlier?.createdAt ? { createdAt: earlier.createdAt } : {}),
      });
      toast.success('Pembayaran ditahan. Lanjutkan dari Riwayat Pesanan kapan saja.', { duration: 4000 });
      h.afterHold();
    },
    allPaid: (results, received, transactionId, splits) => h.onAllPaid(results, received, transactionId, splits),
    voidTransaction: async (transactionId) => {
      const outcome = await voidSplitTransaction(transactionId, h.context().connected);
      if (outcome === 'local-failed') return;
      if (outcome === 'done') toast.success('Transaksi dibatalkan');
      else
        toast.error(
          `Transaksi dibatalkan secara lokal. Sinkronisasi ke server gagal: ${outcome.serverError.slice(0, 80)} — akan retry otomatis.`,
          { duration: 8000 },
        );
      h.afterVoid();
    },
  };
}
