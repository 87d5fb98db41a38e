import { useState } from 'react';
import toast from 'react-hot-toast';
import { useConnectivityStore } from '../../cloud/connectivity';
import { useAuthStore } from '../../cloud/auth_store';
import { useScreenStore } from '../../shared/screen_store';
import { serverError } from '../api_errors';
import { CashCountDialog } from './cash_count_dialog';
import { openShift } from './shift_api';
import { useShiftStore } from './shift_store';

/** Covers the grid and the cart while online and no shift is open. Offline selling stays open. */
export function ShiftGate() {
  const isOnline = useConnectivityStore((s) => s.isOnline);
  const { shift, loaded } = useShiftStore();
  const outletId = useAuthStore((s) => s.outletId);
  const setScreen = useScreenStore((s) => s.setScreen);
  const [opening, setOpening] = useState(false);

  if (!isOnline || !loaded || shift) return null;

  const submit = async (amount: number): Promise<boolean> => {
    if (!outletId) {
      toast.error('Pilih outlet dulu');
      return false;
    }
    try {
      const opened = await openShift(outletId, amount);
      useShiftStore.getState().setShift(opened);
      toast.success('Shift dibuka — selamat bekerja!');
      setOpening(false);
      return true;
    } catch (e) {
      toast.error(serverError(e) ?? 'Gagal buka shift');
      return false;
    }
  };

  return (
    <div
      className="absolute inset-0 z-40 flex items-center justify-center bg-[var(--bg)]/90 p-6 backdrop-blur-sm"
      data-testid="shift-gate"
    >
      <div className="max-w-md space-y-4 rounded-2xl bg-[var(--surface)] p-6 text-center shadow-xl">
        <h2 className="text-xl font-bold">Shift Belum Dibuka</h2>
        <p className="text-sm text-[var(--text2)]">
          Transaksi tidak bisa dilakukan sebelum kasir membuka shift. Hitung uang tunai di laci sebagai kas awal, lalu
          buka shift — semua penjualan akan tercatat ke shift ini untuk rekonsiliasi kas.
        </p>
        <div className="flex justify-center gap-2">
          <button
            type="button"
            onClick={() => setScreen('beranda')}
            className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm"
          >
            Kembali ke Beranda
          </button>
          <button
            type="button"
            onClick={() => setOpening(true)}
            className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white"
          >
            Buka Shift Sekarang
          </button>
        </div>
      </div>
      {opening && <CashCountDialog mode="open" onSubmit={submit} onClose={() => setOpening(false)} />}
    </div>
  );
}
