import { create } from 'zustand';

/** Parameters handed to the screen being opened; the receiving page clears them after reading. */
export interface ScreenParamsStore {
  params: Record<string, unknown>;
  setParams(params: Record<string, unknown>): void;
  clearParams(): void;
}

export const useScreenParamsStore = create<ScreenParamsStore>()((set) => ({
  params: {},
  setParams: (params) => set({ params }),
  clearParams: () => set({ params: {} }),
}));
