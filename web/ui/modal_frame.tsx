import { useLayoutEffect, useRef, type KeyboardEvent, type ReactNode } from 'react';

export interface ModalFrameProps {
  /** The id of the element that names the dialog. */
  labelledBy: string;
  /** Escape anywhere, or a press on the dimmed backdrop. */
  onDismiss: () => void;
  backdropTestId: string;
  role?: 'dialog' | 'alertdialog';
  /** "gate" sits above every other dialog, a shade darker: an approval can be asked from one. */
  layer?: 'dialog' | 'gate';
  /** The panel's own spacing and layout. */
  panelClassName?: string;
  /** The panel's greatest width: forms are "md", tables need more. */
  size?: 'md' | 'lg' | 'xl';
  /** The dialog's state, for its tests. */
  state?: string;
  onKeyDown?: (e: KeyboardEvent) => void;
  children: ReactNode;
}

const WIDTHS = { md: 'max-w-md', lg: 'max-w-xl', xl: 'max-w-3xl' } as const;

/** The one frame of the program's modal dialogs: the dimmed backdrop and the centred panel. */
export function ModalFrame({
  labelledBy,
  onDismiss,
  backdropTestId,
  role = 'dialog',
  layer = 'dialog',
  panelClassName = '',
  size = 'md',
  state,
  onKeyDown,
  children,
}: ModalFrameProps) {
  // Escape answers wherever the focus is, from the moment the dialog is on screen (a passive effect
  // would attach after paint, and a quick Escape would be lost).
  const dismiss = useRef(onDismiss);
  dismiss.current = onDismiss;
  useLayoutEffect(() => {
    const onEscape = (e: globalThis.KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      dismiss.current();
    };
    document.addEventListener('keydown', onEscape);
    return () => document.removeEventListener('keydown', onEscape);
  }, []);

  const backdrop = layer === 'gate' ? 'z-[1050] bg-black/55' : 'z-[1000] bg-black/50';
  return (
    <div
      className={`fixed inset-0 ${backdrop} flex items-center justify-center p-4`}
      data-testid={backdropTestId}
      onMouseDown={(e) => e.target === e.currentTarget && onDismiss()}
      onKeyDown={onKeyDown}
    >
      <div
        role={role}
        aria-modal="true"
        aria-labelledby={labelledBy}
        data-state={state}
        className={`w-full ${WIDTHS[size]} rounded-2xl bg-[var(--surface)] text-[var(--text)] shadow-2xl ${panelClassName}`}
      >
        {children}
      </div>
    </div>
  );
}
