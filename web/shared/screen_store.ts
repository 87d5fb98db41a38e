import { create } from 'zustand';
import { onSignOut } from '../cloud/auth_store';

/** The home dashboard: where a session starts and an unknown screen id leads. */
export const HOME_SCREEN = 'beranda';

/** Which screen is shown: the interface's router. Nothing is stored. */
export interface ScreenStore {
  screen: string;
  setScreen(id: string): void;
}

export const useScreenStore = create<ScreenStore>()((set) => ({
  screen: HOME_SCREEN,
  setScreen: (id) => set({ screen: id }),
}));

// The next session starts at home.
onSignOut(() => useScreenStore.getState().setScreen(HOME_SCREEN));
