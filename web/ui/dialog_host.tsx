import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { AlertTriangle, X } from 'lucide-react';
import { attachDialogHost, finishDialog, type DialogRequest } from './dialog_requests';
import { ModalFrame } from './modal_frame';

export { confirmDialog, promptDialog } from './dialog_requests';
export type { ConfirmDialogOptions, PromptDialogOptions } from './dialog_requests';

function DialogView({ request }: { request: DialogRequest }) {
  const { options } = request;
  const isPrompt = request.kind === 'prompt';
  const promptOptions = request.kind === 'prompt' ? request.options : null;
  const [text, setText] = useState(promptOptions?.defaultValue ?? '');
  const [error, setError] = useState<string | null>(null);
  const fieldRef = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const confirmRef = useRef<HTMLButtonElement>(null);

  const cancel = () => {
    finishDialog(request);
    if (request.kind === 'confirm') request.answer(false);
    else request.answer(null);
  };

  const confirm = () => {
    if (request.kind === 'confirm') {
      finishDialog(request);
      request.answer(true);
      return;
    }
    const trimmed = text.trim();
    const min = request.options.minLength ?? 0;
    if (min > 0 && trimmed.length < min) {
      setError(`Minimal ${min} karakter`);
      return;
    }
    finishDialog(request);
    request.answer(trimmed);
  };

  useEffect(() => {
    (isPrompt ? fieldRef.current : confirmRef.current)?.focus();
  }, [isPrompt]);

  // Enter confirms only from inside the dialog; the frame answers Escape wherever the focus is.
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Enter') {
      const inTextArea = promptOptions?.multiline && e.target instanceof HTMLTextAreaElement;
      if (inTextArea && !(e.ctrlKey || e.metaKey)) return;
      e.preventDefault();
      confirm();
    }
  };

  const danger = options.danger ?? false;
  const confirmLabel = options.confirmLabel ?? (danger ? 'Ya, lanjutkan' : 'Konfirmasi');
  const fieldClass =
    'w-full rounded-lg border bg-[var(--surface)] px-3 py-2 text-sm text-[var(--text)] focus:outline-none focus:ring-2 focus:ring-[var(--accent)] ' +
    (error ? 'border-[var(--danger)]' : 'border-[var(--border-default)]');

  return (
    <ModalFrame
      labelledBy="dialog-host-title"
      backdropTestId="dialog-backdrop"
      panelClassName="p-6"
      onDismiss={cancel}
      onKeyDown={onKeyDown}
    >
      <div className="flex items-start gap-3">
        {danger && (
          <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-[var(--bg-danger)] text-[var(--danger)]">
            <AlertTriangle size={20} />
          </div>
        )}
        <div className="min-w-0 flex-1">
          <h2 id="dialog-host-title" className="text-base font-semibold">
            {options.title}
          </h2>
          {options.message && <p className="mt-1 whitespace-pre-line text-sm text-[var(--text2)]">{options.message}</p>}
        </div>
        <button
          type="button"
          aria-label="Tutup"
          onClick={cancel}
          className="rounded-md p-1 text-[var(--text3)] hover:bg-[var(--surface2)]"
        >
          <X size={18} />
        </button>
      </div>
      {promptOptions && (
        <div className="mt-4">
          {promptOptions.multiline ? (
            <textarea
              ref={fieldRef}
              rows={3}
              value={text}
              placeholder={promptOptions.placeholder}
              maxLength={promptOptions.maxLength ?? 500}
              aria-invalid={error ? true : undefined}
              onChange={(e) => {
                setText(e.target.value);
                setError(null);
              }}
              className={fieldClass}
            />
          ) : (
            <input
              ref={fieldRef}
              value={text}
              placeholder={promptOptions.placeholder}
              maxLength={promptOptions.maxLength ?? 500}
              aria-invalid={error ? true : undefined}
              onChange={(e) => {
                setText(e.target.value);
                setError(null);
              }}
              className={fieldClass}
            />
          )}
          {error && (
            <p role="alert" className="mt-1 text-xs text-[var(--danger)]">
              {error}
            </p>
          )}
        </div>
      )}
      <div className="mt-6 flex justify-end gap-2">
        <button
          type="button"
          onClick={cancel}
          className="rounded-lg px-4 py-2 text-sm font-medium text-[var(--text2)] hover:bg-[var(--surface2)]"
        >
          {options.cancelLabel ?? 'Batal'}
        </button>
        <button
          ref={confirmRef}
          type="button"
          onClick={confirm}
          className={`rounded-lg px-4 py-2 text-sm font-semibold text-white ${danger ? 'bg-[var(--danger)] hover:brightness-95' : 'bg-[var(--accent)] hover:bg-[var(--accent-hover)]'}`}
        >
          {confirmLabel}
        </button>
      </div>
    </ModalFrame>
  );
}

/** Rendered once by the app shell; shows the dialogs that confirmDialog and promptDialog ask for. */
export function DialogHost() {
  const [request, setRequest] = useState<DialogRequest | null>(null);
  useEffect(() => attachDialogHost(setRequest), []);
  // A new object per request, so a replacing dialog starts with fresh field state.
  return request ? <DialogView key={requestKey(request)} request={request} /> : null;
}

const keys = new WeakMap<DialogRequest, number>();
let nextKey = 0;
function requestKey(request: DialogRequest): number {
  let k = keys.get(request);
  if (k === undefined) {
    k = ++nextKey;
    keys.set(request, k);
  }
  return k;
}
