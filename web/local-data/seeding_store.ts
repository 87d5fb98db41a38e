// Progress of the first download, shown by the seeding overlay.
import { create } from 'zustand';

export interface SeedingStore {
  isSeeding: boolean;
  currentTable: string;
  currentStep: number;
  totalSteps: number;
  error: string | null;
  /** The error is the organisation guard's refusal: signing out is the way on. */
  signOutOffered: boolean;
  setProgress(currentTable: string, currentStep: number): void;
  setError(error: string | null, options?: { signOutOffered?: boolean }): void;
}

export const useSeedingStore = create<SeedingStore>()((set) => ({
  isSeeding: false,
  currentTable: '',
  currentStep: 0,
  totalSteps: 0,
  error: null,
  signOutOffered: false,
  setProgress: (currentTable, currentStep) => set({ currentTable, currentStep }),
  setError: (error, options) => set({ error, signOutOffered: error !== null && options?.signOutOffered === true }),
}));
