// The receipt printer set up on this computer: the serial port (empty: print through the web
// view's dialog) and the characters per line, kept in the web view's local storage. The
// settings page writes them; receipts and table cards read them.
export const PRINTER_PORT_KEY = 'quilby_printer_port';
export const PRINTER_WIDTH_KEY = 'quilby_printer_width';
export const DEFAULT_PRINTER_WIDTH = '48';

function readSetting(key: string): string {
  try {
    return localStorage.getItem(key) ?? '';
  } catch {
    return '';
  }
}

/** Characters per line; 48 unless a width is stored. */
export function printerWidth(): number {
  const n = Number.parseInt(readSetting(PRINTER_WIDTH_KEY) || DEFAULT_PRINTER_WIDTH, 10);
  return Number.isFinite(n) && n > 0 ? n : 48;
}

export function printerPort(): string {
  return readSetting(PRINTER_PORT_KEY).trim();
}

export function savePrinterSettings(port: string, width: string): void {
  localStorage.setItem(PRINTER_PORT_KEY, port);
  localStorage.setItem(PRINTER_WIDTH_KEY, width);
}
