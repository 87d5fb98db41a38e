// Shows the page of the current screen. Pages load lazily, so each waits behind a small
// spinner the first time it is opened.
import { Suspense } from 'react';
import { resolveScreen, SCREENS } from './screens';

function PageLoading() {
  return (
    <div className="flex flex-1 items-center justify-center p-10" data-testid="page-loading">
      <div
        aria-hidden="true"
        className="h-6 w-6 animate-spin rounded-full border-2 border-[var(--accent-light)] border-t-[var(--accent)]"
      />
    </div>
  );
}

export function ScreenPage({ screenId }: { screenId: string }) {
  const id = resolveScreen(screenId);
  const { page: Page, title } = SCREENS[id];
  return (
    <Suspense fallback={<PageLoading />}>
      <Page screenId={id} title={title} />
    </Suspense>
  );
}

/** Whether the screen takes the whole window, without the sidebar. */
export function isFullWindow(screenId: string): boolean {
  return SCREENS[resolveScreen(screenId)].fullWindow === true;
}
