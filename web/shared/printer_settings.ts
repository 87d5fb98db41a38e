// The serial receipt printer as the printer set-up stores it: the port's name (empty means no
// printer) and the characters per line. The cashier's receipts and the tables' QR cards read it.
export const PRINTER_PORT_KEY = 'quilby_printer_port';
export const PRINTER_WIDTH_KEY = 'quilby_printer_width';

function readSetting(key: string): string {
  try {
    return localStorage.getItem(key) ?? '';
  } catch {
    return '';
  }
}

/** Characters per line; 48 when unset or unreadable. */
export function printerWidth(): number {
  const n = Number.parseInt(readSetting(PRINTER_WIDTH_KEY) || '48', 10);
  return Number.isFinite(n) && n > 0 ? n : 48;
}

export function printerPort(): string {
  return readSetting(PRINTER_PORT_KEY).trim();
}
