import { create } from 'zustand';

/** Variant id to quantity in stock at the selected outlet. */
export type StockMap = Record<string, number>;

export interface StockMapStore {
  map: StockMap;
  setMap(map: StockMap): void;
  /** After a sale: lowers one entry, never below 0; a missing entry counts as 0. */
  deduct(variantId: string, qty: number): void;
}

export const useStockMapStore = create<StockMapStore>()((set) => ({
  map: {},
  setMap: (map) => set({ map }),
  deduct: (variantId, qty) =>
    set((s) => ({ map: { ...s.map, [variantId]: Math.max(0, (s.map[variantId] ?? 0) - qty) } })),
}));
