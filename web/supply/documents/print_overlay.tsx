// The print overlay: one white layer over the whole window holding a document, printed through
// the web view's print dialog. In print output only the layer shows, without its buttons.
import type { ReactNode } from 'react';
import { createRoot } from 'react-dom/client';

export const PRINT_OVERLAY_ID = 'print-overlay';

// The rest of the window stays off the paper.
const PRINT_CSS = `@media print { body > :not(#${PRINT_OVERLAY_ID}) { display: none !important; } }`;

export function PrintOverlay({ children, onClose }: { children: ReactNode; onClose(): void }) {
  return (
    <>
      <style>{PRINT_CSS}</style>
      <div className="fixed top-4 right-4 z-10 flex gap-2 print:hidden">
        <button
          type="button"
          onClick={() => window.print()}
          className="rounded-lg bg-neutral-900 px-4 py-2 text-sm font-semibold text-white"
        >
          🖨 Cetak
        </button>
        <button
          type="button"
          onClick={onClose}
          className="rounded-lg border border-neutral-300 bg-white px-4 py-2 text-sm font-semibold text-neutral-800"
        >
          ✕ Tutup
        </button>
      </div>
      {children}
    </>
  );
}

/** Shows the document over everything, in place of any overlay shown before. */
export function showPrintOverlay(document_: ReactNode): HTMLElement {
  document.getElementById(PRINT_OVERLAY_ID)?.remove();
  const layer = document.createElement('div');
  layer.id = PRINT_OVERLAY_ID;
  layer.className = 'fixed inset-0 z-[9999] overflow-auto bg-white print:static print:overflow-visible';
  document.body.appendChild(layer);
  const root = createRoot(layer);
  const close = () => {
    root.unmount();
    layer.remove();
  };
  root.render(<PrintOverlay onClose={close}>{document_}</PrintOverlay>);
  return layer;
}
