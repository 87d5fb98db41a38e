// The one running tour: its steps and the current one. Each move switches to the step's screen
// when it is not the one shown; the overlay draws the step over whatever screen that is.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { useScreenStore } from '../../shared/screen_store';
import { TourOverlay } from './tour_overlay';
import type { TourStep } from './tour_step';

export interface Tour {
  start(steps: readonly TourStep[]): void;
  next(): void;
  prev(): void;
  stop(): void;
  active: boolean;
}

const TourContext = createContext<Tour | null>(null);

export function useTour(): Tour {
  const tour = useContext(TourContext);
  if (!tour) throw new Error('useTour must be used within <TourProvider>');
  return tour;
}

function showScreenOf(step: TourStep | undefined) {
  if (!step) return;
  const screens = useScreenStore.getState();
  if (screens.screen !== step.screen) screens.setScreen(step.screen);
}

export function TourProvider({ children }: { children: ReactNode }) {
  const [run, setRun] = useState<{ steps: readonly TourStep[]; index: number } | null>(null);
  // Each start counts, so a tour started over another begins its search afresh.
  const [started, setStarted] = useState(0);

  const go = useCallback((steps: readonly TourStep[], index: number) => {
    showScreenOf(steps[index]);
    setRun({ steps, index });
  }, []);
  const stop = useCallback(() => setRun(null), []);
  const start = useCallback(
    (steps: readonly TourStep[]) => {
      if (steps.length === 0) return;
      setStarted((n) => n + 1);
      go(steps, 0);
    },
    [go],
  );
  const next = useCallback(() => {
    if (!run) return;
    if (run.index + 1 >= run.steps.length) stop();
    else go(run.steps, run.index + 1);
  }, [run, go, stop]);
  const prev = useCallback(() => {
    if (run && run.index > 0) go(run.steps, run.index - 1);
  }, [run, go]);

  const tour = useMemo<Tour>(() => ({ start, next, prev, stop, active: run !== null }), [start, next, prev, stop, run]);
  return (
    <TourContext.Provider value={tour}>
      {children}
      {run && (
        <TourOverlay
          // A new step looks for its own target from the start.
          key={`${started}:${run.index}`}
          step={run.steps[run.index]}
          index={run.index}
          total={run.steps.length}
          onNext={next}
          onPrev={prev}
          onStop={stop}
        />
      )}
    </TourContext.Provider>
  );
}
