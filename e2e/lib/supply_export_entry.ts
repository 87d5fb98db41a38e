// What the supply-chain journey mounts in the page: the export screen, which only the data-export
// page opens, over the window.
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { ExportDataPage } from '../../web/supply/export/export_page';

export function mountExportPage(): void {
  const host = document.createElement('div');
  host.id = 'journey-export-page';
  host.style.cssText = 'position:fixed;inset:0;z-index:2000;overflow:auto;background:var(--bg, #fff)';
  document.body.append(host);
  createRoot(host).render(createElement(ExportDataPage));
}
