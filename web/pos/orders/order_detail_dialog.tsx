// One transaction of the history: its facts, lines and payments, its receipt, and the actions
// that change it.
import { useState } from 'react';
import toast from 'react-hot-toast';
import { useTaxConfigStore } from '../../shared/tax_config_store';
import { formatCurrency } from '../../ui/money_format';
import { taxLabelOf } from '../cart/cart_math';
import { CompDialog } from '../complimentary/comp_dialog';
import { markComplimentary } from '../complimentary/comp_api';
import type { ReceiptTransaction } from '../receipt/receipt_types';
import { ReceiptView } from '../receipt/receipt_view';
import { type HeldProgress } from '../split/held_bills';
import { paymentLabel } from '../split/split_methods';
import type { OrderRow } from './orders_api';
import { PLATFORMS, parseOnlineNotes, platformOf, shortTime, sourceLabel, statusBadge } from './order_labels';
import { VoidRefundPanel } from './void_refund_panel';

interface Props {
  txn: OrderRow;
  held: HeldProgress | undefined;
  kitchen: string | undefined;
  fnb: boolean;
  threshold: number;
  onClose(): void;
  onChanged(): void;
  onPay(): void;
  onEdit(): void;
  onResume(): void;
}

export function OrderDetailDialog({
  txn,
  held,
  kitchen,
  fnb,
  threshold,
  onClose,
  onChanged,
  onPay,
  onEdit,
  onResume,
}: Props) {
  const [action, setAction] = useState<'void' | 'refund' | null>(null);
  const [receipt, setReceipt] = useState(false);
  const [comp, setComp] = useState(false);
  const platform = platformOf(txn);
  const online = parseOnlineNotes(txn.notes);
  const payments = txn.payments ?? [];
  const number = txn.transaction_number ?? txn.id.slice(0, 8);
  const isComp = txn.is_complimentary === true || txn.is_complimentary === 1;
  const label = (m: string) => (m in PLATFORMS ? PLATFORMS[m].label : paymentLabel(m));
  const taxLabel = taxLabelOf(useTaxConfigStore((s) => s.config));

  if (receipt) {
    const cash = payments.find((p) => p.method === 'cash');
    return (
      <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
        <div
          role="dialog"
          aria-label={`Struk ${number}`}
          className="max-h-full w-full max-w-sm space-y-3 overflow-auto rounded-2xl bg-[var(--surface)] p-4 text-[var(--text)]"
        >
          <h2 className="font-bold">Struk {number}</h2>
          <div id="order-receipt">
            <ReceiptView
              txn={txn as unknown as ReceiptTransaction}
              pay={{ cashReceived: cash?.received_amount ?? null, taxLabel }}
            />
          </div>
          <div className="flex justify-end gap-2">
            <button
              type="button"
              onClick={() => printPreview(number)}
              className="rounded-lg bg-[var(--accent)] px-3 py-1.5 text-white"
            >
              Cetak
            </button>
            <button
              type="button"
              onClick={() => setReceipt(false)}
              className="rounded-lg border border-[var(--border-default)] px-3 py-1.5"
            >
              Kembali
            </button>
          </div>
        </div>
      </div>
    );
  }

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4"
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
    >
      <div
        role="dialog"
        aria-label="Detail Transaksi"
        className="max-h-full w-full max-w-lg space-y-3 overflow-auto rounded-2xl bg-[var(--surface)] p-5 text-sm text-[var(--text)]"
      >
        <h2 className="text-lg font-bold">Detail Transaksi</h2>
        {platform && online && (
          <div
            className="rounded-lg p-2"
            style={{ background: PLATFORMS[platform].bg, color: PLATFORMS[platform].color }}
          >
            <p className="font-semibold">Pesanan {PLATFORMS[platform].label}</p>
            <p>{online.orderNumber}</p>
            <p>{online.commission}</p>
            <p>{online.net}</p>
          </div>
        )}
        {txn.status === 'pending' && (
          <div className="rounded-lg bg-orange-50 p-2 text-orange-900">
            <p className="font-semibold">{fnb ? 'Pesanan Aktif di Dapur' : 'Transaksi Belum Dibayar'}</p>
            <div className="mt-1 flex gap-2">
              <button type="button" onClick={onPay} className="rounded bg-[var(--accent)] px-2 py-1 text-white">
                Bayar
              </button>
              <button type="button" onClick={onEdit} className="rounded border px-2 py-1">
                Tambah/Hapus Item
              </button>
            </div>
          </div>
        )}
        {held && (
          <div className="rounded-lg bg-amber-50 p-2 text-amber-900">
            <p className="font-semibold">Split Bill Belum Lunas</p>
            <p>
              {held.paidCount}/{held.count} split lunas
            </p>
            <p>
              Sudah dibayar {formatCurrency(held.paidAmount)} · Sisa pembayaran {formatCurrency(held.remaining)}
            </p>
            <div className="my-1 h-1.5 rounded bg-amber-200">
              <div className="h-full rounded bg-amber-600" style={{ width: `${held.percent}%` }} />
            </div>
            <button type="button" onClick={onResume} className="rounded bg-[var(--accent)] px-2 py-1 text-white">
              Lanjutkan Pembayaran
            </button>
          </div>
        )}
        <dl className="grid grid-cols-[8rem_1fr] gap-1">
          <dt>No.</dt>
          <dd>{number}</dd>
          <dt>Waktu</dt>
          <dd>{shortTime(txn.created_at)}</dd>
          <dt>Kasir</dt>
          <dd>{txn.user_name || '—'}</dd>
          <dt>Sumber</dt>
          <dd>{sourceLabel(txn, fnb)}</dd>
          {fnb && txn.table_number && (
            <>
              <dt>Meja</dt>
              <dd>{txn.table_number}</dd>
            </>
          )}
          <dt>Pelanggan</dt>
          <dd>{txn.customer_name || online?.customer || '—'}</dd>
          <dt>Status</dt>
          <dd>{statusBadge(txn, held, kitchen, fnb)}</dd>
        </dl>
        <div className="border-t border-[var(--border)] pt-2">
          {(txn.items ?? []).map((l, i) => (
            <div key={l.id ?? i} className="flex justify-between">
              <span>
                {l.product_name}{' '}
                <span className="text-[var(--text3)]">
                  {l.quantity} × {formatCurrency(l.unit_price)}
                </span>
              </span>
              <span>{formatCurrency(l.total ?? Math.round(l.quantity * l.unit_price))}</span>
            </div>
          ))}
          <div className="flex justify-between">
            <span>Subtotal</span>
            <span>{formatCurrency(txn.subtotal ?? txn.total)}</span>
          </div>
          {(txn.tax_amount ?? 0) > 0 && (
            <div className="flex justify-between">
              <span>{taxLabel}</span>
              <span>{formatCurrency(txn.tax_amount ?? 0)}</span>
            </div>
          )}
          <div className="flex justify-between font-bold">
            <span>Total</span>
            <span>{formatCurrency(txn.total)}</span>
          </div>
        </div>
        {payments.length > 1 ? (
          <div className="border-t border-[var(--border)] pt-2" data-testid="detail-payments">
            <p className="font-semibold">Split Bill — {payments.length} pembayaran</p>
            {payments.map((p, i) => (
              <div key={i} className="flex justify-between">
                <span>
                  {i + 1}. {label(p.method)}
                </span>
                <span>{formatCurrency(p.amount)}</span>
              </div>
            ))}
            <div className="flex justify-between font-bold">
              <span>Total Diterima</span>
              <span>{formatCurrency(payments.reduce((s, p) => s + p.amount, 0))}</span>
            </div>
          </div>
        ) : (
          payments.length === 1 && (
            <div className="flex justify-between border-t border-[var(--border)] pt-2" data-testid="detail-payments">
              <span>{label(payments[0].method)}</span>
              <span>{formatCurrency(payments[0].amount)}</span>
            </div>
          )
        )}
        {txn.status === 'voided' && (
          <div className="text-[var(--danger)]">
            <p>Di-void {shortTime(txn.voided_at)}</p>
            <p>Alasan: {txn.void_reason}</p>
          </div>
        )}
        {isComp && (
          <div className="rounded bg-pink-50 p-2 text-pink-900">
            <p>🎁 Complimentary — {txn.comp_category || 'tanpa kategori'}</p>
            <p>Alasan: {txn.comp_reason_note}</p>
            <p>Total Rp 0 — tidak masuk laporan revenue / PPN</p>
          </div>
        )}
        {action && (
          <VoidRefundPanel
            kind={action}
            txnId={txn.id}
            number={number}
            total={txn.total}
            threshold={threshold}
            onDone={onChanged}
            onCancel={() => setAction(null)}
          />
        )}
        <div className="flex flex-wrap justify-end gap-2">
          {txn.status !== 'pending' && (
            <button
              type="button"
              onClick={() => setReceipt(true)}
              className="rounded-lg border border-[var(--border-default)] px-3 py-1.5"
            >
              Lihat Struk
            </button>
          )}
          {txn.status === 'completed' && !action && (
            <>
              <button
                type="button"
                onClick={() => setAction('void')}
                className="rounded-lg border border-[var(--danger)] px-3 py-1.5 text-[var(--danger)]"
              >
                Void
              </button>
              <button
                type="button"
                onClick={() => setAction('refund')}
                className="rounded-lg border border-[var(--danger)] px-3 py-1.5 text-[var(--danger)]"
              >
                Refund
              </button>
            </>
          )}
          {(txn.status === 'completed' || txn.status === 'pending') && !isComp && (
            <button
              type="button"
              onClick={() => setComp(true)}
              className="rounded-lg border border-pink-400 px-3 py-1.5"
            >
              🎁 Tandai Gratis (Complimentary)
            </button>
          )}
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg border border-[var(--border-default)] px-3 py-1.5"
          >
            Tutup
          </button>
        </div>
      </div>
      {comp && (
        <CompDialog
          variant="orders"
          onCancel={() => setComp(false)}
          onConfirm={async (input) => {
            await markComplimentary(txn.id, input);
            toast.success('Transaksi ditandai sebagai gratis (complimentary). Total = Rp 0, tidak kena PPN.');
            setComp(false);
            onChanged();
          }}
        />
      )}
    </div>
  );
}

function printPreview(number: string): void {
  const source = document.getElementById('order-receipt');
  const win = window.open('', '_blank', 'width=400,height=600');
  if (!win || !source) return;
  win.document.title = `Struk ${number}`;
  const body = win.document.body;
  body.style.fontFamily = 'monospace';
  body.style.fontSize = '12px';
  body.style.margin = '20px';
  // A copy of the rendered nodes: the text arrives through the DOM, never as markup.
  body.appendChild(win.document.importNode(source, true));
  win.print();
  win.close();
}
