// The table's QR card on paper: raw ESC/POS on the serial printer, an A6 page through the web
// view's print dialog, and the picture saved into Downloads.
import toast from 'react-hot-toast';
import { invoke } from '../../host';
import { browserDownload } from '../../shared/files/save_binary_file';
import { safeFileName } from '../../shared/files/safe_file_name';
import { printerPort, printerWidth } from '../../shared/printer_settings';
import { buildQrCardBytes } from './qr_card_bytes';
import { qrImageUrl } from './tables_api';

export interface QrCard {
  outletName: string | null;
  tableNumber: string;
  qrUrl: string;
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

export async function printQrCardThermal(card: QrCard): Promise<void> {
  const port = printerPort();
  if (!port) {
    toast.error('Printer belum dikonfigurasi — atur di Pengaturan dulu');
    return;
  }
  const bytes = buildQrCardBytes({ ...card, width: printerWidth() });
  try {
    await invoke('print_thermal_raw', { bytes, port });
    toast.success(`QR Meja ${card.tableNumber} tercetak`);
  } catch (e) {
    toast.error(`Print gagal: ${errorText(e)}`);
  }
}

const ROOT_ID = 'qr-print-root';
const CSS_ID = 'qr-print-css';
const PRINT_CSS = `@media print {
  @page { size: 105mm 148mm; margin: 0; }
  body > *:not(#${ROOT_ID}) { display: none !important; }
  #${ROOT_ID} { position: fixed; top: 0; left: 0; width: 105mm; height: 148mm; box-sizing: border-box; }
}`;

function line(text: string, style: Partial<CSSStyleDeclaration>): HTMLElement {
  const el = document.createElement('div');
  el.textContent = text;
  Object.assign(el.style, style);
  return el;
}

/** Builds the card from text nodes only: record texts never become markup. */
export function buildA6Card(card: QrCard): HTMLElement {
  const root = document.createElement('div');
  root.id = ROOT_ID;
  Object.assign(root.style, {
    display: 'flex',
    flexDirection: 'column',
    alignItems: 'center',
    textAlign: 'center',
    fontFamily: 'Inter, Arial, sans-serif',
    color: '#0F172A',
    padding: '8mm',
  });
  if (card.outletName) {
    root.appendChild(
      line(card.outletName, {
        fontSize: '14pt',
        fontWeight: '800',
        letterSpacing: '0.5px',
        textTransform: 'uppercase',
      }),
    );
  }
  root.appendChild(line('MEJA', { fontSize: '9pt', color: '#64748B', letterSpacing: '2px', marginTop: '2mm' }));
  root.appendChild(
    line(card.tableNumber, { fontSize: '48pt', fontWeight: '900', lineHeight: '1', margin: '1mm 0 3mm' }),
  );
  const img = document.createElement('img');
  img.src = qrImageUrl(card.qrUrl, 800);
  img.alt = 'QR';
  Object.assign(img.style, { width: '60mm', height: '60mm', imageRendering: 'pixelated' });
  root.appendChild(img);
  root.appendChild(line('Scan untuk pesan dari HP', { fontSize: '9pt', color: '#64748B', marginTop: '3mm' }));
  root.appendChild(
    line(card.qrUrl, {
      fontSize: '7pt',
      fontFamily: "'Courier New', monospace",
      color: '#64748B',
      wordBreak: 'break-all',
      maxWidth: '90mm',
    }),
  );
  root.appendChild(
    line('Powered by Quilby', { fontSize: '7pt', color: '#94A3B8', marginTop: 'auto', paddingTop: '4mm' }),
  );
  return root;
}

export function printQrCardA6(card: QrCard): void {
  document.getElementById(ROOT_ID)?.remove();
  document.getElementById(CSS_ID)?.remove();
  const root = buildA6Card(card);
  const style = document.createElement('style');
  style.id = CSS_ID;
  style.textContent = PRINT_CSS;
  document.head.appendChild(style);
  document.body.appendChild(root);
  const img = root.querySelector('img')!;
  let printed = false;
  const print = () => {
    if (printed) return;
    printed = true;
    window.print();
    setTimeout(() => {
      root.remove();
      style.remove();
    }, 500);
  };
  if (img.complete) {
    setTimeout(print, 100);
  } else {
    img.addEventListener('load', print, { once: true });
    img.addEventListener('error', print, { once: true });
  }
}

/** The 600-pixel picture as a file of Downloads; when it cannot be fetched, the picture opens
 *  in the browser as a plain link would. */
export async function downloadQrPicture(card: Pick<QrCard, 'tableNumber' | 'qrUrl'>): Promise<void> {
  const url = qrImageUrl(card.qrUrl, 600);
  try {
    const res = await fetch(url);
    if (!res.ok) throw new Error(`HTTP ${res.status}`);
    const bytes = new Uint8Array(await res.arrayBuffer());
    browserDownload(bytes, safeFileName(`QR-Meja-${card.tableNumber}.png`, 'QR-Meja.png'), 'image/png');
  } catch {
    window.open(url, '_blank', 'noopener');
  }
}
