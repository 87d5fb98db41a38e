import { create } from 'zustand';
import type { TaxConfig } from '../cloud/entities';

/** Tax settings of the selected outlet. */
export interface TaxConfigStore {
  config: TaxConfig | null;
  setConfig(config: TaxConfig | null): void;
}

export const useTaxConfigStore = create<TaxConfigStore>()((set) => ({
  config: null,
  setConfig: (config) => set({ config }),
}));
