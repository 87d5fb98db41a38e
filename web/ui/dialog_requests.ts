// The channel between confirmDialog/promptDialog and the one mounted DialogHost.
export interface ConfirmDialogOptions {
  title: string;
  message?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
}

export interface PromptDialogOptions extends ConfirmDialogOptions {
  defaultValue?: string;
  placeholder?: string;
  multiline?: boolean;
  minLength?: number;
  maxLength?: number;
}

export type DialogRequest =
  | { kind: 'confirm'; options: ConfirmDialogOptions; answer: (ok: boolean) => void }
  | { kind: 'prompt'; options: PromptDialogOptions; answer: (text: string | null) => void };

type Listener = (request: DialogRequest | null) => void;

let host: Listener | null = null;
let shown: DialogRequest | null = null;

export function attachDialogHost(listener: Listener): () => void {
  host = listener;
  return () => {
    if (host !== listener) return;
    host = null;
    dismissShown();
  };
}

function dismissShown() {
  const prev = shown;
  shown = null;
  if (!prev) return;
  if (prev.kind === 'confirm') prev.answer(false);
  else prev.answer(null);
}

function show(request: DialogRequest) {
  dismissShown();
  shown = request;
  host?.(request);
}

/** Called by the host when the shown dialog is answered. */
export function finishDialog(request: DialogRequest) {
  if (shown === request) {
    shown = null;
    host?.(null);
  }
}

export function confirmDialog(options: ConfirmDialogOptions): Promise<boolean> {
  if (!host) {
    // No host mounted (a page rendered on its own): the web view's own box still asks.
    const text = options.message ? `${options.title}\n\n${options.message}` : options.title;
    return Promise.resolve(window.confirm(text));
  }
  return new Promise((resolve) => show({ kind: 'confirm', options, answer: resolve }));
}

export function promptDialog(options: PromptDialogOptions): Promise<string | null> {
  if (!host) {
    const text = options.message ? `${options.title}\n\n${options.message}` : options.title;
    const answer = window.prompt(text, options.defaultValue ?? '');
    return Promise.resolve(answer === null ? null : answer.trim());
  }
  return new Promise((resolve) => show({ kind: 'prompt', options, answer: resolve }));
}
