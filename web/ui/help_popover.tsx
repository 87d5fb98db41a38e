import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { CircleHelp, X } from 'lucide-react';

const GAP = 4;
const MARGIN = 8;

export interface Placement {
  top: number;
  left: number;
}

/**
 * Where the card goes: under the icon, aligned on its left (or right) edge, kept 8 px inside the
 * window, and above the icon when only that fits.
 */
export function placeCard(
  icon: { top: number; bottom: number; left: number; right: number },
  card: { width: number; height: number },
  viewport: { width: number; height: number },
  align: 'left' | 'right',
): Placement {
  let left = align === 'right' ? icon.right - card.width : icon.left;
  left = Math.min(left, viewport.width - MARGIN - card.width);
  left = Math.max(left, MARGIN);
  const below = icon.bottom + GAP;
  const above = icon.top - GAP - card.height;
  const fitsBelow = below + card.height <= viewport.height - MARGIN;
  const fitsAbove = above >= MARGIN;
  return { top: !fitsBelow && fitsAbove ? above : below, left };
}

export function HelpPopover({
  title,
  children,
  formula,
  align = 'left',
  size = 14,
}: {
  title?: string;
  children?: ReactNode;
  formula?: ReactNode;
  align?: 'left' | 'right';
  size?: number;
}) {
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<Placement | null>(null);
  const iconRef = useRef<HTMLButtonElement>(null);
  const cardRef = useRef<HTMLDivElement>(null);

  const place = useCallback(() => {
    const icon = iconRef.current?.getBoundingClientRect();
    const card = cardRef.current?.getBoundingClientRect();
    if (!icon || !card) return;
    setPlacement(
      placeCard(
        icon,
        { width: card.width, height: card.height },
        { width: window.innerWidth, height: window.innerHeight },
        align,
      ),
    );
  }, [align]);

  useLayoutEffect(() => {
    if (open) place();
  }, [open, place]);

  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && setOpen(false);
    const onDown = (e: MouseEvent) => {
      const t = e.target as Node;
      if (!iconRef.current?.contains(t) && !cardRef.current?.contains(t)) setOpen(false);
    };
    window.addEventListener('scroll', place, true);
    window.addEventListener('resize', place);
    document.addEventListener('keydown', onKey);
    document.addEventListener('mousedown', onDown);
    return () => {
      window.removeEventListener('scroll', place, true);
      window.removeEventListener('resize', place);
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('mousedown', onDown);
    };
  }, [open, place]);

  return (
    <>
      <button
        ref={iconRef}
        type="button"
        aria-label={title ? `Penjelasan: ${title}` : 'Penjelasan'}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="inline-flex items-center justify-center rounded-full text-[var(--text3)] hover:text-[var(--accent)] focus:outline-none focus-visible:ring-2 focus-visible:ring-[var(--accent)]"
      >
        <CircleHelp size={size} />
      </button>
      {open &&
        createPortal(
          <div
            ref={cardRef}
            role="dialog"
            aria-label={title ?? 'Penjelasan'}
            style={{
              position: 'fixed',
              top: placement?.top ?? 0,
              left: placement?.left ?? 0,
              width: 'min(18rem, calc(100vw - 16px))',
              visibility: placement ? 'visible' : 'hidden',
            }}
            className="z-[1100] rounded-xl border border-[var(--border)] bg-[var(--surface)] p-3 text-sm text-[var(--text)] shadow-xl"
          >
            <div className="mb-1 flex items-start justify-between gap-2">
              <p className="font-semibold">{title}</p>
              <button
                type="button"
                aria-label="Tutup"
                onClick={() => setOpen(false)}
                className="rounded p-0.5 text-[var(--text3)] hover:bg-[var(--surface2)]"
              >
                <X size={14} />
              </button>
            </div>
            <div className="text-[var(--text2)]">{children}</div>
            {formula && (
              <div className="mt-2 rounded-lg bg-[var(--surface2)] px-2 py-1.5 font-mono text-xs text-[var(--text)]">
                {formula}
              </div>
            )}
          </div>,
          document.body,
        )}
    </>
  );
}
