import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { useConnectivityStore } from '../../cloud/connectivity';
import { useAuthStore } from '../../cloud/auth_store';
import { formatCurrency } from '../../ui/money_format';
import { serverError } from '../api_errors';
import { num } from '../receipt/receipt_figures';
import { CashCountDialog } from './cash_count_dialog';
import { closeShift, openShift, refreshShift, SHIFT_POLL_MS, shiftCashSales } from './shift_api';
import { useShiftStore } from './shift_store';

export function ShiftBar() {
  const shift = useShiftStore((s) => s.shift);
  const outletId = useAuthStore((s) => s.outletId);
  const userId = useAuthStore((s) => s.user?.id ?? null);
  const [dialog, setDialog] = useState<'open' | 'close' | null>(null);
  const [cashSales, setCashSales] = useState(0);

  useEffect(() => {
    void refreshShift();
    const timer = setInterval(() => void refreshShift(), SHIFT_POLL_MS);
    return () => clearInterval(timer);
  }, []);

  // Sales pushed since the last poll (after a reconnection, say) change the shift's figures.
  const isConnected = useConnectivityStore((st) => st.isConnected);
  useEffect(() => {
    if (isConnected) void refreshShift();
  }, [isConnected]);

  const startClose = async () => {
    await refreshShift();
    const current = useShiftStore.getState().shift;
    if (current) setCashSales(await shiftCashSales(current, outletId, userId));
    setDialog('close');
  };

  const submitOpen = async (amount: number): Promise<boolean> => {
    if (!outletId) {
      toast.error('Pilih outlet dulu');
      return false;
    }
    try {
      await openShift(outletId, amount);
      toast.success('Shift dibuka');
      setDialog(null);
      await refreshShift();
      return true;
    } catch (e) {
      toast.error(serverError(e) ?? 'Gagal buka shift');
      return false;
    }
  };

  const submitClose = async (amount: number): Promise<boolean> => {
    try {
      await closeShift(amount);
      toast.success('Shift ditutup');
      setDialog(null);
      useShiftStore.getState().setShift(null);
      await refreshShift();
      return true;
    } catch (e) {
      toast.error(serverError(e) ?? 'Gagal tutup shift');
      return false;
    }
  };

  return (
    <div
      className="flex items-center gap-3 border-b border-[var(--border)] bg-[var(--surface)] px-4 py-1.5 text-sm"
      data-testid="shift-bar"
    >
      {shift ? (
        <>
          <span className="relative flex h-2.5 w-2.5">
            <span className="absolute inline-flex h-full w-full animate-ping rounded-full bg-green-400 opacity-75" />
            <span className="relative inline-flex h-2.5 w-2.5 rounded-full bg-green-500" />
          </span>
          <span className="font-semibold">Shift aktif</span>
          <span className="text-[var(--text2)]">{num(shift.total_transactions)} txn</span>
          <span className="text-[var(--text2)]">{formatCurrency(num(shift.total_revenue))}</span>
          <button
            type="button"
            onClick={() => void startClose()}
            className="ml-auto rounded-lg border border-[var(--border-default)] px-3 py-1 font-medium"
          >
            Tutup Shift
          </button>
        </>
      ) : (
        <>
          <span className="text-[var(--text2)]">Tidak ada shift aktif</span>
          <button
            type="button"
            onClick={() => setDialog('open')}
            className="ml-auto rounded-lg bg-[var(--accent)] px-3 py-1 font-medium text-white"
          >
            Buka Shift
          </button>
        </>
      )}
      {dialog === 'open' && <CashCountDialog mode="open" onSubmit={submitOpen} onClose={() => setDialog(null)} />}
      {dialog === 'close' && (
        <CashCountDialog
          mode="close"
          openingCash={num(shift?.opening_cash)}
          cashSales={cashSales}
          onSubmit={submitClose}
          onClose={() => setDialog(null)}
        />
      )}
    </div>
  );
}
