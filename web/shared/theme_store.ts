import { create } from 'zustand';
import { readKey, writeKey } from '../cloud/session_keys';

export type ThemeMode = 'light' | 'dark' | 'system';
const THEME_KEY = 'quilby_theme';

function storedMode(): ThemeMode {
  const value = readKey(THEME_KEY);
  return value === 'light' || value === 'dark' || value === 'system' ? value : 'system';
}

function prefersDark(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function'
    ? window.matchMedia('(prefers-color-scheme: dark)').matches
    : false;
}

/** Puts the look on the document at once. */
export function applyTheme(mode: ThemeMode): void {
  if (typeof document === 'undefined') return;
  const dark = mode === 'dark' || (mode === 'system' && prefersDark());
  document.documentElement.classList.toggle('dark', dark);
}

export interface ThemeStore {
  mode: ThemeMode;
  setMode(mode: ThemeMode): void;
}

export const useThemeStore = create<ThemeStore>()((set) => ({
  mode: storedMode(),
  setMode: (mode) => {
    writeKey(THEME_KEY, mode);
    set({ mode });
    applyTheme(mode);
  },
}));
