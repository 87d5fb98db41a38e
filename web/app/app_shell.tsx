import { Fragment, useEffect, type ReactNode } from 'react';
import { useAuthStore } from '../cloud/auth_store';
import { useSeedingStore } from '../local-data';
import { useScreenStore } from '../shared/screen_store';
import { DialogHost } from '../ui/dialog_host';
import { OfflineBanner } from '../ui/offline_banner';
import { PageHeaderSlotsProvider, type PageHeaderSlots } from '../ui/page_header';
import { SeedingOverlay } from '../ui/seeding_overlay';
import { slotFillers } from './features';
import { isFullWindow, ScreenPage } from './router';
import { checkForUpdates, useFullscreenKey, useProfileRefresh, useThemeSync } from './shell_effects';
import { Sidebar } from './sidebar/sidebar';
import { Splash } from './splash';
import { useStartupSequence } from './use_startup_sequence';

const HEADER_SLOTS: PageHeaderSlots = { bell: slotFillers('headerBell')[0] };
const LAYOUT_WRAPPERS = slotFillers('layoutWrapper');
const LAYOUT_OVERLAYS = slotFillers('layoutOverlay');
const SIGNED_OUT = slotFillers('signedOut')[0] ?? (() => null);

/** The signed-in window inside every wrapper a feature declares, the first outermost: the
 *  cashier screen too, so what a wrapper holds (the tour) lives on across it. */
function Wrapped({ children }: { children: ReactNode }) {
  return LAYOUT_WRAPPERS.reduceRight<ReactNode>((inner, Wrapper) => <Wrapper>{inner}</Wrapper>, children);
}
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
        // Every local row and the outbox stay; only the session ends.
        ...(seeding.signOutOffered
          ? {
              signOut: () => {
                seeding.setError(null);
                useAuthStore.getState().logout();
              },
            }
          : {}),
      }}
    />
  );
}

function Layout() {
  const screen = useScreenStore((s) => s.screen);
  const outletId = useAuthStore((s) => s.outletId);
  const viewAll = useAuthStore((s) => s.viewAllOutlets);

  if (isFullWindow(screen)) {
    return (
      <div className="flex h-screen flex-col bg-[var(--bg)]">
        <StartupOverlay />
        <OfflineBanner />
        <ScreenPage screenId={screen} />
        <DialogHost />
      </div>
    );
  }
  return (
    <>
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
      {LAYOUT_OVERLAYS.map((Overlay, i) => (
        <Fragment key={i}>
          <Overlay />
        </Fragment>
      ))}
      <DialogHost />
    </>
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
  if (!hasToken) return <SIGNED_OUT />;
  if (phase !== 'ready') return <Splash />;
  return (
    <PageHeaderSlotsProvider value={HEADER_SLOTS}>
      <Wrapped>
        <Layout />
      </Wrapped>
    </PageHeaderSlotsProvider>
  );
}
