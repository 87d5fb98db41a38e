import type { ReactNode } from 'react';
import { Inbox } from 'lucide-react';
import { joinClassNames } from './join_class_names';

export function TableEmptyState({
  icon,
  title,
  description,
  action,
  secondaryAction,
  compact = false,
}: {
  icon?: ReactNode;
  title: string;
  description?: ReactNode;
  action?: ReactNode;
  secondaryAction?: ReactNode;
  compact?: boolean;
}) {
  return (
    <div
      className={joinClassNames(
        'flex flex-col items-center justify-center gap-2 text-center',
        compact ? 'py-6' : 'py-12',
      )}
    >
      <div className="text-[var(--text3)]">{icon ?? <Inbox size={compact ? 24 : 36} />}</div>
      <p className="font-semibold text-[var(--text)]">{title}</p>
      {description && <p className="max-w-md text-sm text-[var(--text2)]">{description}</p>}
      {(action || secondaryAction) && (
        <div className="mt-2 flex gap-2">
          {action}
          {secondaryAction}
        </div>
      )}
    </div>
  );
}
