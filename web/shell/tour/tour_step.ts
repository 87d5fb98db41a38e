// One step of a guided tour: the screen it shows, the element it may highlight and its text.

export type TourPlacement = 'center' | 'top' | 'bottom';

export interface TourStep {
  /** The screen id the step switches to. */
  screen: string;
  /** A CSS selector of the element to highlight; the card stands centred without one. */
  target?: string;
  title: string;
  /** Text with `**bold**` runs and blank lines between paragraphs. */
  body: string;
  placement?: TourPlacement;
  /** Room around the highlighted element, in pixels; 8 when not given. */
  padding?: number;
}

/** The selector of an element a page marks for the tours (`data-tour="…"`). */
export function tourMark(name: string): string {
  return `[data-tour="${name}"]`;
}
