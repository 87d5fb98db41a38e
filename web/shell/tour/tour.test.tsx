// The tour on its own: moving through steps switches screens, a target is looked for once a
// frame and highlighted once found, a missing one leaves the card centred after 150 frames, and
// the dimmed area, the close button and Escape end it.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useScreenStore } from '../../shared/screen_store';
import { cardPosition } from './card_position';
import { SETTLE_MS, TARGET_FRAMES } from './tour_overlay';
import { TourProvider, useTour, type Tour } from './tour_provider';
import type { TourStep } from './tour_step';

let tour: Tour;
function Grab() {
  tour = useTour();
  return null;
}

const STEPS: TourStep[] = [
  { screen: 'beranda', title: 'Satu', body: 'Pertama' },
  { screen: 'products', title: 'Dua', body: 'Kedua' },
  { screen: 'products', title: 'Tiga', body: 'Ketiga **tebal**' },
];

const card = () => document.querySelector<HTMLElement>('[data-tour-card]');
const frames = (n: number) =>
  act(() => {
    for (let i = 0; i < n; i++) vi.advanceTimersToNextFrame();
  });

describe('the tour', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'setTimeout', 'clearTimeout'] });
    useScreenStore.getState().setScreen('orders');
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it('moves through its steps on their screens and ends past the last', () => {
    render(
      <TourProvider>
        <Grab />
      </TourProvider>,
    );
    act(() => tour.start([]));
    expect(tour.active).toBe(false);
    expect(useScreenStore.getState().screen).toBe('orders');

    act(() => tour.start(STEPS));
    expect(tour.active).toBe(true);
    expect(useScreenStore.getState().screen).toBe('beranda');
    expect(card()?.dataset.tourStep).toBe('1');
    expect(screen.queryByText('Kembali')).toBeNull();
    act(() => tour.prev());
    expect(card()?.dataset.tourStep).toBe('1');

    fireEvent.click(screen.getByText('Lanjut'));
    expect(useScreenStore.getState().screen).toBe('products');
    fireEvent.click(screen.getByText('Lanjut'));
    expect(card()?.dataset.tourStep).toBe('3');
    expect(screen.getByText('tebal').tagName).toBe('STRONG');
    // The user wandered off; going back brings the step's screen again.
    act(() => useScreenStore.getState().setScreen('orders'));
    fireEvent.click(screen.getByText('Kembali'));
    expect(useScreenStore.getState().screen).toBe('products');
    expect(card()?.dataset.tourStep).toBe('2');
    fireEvent.click(screen.getByText('Lanjut'));
    fireEvent.click(screen.getByText('Selesai'));
    expect(tour.active).toBe(false);
    expect(card()).toBeNull();
  });

  it('highlights a target once it renders, and centres the card when it never does', () => {
    function Late({ show }: { show: boolean }) {
      return show ? <button data-tour="thing-add">Tambah</button> : null;
    }
    const { rerender } = render(
      <TourProvider>
        <Grab />
        <Late show={false} />
      </TourProvider>,
    );
    act(() => tour.start([{ screen: 'orders', target: '[data-tour="thing-add"]', title: 'Cari', body: '' }]));
    frames(10);
    expect(card()).toBeNull();
    rerender(
      <TourProvider>
        <Grab />
        <Late show />
      </TourProvider>,
    );
    frames(1);
    // Found: scrolled to, then highlighted once the scroll has settled.
    expect(card()).toBeNull();
    act(() => vi.advanceTimersByTime(SETTLE_MS));
    expect(card()?.dataset.tourCard).toBe('target');
    expect(document.querySelector('[data-tour-highlight]')).not.toBeNull();
    expect(document.querySelectorAll('[data-tour-dim]')).toHaveLength(4);
    fireEvent.click(document.querySelector('[data-tour-dim="left"]')!);
    expect(tour.active).toBe(false);

    act(() => tour.start([{ screen: 'orders', target: '[data-tour="never"]', title: 'Hilang', body: '' }]));
    frames(TARGET_FRAMES - 1);
    expect(card()).toBeNull();
    frames(1);
    expect(card()?.dataset.tourCard).toBe('centred');
    expect(document.querySelector('[data-tour-highlight]')).toBeNull();
    expect(document.querySelectorAll('[data-tour-dim]')).toHaveLength(1);
  });

  it('ends on Escape, on the close button and on a click on the dimmed window', () => {
    render(
      <TourProvider>
        <Grab />
      </TourProvider>,
    );
    for (const end of [
      () => fireEvent.keyDown(document, { key: 'Escape' }),
      () => fireEvent.click(screen.getByLabelText('Tutup')),
      () => fireEvent.click(document.querySelector('[data-tour-dim="all"]')!),
    ]) {
      act(() => tour.start(STEPS));
      expect(card()).not.toBeNull();
      end();
      expect(tour.active).toBe(false);
      expect(card()).toBeNull();
    }
  });

  it('is used only inside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => render(<Grab />)).toThrow('useTour must be used within <TourProvider>');
  });
});

describe('the step card beside its highlight', () => {
  const viewport = { width: 1280, height: 800 };
  it.each<[string, Parameters<typeof cardPosition>[0], 'center' | 'top' | 'bottom' | undefined, object]>([
    [
      'below, centred on a box with room under it',
      { top: 100, left: 500, width: 100, height: 40 },
      'center',
      { top: 154, left: 380 },
    ],
    ['above when asked', { top: 400, left: 500, width: 100, height: 40 }, 'top', { top: 146, left: 380 }],
    [
      'above when little room is left below',
      { top: 600, left: 500, width: 100, height: 40 },
      'center',
      { top: 346, left: 380 },
    ],
    [
      'below when asked, even without room',
      { top: 600, left: 500, width: 100, height: 40 },
      'bottom',
      { top: 654, left: 380 },
    ],
    ['inside the left edge', { top: 100, left: 0, width: 40, height: 40 }, 'bottom', { top: 154, left: 14 }],
    ['inside the right edge', { top: 100, left: 1250, width: 30, height: 40 }, 'bottom', { top: 154, left: 926 }],
    [
      'above by the height the card is reckoned at',
      { top: 700, left: 500, width: 100, height: 90 },
      'top',
      { top: 446, left: 380 },
    ],
    ['at least 14 from the top', { top: 20, left: 500, width: 100, height: 770 }, 'center', { top: 14, left: 380 }],
  ])('%s', (_what, box, placement, expected) => {
    expect(cardPosition(box, placement, viewport)).toEqual(expected);
  });
});
