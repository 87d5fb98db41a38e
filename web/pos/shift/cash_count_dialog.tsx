import { useState } from 'react';
import { formatCurrency } from '../../ui/money_format';

export const CASH_TOLERANCE = 1_000;

/** The typed amount: a decimal number, 0 when empty or unreadable. */
export function readCashAmount(text: string): number {
  const n = Number.parseFloat(text.replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

interface Props {
  mode: 'open' | 'close';
  openingCash?: number;
  cashSales?: number;
  /** Resolves true when the request went through. */
  onSubmit(amount: number): Promise<boolean>;
  onClose(): void;
}

export function CashCountDialog({ mode, openingCash = 0, cashSales = 0, onSubmit, onClose }: Props) {
  const [text, setText] = useState('');
  const [armed, setArmed] = useState(false);
  const [busy, setBusy] = useState(false);
  const closing = mode === 'close';
  const expected = closing ? openingCash + cashSales : null;
  const amount = readCashAmount(text);
  const diff = expected !== null && text.trim() !== '' ? amount - expected : null;
  const large = diff !== null && Math.abs(diff) > CASH_TOLERANCE;
  const buttonText = closing ? 'Tutup Shift' : 'Buka Shift';

  const submit = async () => {
    if (busy) return;
    if (large && !armed) {
      setArmed(true);
      return;
    }
    setBusy(true);
    try {
      await onSubmit(amount);
    } finally {
      setBusy(false);
    }
  };

  const tone =
    diff === null
      ? ''
      : Math.abs(diff) <= CASH_TOLERANCE
        ? 'border-green-300 bg-green-50 text-green-800'
        : diff > 0
          ? 'border-amber-300 bg-amber-50 text-amber-800'
          : 'border-red-300 bg-red-50 text-red-800';

  return (
    <div
      className="fixed inset-0 z-[900] flex items-center justify-center bg-black/50 p-4"
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
    >
      <div
        role="dialog"
        aria-label={buttonText}
        className="w-full max-w-sm space-y-3 rounded-2xl bg-[var(--surface)] p-5 text-[var(--text)] shadow-2xl"
      >
        <h2 className="text-lg font-bold">{buttonText}</h2>
        <p className="text-sm text-[var(--text2)]">
          {closing ? 'Hitung seluruh uang tunai di laci sekarang.' : 'Hitung uang tunai di laci sebagai kas awal.'}
        </p>
        {expected !== null && (
          <div className="space-y-1 rounded-xl bg-[var(--surface2)] p-3 text-sm">
            <div className="flex justify-between">
              <span>Kas awal</span>
              <span>{formatCurrency(openingCash)}</span>
            </div>
            <div className="flex justify-between">
              <span>Revenue tunai</span>
              <span>{formatCurrency(cashSales)}</span>
            </div>
            <div className="flex justify-between font-semibold">
              <span>Kas diharapkan</span>
              <span>{formatCurrency(expected)}</span>
            </div>
          </div>
        )}
        <label className="block text-sm font-medium">
          {closing ? 'Kas Akhir (Rp)' : 'Kas Awal (Rp)'}
          <input
            autoFocus
            inputMode="decimal"
            value={text}
            readOnly={armed}
            placeholder={closing ? 'Hitung uang tunai di laci' : '0'}
            onChange={(e) => {
              setText(e.target.value);
              setArmed(false);
            }}
            onKeyDown={(e) => e.key === 'Enter' && void submit()}
            className="mt-1 w-full rounded-lg border border-[var(--border-default)] bg-[var(--bg)] px-3 py-2 text-lg"
          />
        </label>
        <p className="text-sm text-[var(--text2)]">{formatCurrency(amount)}</p>
        {diff !== null && (
          <div className={`space-y-1 rounded-xl border p-3 text-sm ${tone}`} data-testid="cash-difference">
            <div className="flex justify-between font-semibold">
              <span>Selisih</span>
              <span>
                {diff > 0 ? '+' : ''}
                {formatCurrency(diff)}
              </span>
            </div>
            {large && diff > 0 && (
              <p>Lebih {formatCurrency(diff)} dari kas diharapkan. Cek apakah ada transaksi yang belum tercatat.</p>
            )}
            {large && diff < 0 && (
              <p>
                Kurang {formatCurrency(-diff)} dari kas diharapkan. Cek apakah ada uang yang dipakai keluar tanpa
                pencatatan kas keluar.
              </p>
            )}
            {armed && <p>⚠ Selisih cukup besar. Tekan tombol {buttonText} sekali lagi untuk lanjut tutup shift.</p>}
          </div>
        )}
        <div className="flex justify-end gap-2">
          <button type="button" onClick={onClose} className="rounded-lg px-4 py-2 text-sm">
            Batal
          </button>
          <button
            type="button"
            disabled={busy}
            onClick={() => void submit()}
            className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-60"
          >
            {busy ? 'Memproses...' : armed ? `Konfirmasi ${buttonText}` : buttonText}
          </button>
        </div>
      </div>
    </div>
  );
}
