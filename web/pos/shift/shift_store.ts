import { create } from 'zustand';

export interface CashierShift {
  id?: string;
  opening_cash?: number;
  total_transactions?: number;
  total_revenue?: number;
  /** Cash takings of the shift, when the service reports them. */
  cash_revenue?: number;
  started_at?: string;
  [key: string]: unknown;
}

/** The signed-in cashier's open shift; `loaded` turns true with the first answer. */
export interface ShiftStore {
  shift: CashierShift | null;
  loaded: boolean;
  setShift(shift: CashierShift | null): void;
}

export const useShiftStore = create<ShiftStore>()((set) => ({
  shift: null,
  loaded: false,
  setShift: (shift) => set({ shift, loaded: true }),
}));
