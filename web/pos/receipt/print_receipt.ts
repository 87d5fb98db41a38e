// Prints receipt text: to the serial thermal printer when one is set up, else (and after a
// failed print) through the web view's print dialog on a page as wide as the paper.
import toast from 'react-hot-toast';
import { invoke, isDesktopHost } from '../../host';
import { api } from '../../cloud/api';
import { printerPort } from '../../shared/printer_settings';
import { cacheRead, cacheWrite } from '../checkout/config_cache';
import { toSerialText } from './receipt_layout';
import type { ReceiptTemplate } from './receipt_types';

function templateOf(body: unknown): ReceiptTemplate | null {
  if (body === null || typeof body !== 'object') return null;
  const b = body as ReceiptTemplate & { data?: unknown };
  return b.data && typeof b.data === 'object' ? (b.data as ReceiptTemplate) : b;
}

/** The template the settings page edits, read each time and kept as the device's copy. Offline,
 *  that copy (from the last read or download) stands in; without either the defaults print. */
export async function loadReceiptTemplate(): Promise<ReceiptTemplate | null> {
  try {
    const template = templateOf((await api.get('/settings/receipt-template')).data);
    if (template) void cacheWrite('receipt_template', template);
    return template;
  } catch {
    return templateOf(await cacheRead('receipt_template'));
  }
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

const PRINT_IDS = ['receipt-print-css', 'thermal-print-css', 'thermal-print'];

export function printThroughDialog(text: string, width: number): void {
  for (const id of PRINT_IDS) document.getElementById(id)?.remove();
  const root = document.getElementById('root');
  if (root) root.style.display = 'none';
  const pre = document.createElement('pre');
  pre.id = 'thermal-print';
  pre.textContent = text;
  pre.style.fontFamily = "'Courier New', monospace";
  pre.style.fontSize = '11px';
  pre.style.lineHeight = '1.5';
  pre.style.margin = '3mm';
  pre.style.whiteSpace = 'pre';
  const style = document.createElement('style');
  style.id = 'thermal-print-css';
  style.textContent = `@media print { @page { size:${width >= 48 ? 80 : 58}mm auto; margin:0 } }`;
  document.head.appendChild(style);
  document.body.appendChild(pre);
  window.print();
  setTimeout(() => {
    pre.remove();
    style.remove();
    if (root) root.style.display = '';
  }, 500);
}

/** Returns where the receipt went. */
export async function printReceiptText(text: string, width: number): Promise<'printer' | 'dialog'> {
  const port = printerPort();
  if (port && isDesktopHost()) {
    try {
      await invoke('print_thermal', { text: toSerialText(text), port });
      toast.success('Struk tercetak');
      return 'printer';
    } catch (e) {
      toast.error(`Print gagal: ${errorText(e)}`);
    }
  }
  printThroughDialog(text, width);
  return 'dialog';
}
