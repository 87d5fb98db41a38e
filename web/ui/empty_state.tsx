import type { ReactNode } from 'react';
import { Inbox } from 'lucide-react';

export interface EmptyStateAction {
  label: string;
  icon?: ReactNode;
  onClick: () => void;
  disabled?: boolean;
}

const TONES = {
  default: 'bg-[var(--surface)] border border-[var(--border)]',
  brand: 'bg-[var(--accent-light)] border border-[var(--accent-light)]',
  minimal: '',
} as const;

export function EmptyState({
  icon,
  title,
  description,
  primaryAction,
  secondaryAction,
  footnote,
  tone = 'default',
  minHeight = 320,
}: {
  icon?: ReactNode;
  title: string;
  description?: ReactNode;
  primaryAction?: EmptyStateAction;
  secondaryAction?: EmptyStateAction;
  footnote?: ReactNode;
  tone?: keyof typeof TONES;
  minHeight?: number;
}) {
  const button = (a: EmptyStateAction, primary: boolean) => (
    <button
      type="button"
      onClick={a.onClick}
      disabled={a.disabled}
      className={
        'inline-flex items-center gap-2 rounded-lg px-4 py-2 text-sm font-semibold disabled:opacity-50 ' +
        (primary ? 'bg-[var(--accent)] text-white' : 'border border-[var(--border-default)] text-[var(--text)]')
      }
    >
      {a.icon}
      {a.label}
    </button>
  );
  return (
    <div
      style={{ minHeight }}
      className={`flex flex-col items-center justify-center gap-3 rounded-2xl p-8 text-center ${TONES[tone]}`}
    >
      <div className="text-[var(--text3)]">{icon ?? <Inbox size={48} />}</div>
      <h3 className="text-lg font-semibold text-[var(--text)]">{title}</h3>
      {description && <p className="max-w-md text-sm text-[var(--text2)]">{description}</p>}
      {(primaryAction || secondaryAction) && (
        <div className="mt-2 flex gap-2">
          {primaryAction && button(primaryAction, true)}
          {secondaryAction && button(secondaryAction, false)}
        </div>
      )}
      {footnote && <p className="text-xs text-[var(--text3)]">{footnote}</p>}
    </div>
  );
}
