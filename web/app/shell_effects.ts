// The shell's long-lived effects: profile refresh, theme, update check and the F11 key.
import { useEffect } from 'react';
import { isDesktopHost } from '../host';
import { relaunch } from '../host/process';
import { check } from '../host/updater';
import { isFullscreen, setFullscreen } from '../host/window';
import { useAuthStore } from '../cloud/auth_store';
import { applyTheme, useThemeStore } from '../shared/theme_store';
import { openConfirmModal } from '../ui/confirm_modal';

export const PROFILE_REFRESH_MS = 60_000;

/** While signed in: the profile is read again every minute, on focus and when shown again. */
export function useProfileRefresh(): void {
  const hasToken = useAuthStore((s) => s.token !== null);
  useEffect(() => {
    if (!hasToken) return;
    const refresh = () => void useAuthStore.getState().refreshUser();
    const onVisible = () => {
      if (document.visibilityState === 'visible') refresh();
    };
    const timer = setInterval(refresh, PROFILE_REFRESH_MS);
    window.addEventListener('focus', refresh);
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      clearInterval(timer);
      window.removeEventListener('focus', refresh);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [hasToken]);
}

/** The stored look at start; "system" follows the web view's preference while it is chosen. */
export function useThemeSync(): void {
  const mode = useThemeStore((s) => s.mode);
  useEffect(() => {
    applyTheme(mode);
    if (mode !== 'system' || typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia('(prefers-color-scheme: dark)');
    const onChange = () => applyTheme('system');
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, [mode]);
}

/** Offers a newer version once per start; every failure waits for the next start. */
export async function checkForUpdates(): Promise<void> {
  if (!isDesktopHost()) return;
  try {
    const update = await check();
    if (!update) return;
    const ok = await openConfirmModal({
      title: `Update v${update.version} tersedia`,
      message: `${update.body || 'Versi baru siap dipasang.'}\n\nInstall sekarang? Aplikasi akan otomatis restart.`,
      confirmText: 'Ya, install sekarang',
      cancelText: 'Nanti saja',
    });
    if (!ok) return;
    await update.downloadAndInstall();
    await relaunch();
  } catch {
    // Offline, no update key, a refused package: silent until the next start.
  }
}

/** Switches window "main" in or out of full screen; nothing outside the desktop host. */
export async function toggleFullscreen(): Promise<void> {
  if (!isDesktopHost()) return;
  try {
    await setFullscreen(!(await isFullscreen()));
  } catch {
    // A window manager that refuses: nothing to tell the user.
  }
}

export function useFullscreenKey(): void {
  useEffect(() => {
    if (!isDesktopHost()) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'F11') return;
      e.preventDefault();
      void toggleFullscreen();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
