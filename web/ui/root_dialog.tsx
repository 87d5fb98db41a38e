// Dialogs that functions open outside the React tree: each gets a root of its own appended to
// the document body, removed once it is answered. A new dialog of the same kind replaces the
// shown one, which answers its fallback.
import type { ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';

interface Shown<T> {
  settle: (value: T) => void;
}

export interface RootDialogSlot<T> {
  open: (render: (answer: (value: T) => void) => ReactNode) => Promise<T>;
}

export function rootDialogSlot<T>(fallback: T): RootDialogSlot<T> {
  let shown: Shown<T> | null = null;
  return {
    open(render) {
      shown?.settle(fallback);
      return new Promise<T>((resolve) => {
        const container = document.createElement('div');
        document.body.appendChild(container);
        const root = createRoot(container);
        let done = false;
        const me: Shown<T> = {
          settle(value) {
            if (done) return;
            done = true;
            if (shown === me) shown = null;
            root.unmount();
            container.remove();
            resolve(value);
          },
        };
        shown = me;
        // Render at once so the dialog (and its focus) is there when open() returns.
        flushSync(() => root.render(render((value) => queueMicrotask(() => me.settle(value)))));
      });
    },
  };
}
