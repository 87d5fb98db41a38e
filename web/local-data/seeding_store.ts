// Progress of the first download, shown by the seeding overlay.
import { create } from 'zustand';

export interface SeedingStore {
  isSeeding: boolean;
  currentTable: string;
  currentStep: number;
  totalSteps: number;
  error: string | null;
  setProgress(currentTable: string, currentStep: number): void;
  setError(error: string | null): void;
}

export const useSeedingStore = create<SeedingStore>()((set) => ({
  isSeeding: false,
  currentTable: '',
  currentStep: 0,
  totalSteps: 0,
  error: null,
  setProgress: (currentTable, currentStep) => set({ currentTable, currentStep }),
  setError: (error) => set({ error }),
}));
