// Void or refund of a completed transaction: the PIN above the threshold, or a remote approval
// whose id goes with the action so the service can check and consume it.
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { serverError } from '../api_errors';
import { type Authority, cancelApproval, needsPin, refundOrder, requestApproval, voidOrder } from './orders_api';
import { rupiah } from './order_labels';
import { watchApproval } from './remote_approval';

interface Props {
  kind: 'void' | 'refund';
  txnId: string;
  number: string;
  total: number;
  threshold: number;
  onDone(): void;
  onCancel(): void;
}

const field = 'mt-1 w-full rounded border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1';

export function VoidRefundPanel({ kind, txnId, number, total, threshold, onDone, onCancel }: Props) {
  const [reason, setReason] = useState('');
  const [pin, setPin] = useState('');
  const [busy, setBusy] = useState(false);
  const [waiting, setWaiting] = useState<string | null>(null);
  const [rejected, setRejected] = useState(false);
  const stop = useRef<(() => void) | null>(null);
  const pinNeeded = needsPin(total, threshold);
  const grouped = new Intl.NumberFormat('id-ID').format(threshold);

  useEffect(() => () => stop.current?.(), []);

  const send = async (authority: Authority) => {
    setBusy(true);
    try {
      if (kind === 'void') await voidOrder(txnId, reason.trim(), authority);
      else await refundOrder(txnId, authority);
      toast.success(kind === 'void' ? 'Void berhasil' : 'Refund berhasil');
      onDone();
    } catch (e) {
      toast.error(serverError(e) ?? 'Gagal');
    } finally {
      setBusy(false);
    }
  };

  const submit = () => {
    if (kind === 'void' && reason.trim().length < 3) return void toast.error('Min 3 karakter');
    if (pinNeeded && pin.trim().length < 4) return void toast.error('PIN Owner/Manager wajib (min 4 digit)');
    void send({ pin: pinNeeded ? pin.trim() : '' });
  };

  const askRemote = async () => {
    if (kind === 'void' && reason.trim().length < 3) return void toast.error('Isi alasan void dulu (min 3 karakter)');
    try {
      const id = await requestApproval(
        kind === 'void' ? 'void_transaction' : 'refund_transaction',
        `${kind} ${rupiah(total)} (${number})`,
        txnId,
      );
      setRejected(false);
      setWaiting(id);
      stop.current = watchApproval(id, (end) => {
        stop.current = null;
        setWaiting(null);
        if (end === 'approved') void send({ approvalId: id });
        else if (end === 'rejected') setRejected(true);
      });
    } catch (e) {
      toast.error(serverError(e) ?? 'Gagal minta persetujuan');
    }
  };

  const withdraw = () => {
    stop.current?.();
    stop.current = null;
    if (waiting) void cancelApproval(waiting);
    setWaiting(null);
  };

  return (
    <div className="space-y-2 rounded-xl border border-[var(--border)] p-3 text-sm" data-testid={`${kind}-panel`}>
      {kind === 'void' ? (
        <label className="block">
          Alasan void (min 3 karakter)
          <input value={reason} onChange={(e) => setReason(e.target.value)} className={field} />
        </label>
      ) : (
        <p>Refund transaksi ini? Stok &amp; jurnal akan dibalik.</p>
      )}
      {pinNeeded && (
        <>
          <p className="text-amber-700">
            🔒 {kind === 'void' ? 'Void' : 'Refund'} ≥ Rp {grouped} butuh PIN Owner/Manager.
          </p>
          <label className="block">
            PIN Owner/Manager (4–8 digit)
            <input
              type="password"
              inputMode="numeric"
              maxLength={8}
              value={pin}
              onChange={(e) => setPin(e.target.value.replace(/\D/g, ''))}
              className={field}
            />
          </label>
        </>
      )}
      {waiting ? (
        <div className="flex items-center justify-between rounded bg-[var(--surface2)] p-2">
          <span>⏳ Menunggu persetujuan Owner/Manager…</span>
          <button type="button" onClick={withdraw} className="text-[var(--danger)]">
            Batal
          </button>
        </div>
      ) : (
        pinNeeded && (
          <button type="button" onClick={() => void askRemote()} className="text-[var(--accent)]">
            📡 Owner tidak di tempat? Minta persetujuan
          </button>
        )
      )}
      {rejected && <p className="text-[var(--danger)]">Permintaan persetujuan ditolak.</p>}
      <div className="flex justify-end gap-2">
        <button
          type="button"
          onClick={onCancel}
          className="rounded-lg border border-[var(--border-default)] px-3 py-1.5"
        >
          Batal
        </button>
        <button
          type="button"
          disabled={busy || !!waiting}
          onClick={submit}
          className="rounded-lg bg-[var(--danger)] px-3 py-1.5 font-semibold text-white disabled:opacity-50"
        >
          {kind === 'void' ? 'Void' : 'Refund'}
        </button>
      </div>
    </div>
  );
}
