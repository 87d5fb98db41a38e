// One step on screen. A step with a target looks for it once a frame, at most 150 times; found,
// it is scrolled to the middle and, once the scroll has settled, highlighted, with the window
// around it dimmed by four panels. Without a target, or when it never shows, the card stands
// centred over a dimmed window. A click on the dimmed area, the close button or Escape ends it.
import { X } from 'lucide-react';
import { useEffect, useState, type CSSProperties } from 'react';
import { type Box, CARD_WIDTH, cardPosition, padded } from './card_position';
import { FormattedText } from './formatted_text';
import type { TourStep } from './tour_step';

export const TARGET_FRAMES = 150;
export const SETTLE_MS = 240;
const DEFAULT_PADDING = 8;
const DIM = 'rgba(15, 23, 42, 0.55)';
const LAYER = 1100;

type Spot = { kind: 'searching' } | { kind: 'centred' } | { kind: 'target'; box: Box };

function useSpot(step: TourStep): Spot {
  const [spot, setSpot] = useState<Spot>(step.target ? { kind: 'searching' } : { kind: 'centred' });
  useEffect(() => {
    const selector = step.target;
    if (!selector) return;
    const padding = step.padding ?? DEFAULT_PADDING;
    let frame = 0;
    let handle = 0;
    let settle: ReturnType<typeof setTimeout> | undefined;
    let element: Element | null = null;
    const measure = () => {
      if (element) setSpot({ kind: 'target', box: padded(element.getBoundingClientRect(), padding) });
    };
    const look = () => {
      element = document.querySelector(selector);
      if (element) {
        element.scrollIntoView?.({ block: 'center', behavior: 'smooth' });
        settle = setTimeout(measure, SETTLE_MS);
        window.addEventListener('scroll', measure, true);
        window.addEventListener('resize', measure);
        return;
      }
      frame += 1;
      if (frame >= TARGET_FRAMES) setSpot({ kind: 'centred' });
      else handle = requestAnimationFrame(look);
    };
    handle = requestAnimationFrame(look);
    return () => {
      cancelAnimationFrame(handle);
      clearTimeout(settle);
      window.removeEventListener('scroll', measure, true);
      window.removeEventListener('resize', measure);
    };
  }, [step.target, step.padding]);
  return spot;
}

function DimPanels({ box, onClick }: { box: Box | null; onClick: () => void }) {
  const panel = (style: CSSProperties, side: string) => (
    <div
      key={side}
      data-tour-dim={side}
      onClick={onClick}
      style={{ position: 'fixed', background: DIM, zIndex: LAYER, ...style }}
    />
  );
  if (!box) return panel({ inset: 0 }, 'all');
  const bottom = box.top + box.height;
  const right = box.left + box.width;
  return (
    <>
      {panel({ top: 0, left: 0, right: 0, height: Math.max(0, box.top) }, 'top')}
      {panel({ top: bottom, left: 0, right: 0, bottom: 0 }, 'bottom')}
      {panel({ top: box.top, left: 0, width: Math.max(0, box.left), height: box.height }, 'left')}
      {panel({ top: box.top, left: right, right: 0, height: box.height }, 'right')}
    </>
  );
}

export interface TourOverlayProps {
  step: TourStep;
  index: number;
  total: number;
  onNext(): void;
  onPrev(): void;
  onStop(): void;
}

export function TourOverlay({ step, index, total, onNext, onPrev, onStop }: TourOverlayProps) {
  const spot = useSpot(step);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      onStop();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onStop]);

  if (spot.kind === 'searching') return null;
  const box = spot.kind === 'target' ? spot.box : null;
  const place: CSSProperties = box
    ? cardPosition(box, step.placement, { width: window.innerWidth, height: window.innerHeight })
    : { top: '50%', left: '50%', transform: 'translate(-50%, -50%)' };
  const last = index + 1 >= total;
  return (
    <>
      <DimPanels box={box} onClick={onStop} />
      {box && (
        <div
          data-tour-highlight
          style={{
            position: 'fixed',
            top: box.top,
            left: box.left,
            width: box.width,
            height: box.height,
            zIndex: LAYER,
            pointerEvents: 'none',
          }}
          className="rounded-xl ring-2 ring-[var(--accent)] ring-offset-2 ring-offset-transparent"
        />
      )}
      <div
        role="dialog"
        aria-labelledby="tour-step-title"
        data-tour-card={box ? 'target' : 'centred'}
        data-tour-step={index + 1}
        style={{ position: 'fixed', width: CARD_WIDTH, zIndex: LAYER + 1, ...place }}
        className="rounded-2xl border border-[var(--border)] bg-[var(--surface)] p-4 text-[var(--text)] shadow-2xl"
      >
        <div className="flex items-center justify-between">
          <span className="text-xs font-semibold text-[var(--accent)]">
            {index + 1}/{total}
          </span>
          <button
            type="button"
            aria-label="Tutup"
            title="Tutup"
            onClick={onStop}
            className="rounded p-1 text-[var(--text3)] hover:bg-[var(--surface2)]"
          >
            <X size={16} />
          </button>
        </div>
        <h2 id="tour-step-title" className="mt-1 text-base font-semibold">
          {step.title}
        </h2>
        <div className="mt-2 text-sm leading-relaxed text-[var(--text2)]">
          <FormattedText text={step.body} />
        </div>
        <div className="mt-4 flex items-center justify-between">
          <div className="flex gap-1" aria-hidden="true">
            {Array.from({ length: total }, (_, i) => (
              <span
                key={i}
                className={`h-1.5 rounded-full ${i === index ? 'w-4 bg-[var(--accent)]' : 'w-1.5 bg-[var(--border-default)]'}`}
              />
            ))}
          </div>
          <div className="flex gap-2">
            {index > 0 && (
              <button
                type="button"
                onClick={onPrev}
                className="rounded-lg border border-[var(--border-default)] px-3 py-1.5 text-sm"
              >
                Kembali
              </button>
            )}
            <button
              type="button"
              onClick={onNext}
              className="rounded-lg bg-[var(--accent)] px-3 py-1.5 text-sm font-semibold text-white"
            >
              {last ? 'Selesai' : 'Lanjut'}
            </button>
          </div>
        </div>
      </div>
    </>
  );
}
