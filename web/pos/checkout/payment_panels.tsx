import { useState } from 'react';
import { formatCurrency } from '../../ui/money_format';
import { NumericKeypad } from '../../ui/numeric_keypad';
import { quickCashAmounts } from '../cart/cart_math';
import {
  cardPayment,
  cashPayment,
  type Checked,
  creditPayment,
  creditRemaining,
  type CustomerCredit,
  PAYMENT_TERMS,
  qrisTokoPayment,
} from './counter_payments';
import { CARD_HEADINGS, type CardMethodId } from './payment_methods';

export interface PanelProps {
  toPay: number;
  processing: boolean;
  onPay(checked: Checked, received: number, creditTerms?: string): void;
}

const payButton = 'w-full rounded-xl bg-[var(--accent)] py-3 font-semibold text-white disabled:opacity-50';

export function CashPanel({ toPay, processing, onPay }: PanelProps) {
  const [keyed, setKeyed] = useState('');
  const received = keyed === '' ? 0 : Number.parseInt(keyed, 10) || 0;
  const change = received - toPay;
  return (
    <div className="space-y-3" data-testid="cash-panel">
      <div className="flex justify-between text-sm">
        <span>Total Bayar</span>
        <span className="font-bold">{formatCurrency(toPay)}</span>
      </div>
      <div className="rounded-xl bg-[var(--surface2)] p-3">
        <p className="text-xs text-[var(--text2)]">Diterima</p>
        <p className="text-2xl font-bold" data-testid="cash-received">
          {received > 0 ? formatCurrency(received) : 'Rp 0'}
        </p>
        {received > 0 && change > 0 && (
          <p className="text-sm text-[var(--success)]">Kembalian: {formatCurrency(change)}</p>
        )}
        {received > 0 && change < 0 && (
          <p className="text-sm text-[var(--danger)]">Kurang: {formatCurrency(-change)}</p>
        )}
      </div>
      <div className="flex flex-wrap gap-1">
        {quickCashAmounts(toPay).map((amount) => (
          <button
            key={amount}
            type="button"
            onClick={() => setKeyed(String(amount))}
            className="rounded-lg border border-[var(--border-default)] px-2 py-1 text-xs"
          >
            {amount === toPay ? 'Uang Pas' : formatCurrency(amount)}
          </button>
        ))}
      </div>
      <NumericKeypad value={keyed} onChange={setKeyed} />
      <button
        type="button"
        className={payButton}
        disabled={processing || received < toPay}
        onClick={() => onPay(cashPayment(toPay, received), received)}
      >
        {processing ? 'Memproses...' : `Bayar Tunai — ${formatCurrency(toPay)}`}
      </button>
    </div>
  );
}

export function QrisTokoPanel({ toPay, processing, onPay, imageUrl }: PanelProps & { imageUrl: string | null }) {
  const [confirmed, setConfirmed] = useState(false);
  if (!imageUrl) {
    return (
      <div className="rounded-xl bg-[var(--surface2)] p-6 text-center text-sm">
        <p className="font-semibold">QRIS Belum Diatur</p>
        <p className="text-[var(--text2)]">Upload QRIS di Pengaturan</p>
      </div>
    );
  }
  return (
    <div className="space-y-3 text-center">
      <img src={imageUrl} alt="QRIS Toko" className="mx-auto h-56 w-56 object-contain" />
      <p className="text-sm font-medium">Minta pelanggan scan QR di atas</p>
      <p className="text-xs text-[var(--text3)]">GoPay, OVO, DANA, ShopeePay, LinkAja, m-Banking</p>
      <label className="flex items-center justify-center gap-2 text-sm">
        <input type="checkbox" checked={confirmed} onChange={(e) => setConfirmed(e.target.checked)} /> Pembayaran sudah
        diterima
      </label>
      <button
        type="button"
        className={payButton}
        disabled={processing}
        onClick={() => onPay(qrisTokoPayment(toPay, confirmed), toPay)}
      >
        {processing ? 'Memproses...' : `Konfirmasi QRIS — ${formatCurrency(toPay)}`}
      </button>
    </div>
  );
}

export function CardPanel({ toPay, processing, onPay, method }: PanelProps & { method: CardMethodId }) {
  const [approval, setApproval] = useState('');
  const [lastFour, setLastFour] = useState('');
  return (
    <div className="space-y-3" data-testid="card-panel">
      <h3 className="font-bold">Bayar via {CARD_HEADINGS[method].title}</h3>
      <p className="text-sm text-[var(--text2)]">Proses di mesin EDC, lalu masukkan data:</p>
      <label className="block text-sm">
        Approval Code *
        <input
          value={approval}
          onChange={(e) => setApproval(e.target.value)}
          className="mt-1 w-full rounded-lg border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1.5"
        />
      </label>
      <label className="block text-sm">
        4 Digit Terakhir Kartu
        <input
          value={lastFour}
          inputMode="numeric"
          onChange={(e) => setLastFour(e.target.value.replace(/\D/g, '').slice(0, 4))}
          className="mt-1 w-full rounded-lg border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1.5"
        />
      </label>
      <button
        type="button"
        className={payButton}
        disabled={processing}
        onClick={() => onPay(cardPayment(method, toPay, approval, lastFour), toPay)}
      >
        {processing ? 'Memproses...' : `Bayar — ${formatCurrency(toPay)}`}
      </button>
    </div>
  );
}

export function CreditPanel({
  toPay,
  processing,
  onPay,
  customerId,
  credit,
}: PanelProps & { customerId: string | null; credit: CustomerCredit | null }) {
  const [terms, setTerms] = useState('Net30');
  const remaining = credit ? creditRemaining(credit) : 0;
  const covers = toPay <= remaining + 0.01;
  return (
    <div className="space-y-3 text-sm">
      {credit && (
        <div className="space-y-1 rounded-xl bg-[var(--surface2)] p-3">
          <div className="flex justify-between">
            <span>Limit Kredit</span>
            <span>{formatCurrency(credit.credit_limit ?? 0)}</span>
          </div>
          <div className="flex justify-between">
            <span>Outstanding</span>
            <span>{formatCurrency(credit.outstanding_balance)}</span>
          </div>
          <div
            className={`flex justify-between font-semibold ${covers ? 'text-[var(--success)]' : 'text-[var(--danger)]'}`}
          >
            <span>Sisa Limit</span>
            <span>{formatCurrency(remaining)}</span>
          </div>
          {!covers && <p className="text-[var(--danger)]">Transaksi melebihi sisa limit kredit</p>}
        </div>
      )}
      <p className="font-medium">Termin Pembayaran</p>
      <div className="grid grid-cols-4 gap-1">
        {PAYMENT_TERMS.map((t) => (
          <button
            key={t.id}
            type="button"
            aria-pressed={terms === t.id}
            onClick={() => setTerms(t.id)}
            className={`rounded-lg border px-1 py-1 text-xs ${terms === t.id ? 'border-[var(--accent)] font-semibold' : 'border-[var(--border-default)]'}`}
          >
            {t.label}
          </button>
        ))}
      </div>
      <p className="text-xs text-[var(--text3)]">Faktur akan otomatis dibuat setelah pembayaran dikonfirmasi</p>
      <button
        type="button"
        className={payButton}
        disabled={processing}
        onClick={() => onPay(creditPayment(toPay, customerId, credit), 0, terms)}
      >
        {processing ? 'Memproses...' : `Bayar Kredit — ${formatCurrency(toPay)}`}
      </button>
    </div>
  );
}
