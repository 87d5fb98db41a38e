import { useEffect } from 'react';
import { LoginScreen } from '../sign-in/login_screen';
import { useSeedingStore } from '../local-data';
import { useAuthStore } from '../cloud/auth_store';
import { useScreenStore } from '../shared/screen_store';
import { Sidebar } from './sidebar/sidebar';
import { DialogHost } from '../ui/dialog_host';
import { OfflineBanner } from '../ui/offline_banner';
import { SeedingOverlay } from '../ui/seeding_overlay';
import { CashierPlaceholder, ScreenPage } from './router';
import { checkForUpdates, useFullscreenKey, useProfileRefresh, useThemeSync } from './shell_effects';
import { Splash } from './splash';
import { HelpButton, QuickTaskStickyWidget, TourProvider } from './later_slots';
import { useStartupSequence } from './use_startup_sequence';

function StartupOverlay() {
  const seeding = useSeedingStore();
  return (
    <SeedingOverlay
      state={{
        isSeeding: seeding.isSeeding,
        currentLabel: seeding.currentTable,
        step: seeding.currentStep,
        total: seeding.totalSteps,
        error: seeding.error,
        clearError: () => seeding.setError(null),
      }}
    />
  );
}

function Layout() {
  const screen = useScreenStore((s) => s.screen);
  const outletId = useAuthStore((s) => s.outletId);
  const viewAll = useAuthStore((s) => s.viewAllOutlets);

  if (screen === 'pos') {
    return (
      <div className="flex h-screen flex-col bg-[var(--bg)]">
        <StartupOverlay />
        <OfflineBanner />
        <CashierPlaceholder />
        <DialogHost />
      </div>
    );
  }
  return (
    <TourProvider>
      <div className="flex h-screen bg-[var(--bg)] text-[var(--text)]">
        <StartupOverlay />
        <Sidebar />
        <main className="flex min-w-0 flex-1 flex-col">
          <OfflineBanner />
          {/* A new outlet or view mounts the page afresh, so its requests run again. */}
          <div key={`${outletId ?? 'none'}:${viewAll ? 'all' : 'one'}`} className="min-h-0 flex-1 overflow-auto">
            <ScreenPage screenId={screen} />
          </div>
        </main>
      </div>
      <QuickTaskStickyWidget />
      <DialogHost />
      <HelpButton />
    </TourProvider>
  );
}

export function AppShell() {
  const hydrated = useAuthStore((s) => s.hydrated);
  const hasToken = useAuthStore((s) => s.token !== null);
  const phase = useStartupSequence();

  useEffect(() => {
    useAuthStore.getState().hydrate();
    void checkForUpdates();
  }, []);
  useThemeSync();
  useFullscreenKey();
  useProfileRefresh();

  if (!hydrated) return <Splash />;
  if (!hasToken) return <LoginScreen />;
  if (phase !== 'ready') return <Splash />;
  return <Layout />;
}
