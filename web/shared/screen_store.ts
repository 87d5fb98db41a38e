import { create } from 'zustand';

/** Which screen is shown: the interface's router. Nothing is stored. */
export interface ScreenStore {
  screen: string;
  setScreen(id: string): void;
}

export const useScreenStore = create<ScreenStore>()((set) => ({
  screen: 'beranda',
  setScreen: (id) => set({ screen: id }),
}));
