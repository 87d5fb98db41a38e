import { useEffect, useRef } from 'react';
import { AlertTriangle, HelpCircle, ShieldAlert, X } from 'lucide-react';
import { ModalFrame } from './modal_frame';
import { rootDialogSlot } from './root_dialog';

export type ConfirmTone = 'default' | 'warning' | 'danger';

export interface ConfirmModalOptions {
  title: string;
  message?: string;
  confirmText?: string;
  cancelText?: string;
  tone?: ConfirmTone;
}

const TONES: Record<ConfirmTone, { bar: string; icon: string; button: string }> = {
  default: {
    bar: 'bg-gradient-to-r from-indigo-500 to-violet-500',
    icon: 'bg-indigo-100 text-indigo-600',
    button: 'bg-gradient-to-r from-indigo-500 to-violet-500 hover:from-indigo-600 hover:to-violet-600',
  },
  warning: { bar: 'bg-amber-500', icon: 'bg-amber-100 text-amber-600', button: 'bg-amber-500 hover:bg-amber-600' },
  danger: {
    bar: 'bg-gradient-to-r from-rose-500 to-red-600',
    icon: 'bg-rose-100 text-rose-600',
    button: 'bg-gradient-to-r from-rose-500 to-red-600 hover:from-rose-600 hover:to-red-700',
  },
};

function ConfirmModalView({ options, answer }: { options: ConfirmModalOptions; answer: (ok: boolean) => void }) {
  const confirmRef = useRef<HTMLButtonElement>(null);
  const tone = TONES[options.tone ?? 'default'];
  const Icon = options.tone === 'danger' ? ShieldAlert : options.tone === 'warning' ? AlertTriangle : HelpCircle;

  useEffect(() => {
    confirmRef.current?.focus();
  }, []);

  return (
    <ModalFrame
      role="alertdialog"
      labelledBy="confirm-modal-title"
      backdropTestId="confirm-backdrop"
      panelClassName="overflow-hidden"
      onDismiss={() => answer(false)}
    >
      <div className={`h-1.5 ${tone.bar}`} />
      <div className="flex gap-4 p-6">
        <div className={`flex h-11 w-11 shrink-0 items-center justify-center rounded-full ${tone.icon}`}>
          <Icon size={22} />
        </div>
        <div className="min-w-0 flex-1">
          <h2 id="confirm-modal-title" className="text-lg font-semibold">
            {options.title}
          </h2>
          {options.message && <p className="mt-1 whitespace-pre-line text-sm text-[var(--text2)]">{options.message}</p>}
        </div>
        <button
          type="button"
          aria-label="Tutup"
          onClick={() => answer(false)}
          className="self-start rounded-md p-1 text-[var(--text3)] hover:bg-[var(--surface2)]"
        >
          <X size={18} />
        </button>
      </div>
      <div className="flex justify-end gap-2 bg-[var(--surface2)] px-6 py-4">
        <button
          type="button"
          onClick={() => answer(false)}
          className="rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-4 py-2 text-sm font-medium"
        >
          {options.cancelText ?? 'Batal'}
        </button>
        <button
          ref={confirmRef}
          type="button"
          onClick={() => answer(true)}
          className={`rounded-lg px-4 py-2 text-sm font-semibold text-white ${tone.button}`}
        >
          {options.confirmText ?? 'Ya, Lanjutkan'}
        </button>
      </div>
    </ModalFrame>
  );
}

const slot = rootDialogSlot(false);

/** Asks a yes-or-no question in a modal of its own; resolves true only on the confirm button. */
export function openConfirmModal(options: ConfirmModalOptions): Promise<boolean> {
  return slot.open((answer) => <ConfirmModalView options={options} answer={answer} />);
}
