// The refund of one paid gateway payment: reason, note and amount (QRIS only whole).
import { useState } from 'react';
import { formatCurrency } from '../../ui/money_format';
import { ModalFrame } from '../../ui/modal_frame';
import { MAX_REFUND_NOTE, methodLabel, paymentTime, REFUND_REASONS, refundBody } from './payment_rules';
import { type GatewayPayment, refundErrorText, refundPayment } from './payments_api';

const input = 'h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm';

export function RefundDialog({
  payment,
  onClose,
  onRefunded,
}: {
  payment: GatewayPayment;
  onClose: () => void;
  onRefunded: () => void;
}) {
  const qris = payment.PaymentMethod === 'QRIS';
  const [reason, setReason] = useState(REFUND_REASONS[0].value);
  const [note, setNote] = useState('');
  const [amountText, setAmountText] = useState(String(payment.Amount));
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);

  const amount = Number(amountText);
  const amountOk = Number.isInteger(amount) && amount >= 1 && amount <= payment.Amount;

  const confirm = async () => {
    setError(null);
    setSending(true);
    try {
      await refundPayment(payment.ID, refundBody(payment, reason, note, qris ? payment.Amount : amount));
      onRefunded();
    } catch (e) {
      setError(refundErrorText(e));
    } finally {
      setSending(false);
    }
  };

  return (
    <ModalFrame
      labelledBy="refund-title"
      backdropTestId="refund-backdrop"
      onDismiss={() => {
        if (!sending) onClose();
      }}
    >
      <div className="space-y-4 p-6">
        <h2 id="refund-title" className="text-lg font-semibold">
          Refund Pembayaran
        </h2>
        <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 rounded-lg bg-[var(--surface2)] p-3 text-sm">
          <dt className="text-[var(--text2)]">Metode</dt>
          <dd className="font-medium">{methodLabel(payment.PaymentMethod)}</dd>
          <dt className="text-[var(--text2)]">Jumlah asli</dt>
          <dd className="font-medium">{formatCurrency(payment.Amount)}</dd>
          <dt className="text-[var(--text2)]">Tanggal</dt>
          <dd className="font-medium">{paymentTime(payment.CreatedAt)}</dd>
        </dl>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Alasan *
          <select className={input} value={reason} onChange={(e) => setReason(e.target.value)}>
            {REFUND_REASONS.map((r) => (
              <option key={r.value} value={r.value}>
                {r.label}
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Catatan (opsional)
          <textarea
            className="min-h-20 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm"
            maxLength={MAX_REFUND_NOTE}
            value={note}
            onChange={(e) => setNote(e.target.value)}
          />
          <span className="text-xs font-normal text-[var(--text3)]">
            Detail tambahan untuk audit (mis: nama customer, no. WA)
          </span>
        </label>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Jumlah Refund
          <input
            className={`${input} disabled:opacity-60`}
            type="number"
            min={1}
            max={payment.Amount}
            step={1}
            disabled={qris}
            value={qris ? String(payment.Amount) : amountText}
            onChange={(e) => setAmountText(e.target.value)}
          />
          <span className="text-xs font-normal text-[var(--text3)]">
            {qris ? 'QRIS hanya mendukung full refund' : `Max: ${formatCurrency(payment.Amount)}`}
          </span>
        </label>
        <p className="rounded-lg bg-amber-50 px-3 py-2 text-xs text-amber-800">
          ⚠ Refund tidak bisa dibatalkan. Dana dikembalikan ke metode pembayaran asli customer. Proses biasanya 1–14
          hari kerja tergantung bank/e-wallet.
        </p>
        {error && (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button
            type="button"
            disabled={sending}
            onClick={onClose}
            className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm disabled:opacity-50"
          >
            Batal
          </button>
          <button
            type="button"
            disabled={sending || (!qris && !amountOk)}
            onClick={() => void confirm()}
            className="rounded-lg bg-[var(--danger)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
          >
            {sending ? 'Memproses…' : 'Konfirmasi Refund'}
          </button>
        </div>
      </div>
    </ModalFrame>
  );
}
