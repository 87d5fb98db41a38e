// The guides that highlight a page's "add" button, against the pages as they are built: a page
// that is built carries the guide's mark and gets its highlight; one not built yet shows the
// guide's first step centred, by the rule for a target that never renders.
import { act, cleanup, render, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { useAuthStore } from '../cloud/auth_store';
import { FEATURE_GUIDES, TourProvider, useTour, type Tour } from '../shell';
import { useScreenStore } from '../shared/screen_store';
import { outletIds, signIn, testServer } from '../test/helpers';
import { answerMatchMedia } from '../test/match_media';
import { PlaceholderPage } from '../ui/placeholder_page';
import { ScreenPage } from './router';
import { SCREENS } from './screens';

answerMatchMedia();

let tour: Tour;
function Window() {
  tour = useTour();
  const screen = useScreenStore((s) => s.screen);
  return <ScreenPage screenId={screen} />;
}

const MARKED = FEATURE_GUIDES.filter((g) => g.steps[0].target).map((g) => ({
  screen: g.screen,
  target: g.steps[0].target!,
  built: SCREENS[g.screen].page !== PlaceholderPage,
  guide: g,
}));

beforeAll(async () => {
  const base = testServer().apiBaseUrl;
  const owner = await signIn(base, 'owner');
  const [outlet] = await outletIds(base, owner.access_token);
  localStorage.clear();
  useAuthStore.getState().setAuth(owner.access_token, owner.refresh_token, owner.user);
  useAuthStore.getState().selectOutlet(outlet);
});

afterAll(() => {
  cleanup();
  localStorage.clear();
});

describe("the guides' highlighted add buttons", () => {
  it('are the ten the guides name', () => {
    expect(MARKED.map((m) => m.target)).toEqual(
      [
        'products-add',
        'categories-add',
        'customers-add',
        'invoices-add',
        'reservations-add',
        'ingredients-add',
        'promotions-add',
        'announcements-add',
        'employees-add',
        'outlets-add',
      ].map((mark) => `[data-tour="${mark}"]`),
    );
  });

  it.each(MARKED.map((m) => [m.screen, m.built ? 'its page marks it' : 'not built: centred', m] as const))(
    '%s: %s',
    async (_screen, _what, m) => {
      render(
        <TourProvider>
          <Window />
        </TourProvider>,
      );
      act(() => tour.start(m.guide.steps));
      expect(useScreenStore.getState().screen).toBe(m.screen);
      await waitFor(() => expect(document.querySelector('[data-tour-card]')).not.toBeNull(), { timeout: 10_000 });
      const card = document.querySelector<HTMLElement>('[data-tour-card]')!;
      if (m.built) {
        expect(card.dataset.tourCard).toBe('target');
        expect(document.querySelector(m.target)).not.toBeNull();
      } else {
        expect(card.dataset.tourCard).toBe('centred');
      }
      act(() => tour.stop());
      cleanup();
    },
  );
});
