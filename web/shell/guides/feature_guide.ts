// A feature guide: three steps on one screen, told in the product's voice. Each group's file
// writes its guides' texts; the steps are made here, so every guide has the same shape.
import { tourMark, type TourStep } from '../tour/tour_step';

export interface FeatureGuide {
  /** The screen id. */
  id: string;
  screen: string;
  emoji: string;
  /** The label of the menu group that holds the screen. */
  group: string;
  title: string;
  description: string;
  steps: readonly TourStep[];
}

type StepText = readonly [title: string, body: string];

export interface GuideText {
  emoji: string;
  title: string;
  description: string;
  /** What the screen is for, what to look at, and what to do next. */
  steps: readonly [StepText, StepText, StepText];
  /** The page's mark on its "add" button, highlighted by the first step. */
  add?: string;
}

/** The guides of one menu group, in the order written. */
export function guideGroup(group: string, texts: Readonly<Record<string, GuideText>>): FeatureGuide[] {
  return Object.entries(texts).map(([screen, t]) => ({
    id: screen,
    screen,
    emoji: t.emoji,
    group,
    title: t.title,
    description: t.description,
    steps: t.steps.map(([title, body], i): TourStep => {
      const step: TourStep = { screen, title, body, placement: 'center' };
      return i === 0 && t.add ? { ...step, target: tourMark(t.add), placement: 'bottom' } : step;
    }),
  }));
}
