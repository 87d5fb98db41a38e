// The waiting and expired views of a gateway charge, shared by the checkout and the split bill.
import { useState } from 'react';
import { QRCodeSVG } from 'qrcode.react';
import { formatCurrency } from '../../ui/money_format';
import type { GatewayCharge } from './gateway_api';

export function GatewayWaiting({
  title,
  amount,
  charge,
  onCancel,
}: {
  title: string;
  amount: number;
  charge: GatewayCharge;
  onCancel(): void;
}) {
  const [copied, setCopied] = useState(false);
  const copy = async () => {
    if (!charge.accountNumber) return;
    try {
      await navigator.clipboard.writeText(charge.accountNumber);
      setCopied(true);
    } catch {
      setCopied(false);
    }
  };
  // A dynamic QRIS is a code to scan; an e-wallet answers a link, which is shown as text only.
  const drawQr = charge.method === 'qris' && charge.qrString;
  return (
    <div className="space-y-3 text-center" data-testid="gateway-waiting">
      <p className="font-bold">{title}</p>
      <p className="text-2xl font-bold text-[var(--accent)]">{formatCurrency(amount)}</p>
      {charge.accountNumber ? (
        <div className="rounded-xl bg-[var(--surface2)] p-3">
          <p className="text-xs font-semibold">{(charge.bankName ?? '').toUpperCase()} Virtual Account</p>
          <p className="font-mono text-lg" data-testid="va-number">
            {charge.accountNumber}
          </p>
          <button type="button" onClick={() => void copy()} className="text-xs text-[var(--accent)]">
            {copied ? 'Disalin!' : 'Salin'}
          </button>
        </div>
      ) : (
        charge.qrString && (
          <div className="flex items-center justify-center gap-3">
            {drawQr && <QRCodeSVG value={charge.qrString} size={180} marginSize={2} data-testid="gateway-qr" />}
            <p
              className="max-w-[12rem] break-all text-left font-mono text-[10px] text-[var(--text2)]"
              data-testid="gateway-qr-text"
            >
              {charge.qrString}
            </p>
          </div>
        )
      )}
      <p className="text-xs text-[var(--text3)]">Dicek otomatis setiap 3 detik</p>
      <button
        type="button"
        onClick={onCancel}
        className="rounded-lg border border-[var(--border-default)] px-4 py-1.5 text-sm"
      >
        Batalkan
      </button>
    </div>
  );
}

export function GatewayExpired({ retryLabel, onRetry }: { retryLabel: string; onRetry(): void }) {
  return (
    <div className="space-y-2 rounded-xl bg-[var(--bg-danger,#fee2e2)] p-4 text-center" data-testid="gateway-expired">
      <p className="font-bold">Pembayaran Expired</p>
      <p className="text-sm">Waktu pembayaran habis atau dibatalkan</p>
      <button
        type="button"
        onClick={onRetry}
        className="rounded-lg bg-[var(--accent)] px-4 py-1.5 text-sm font-semibold text-white"
      >
        {retryLabel}
      </button>
    </div>
  );
}
