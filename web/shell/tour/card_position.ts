// Where the step card stands beside the highlighted box: centred on it across, kept inside the
// window, below it when asked or when there is room, else above.

export interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}

export const CARD_WIDTH = 340;
/** The card's height as the placement reckons it. */
export const CARD_HEIGHT = 240;
const MARGIN = 14;
const ROOM_BELOW = 220;

export function cardPosition(
  box: Box,
  placement: 'center' | 'top' | 'bottom' | undefined,
  viewport: { width: number; height: number },
): { top: number; left: number } {
  const centred = box.left + box.width / 2 - CARD_WIDTH / 2;
  const left = Math.max(MARGIN, Math.min(centred, viewport.width - CARD_WIDTH - MARGIN));
  const bottom = box.top + box.height;
  const below = placement === 'bottom' || (placement !== 'top' && viewport.height - bottom > ROOM_BELOW);
  const top = below ? bottom + MARGIN : Math.max(MARGIN, box.top - MARGIN - CARD_HEIGHT);
  return { top, left };
}

/** The element's box widened by the padding on every side. */
export function padded(rect: Box, padding: number): Box {
  return {
    top: rect.top - padding,
    left: rect.left - padding,
    width: rect.width + 2 * padding,
    height: rect.height + 2 * padding,
  };
}
