// The checkout's panel for a digital method: generate the charge, wait for it, settle it.
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { formatCurrency } from '../../ui/money_format';
import type { CheckoutContext, CheckoutMemory, FinishResult } from '../checkout/sale_flow';
import { checkoutChargeState, type GatewayCharge, type GatewayMemory, isOvo, pollCharge } from './gateway_api';
import { askOvoPhone, settleGatewaySale, startGatewayPayment, voidEndedCharge } from './gateway_flow';
import { GatewayExpired, GatewayWaiting } from './gateway_waiting';

interface Props {
  methodId: string;
  name: string;
  toPay: number;
  context(): CheckoutContext;
  memory: CheckoutMemory;
  gateway: GatewayMemory;
  onPaid(result: FinishResult | null): void;
}

function hint(id: string, name: string): string {
  if (id === 'qris') return 'QR code otomatis — scan dari GoPay, OVO, DANA, ShopeePay';
  if (id.startsWith('bank_') || id.startsWith('va_')) return 'Virtual Account akan di-generate';
  return `Deep link ${name} untuk pelanggan`;
}

export function GatewayPanel({ methodId, name, toPay, context, memory, gateway, onPaid }: Props) {
  const [view, setView] = useState<'method' | 'waiting' | 'expired'>('method');
  const [working, setWorking] = useState(false);
  const [charge, setCharge] = useState<GatewayCharge | null>(null);
  const stop = useRef<(() => void) | null>(null);

  useEffect(() => () => stop.current?.(), []);

  const create = async () => {
    if (working) return;
    setWorking(true);
    try {
      let phone: string | undefined;
      if (isOvo(methodId)) {
        const asked = await askOvoPhone('Nomor HP customer untuk OVO push (format +628xx):');
        if ('error' in asked) {
          toast.error(asked.error);
          return;
        }
        phone = asked.phone;
      }
      const ctx = context();
      const started = await startGatewayPayment(ctx, gateway, methodId, phone);
      if (!started.ok) {
        toast.error(started.error);
        return;
      }
      setCharge(started.charge);
      setView('waiting');
      stop.current = pollCharge(started.charge.orderId, checkoutChargeState, {
        onPaid: () => {
          void settleGatewaySale(ctx, memory, gateway, started.charge).then(onPaid);
        },
        onEnded: (status) => {
          setView('expired');
          void voidEndedCharge(ctx, gateway, status);
        },
      });
    } finally {
      setWorking(false);
    }
  };

  const back = () => {
    stop.current?.();
    stop.current = null;
    setView('method');
  };

  if (view === 'waiting' && charge)
    return <GatewayWaiting title="Menunggu Pembayaran" amount={toPay} charge={charge} onCancel={back} />;
  if (view === 'expired') return <GatewayExpired retryLabel="Coba Lagi" onRetry={back} />;
  return (
    <div className="space-y-3 text-center" data-testid="gateway-panel">
      <p className="font-bold">Bayar via {name}</p>
      <p className="text-2xl font-bold">{formatCurrency(toPay)}</p>
      <p className="text-sm text-[var(--text2)]">{hint(methodId, name)}</p>
      <p className="text-xs text-[var(--text3)]">Klik untuk generate kode pembayaran</p>
      <button
        type="button"
        disabled={working}
        onClick={() => void create()}
        className="w-full rounded-xl bg-[var(--accent)] py-3 font-semibold text-white disabled:opacity-50"
      >
        {working ? 'Membuat pembayaran...' : `Buat Pembayaran ${name}`}
      </button>
    </div>
  );
}
