import type { ReactNode } from 'react';
import { X } from 'lucide-react';
import { ModalFrame } from './modal_frame';

/** A modal dialog with its title (and subtitle) and a close button above its content. */
export function TitledDialog({
  id,
  title,
  subtitle,
  onClose,
  children,
  size = 'md',
}: {
  id: string;
  title: string;
  subtitle?: string;
  onClose(): void;
  children: ReactNode;
  size?: 'md' | 'lg' | 'xl';
}) {
  return (
    <ModalFrame
      labelledBy={`${id}-title`}
      onDismiss={onClose}
      backdropTestId={`${id}-backdrop`}
      size={size}
      panelClassName="p-6"
    >
      <div className="mb-4 flex items-start justify-between gap-3">
        <div>
          <h2 id={`${id}-title`} className="text-lg font-semibold">
            {title}
          </h2>
          {subtitle && <p className="text-sm text-[var(--text2)]">{subtitle}</p>}
        </div>
        <button type="button" aria-label="Tutup" onClick={onClose} className="rounded-md p-1 text-[var(--text3)]">
          <X size={18} />
        </button>
      </div>
      {children}
    </ModalFrame>
  );
}
