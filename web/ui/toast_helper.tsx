import type { ReactNode } from 'react';
import toast from 'react-hot-toast';
import { CircleCheck, Info, OctagonX, TriangleAlert, Bell, X } from 'lucide-react';

export type ToastVariant = 'success' | 'warning' | 'danger' | 'info' | 'neutral';

export interface ToastAction {
  label: string;
  icon?: ReactNode;
  onClick: () => unknown;
}

export interface ShowToastOptions {
  variant?: ToastVariant;
  title?: string;
  action?: ToastAction;
  duration?: number;
}

const LOOK: Record<ToastVariant, { icon: ReactNode; border: string }> = {
  success: { icon: <CircleCheck size={18} className="text-[var(--success)]" />, border: 'var(--success)' },
  warning: { icon: <TriangleAlert size={18} className="text-[var(--warning)]" />, border: 'var(--warning)' },
  danger: { icon: <OctagonX size={18} className="text-[var(--danger)]" />, border: 'var(--danger)' },
  info: { icon: <Info size={18} className="text-[var(--accent)]" />, border: 'var(--accent)' },
  neutral: { icon: <Bell size={18} className="text-[var(--text2)]" />, border: 'var(--border-default)' },
};

/** How long a toast stays; a danger toast without an action waits for the user to close it. */
export function toastDuration(variant: ToastVariant, hasAction: boolean): number {
  switch (variant) {
    case 'success':
    case 'warning':
      return 6000;
    case 'danger':
      return hasAction ? 8000 : Infinity;
    default:
      return 4000;
  }
}

export function showToast(message: string, options: ShowToastOptions = {}): string {
  const variant = options.variant ?? 'neutral';
  const { action } = options;
  const look = LOOK[variant];
  return toast.custom(
    (t) => (
      <div
        role="status"
        data-variant={variant}
        style={{ borderLeftColor: look.border }}
        className={`flex w-80 items-start gap-3 rounded-xl border border-l-4 border-[var(--border)] bg-[var(--surface)] p-3 text-sm text-[var(--text)] shadow-lg ${t.visible ? 'opacity-100' : 'opacity-0'}`}
      >
        <div className="mt-0.5 shrink-0">{look.icon}</div>
        <div className="min-w-0 flex-1">
          {options.title && <p className="font-semibold">{options.title}</p>}
          <p className="text-[var(--text2)]">{message}</p>
          {action && (
            <button
              type="button"
              className="mt-2 inline-flex items-center gap-1 text-sm font-semibold text-[var(--accent)] hover:underline"
              onClick={() => {
                toast.dismiss(t.id);
                try {
                  void Promise.resolve(action.onClick()).catch(() => undefined);
                } catch {
                  // The action's own failure is not the toast's business.
                }
              }}
            >
              {action.icon}
              {action.label}
            </button>
          )}
        </div>
        <button
          type="button"
          aria-label="Tutup"
          onClick={() => toast.dismiss(t.id)}
          className="shrink-0 rounded p-0.5 text-[var(--text3)] hover:bg-[var(--surface2)]"
        >
          <X size={16} />
        </button>
      </div>
    ),
    { duration: options.duration ?? toastDuration(variant, action !== undefined) },
  );
}

export function toastSuccess(message: string, options: Omit<ShowToastOptions, 'variant'> = {}): string {
  return showToast(message, { ...options, variant: 'success' });
}

export function toastDanger(message: string, options: Omit<ShowToastOptions, 'variant'> = {}): string {
  return showToast(message, { ...options, variant: 'danger' });
}
