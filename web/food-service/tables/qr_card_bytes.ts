// The table's QR card as one ESC/POS job for the serial printer: the outlet's name, the table's
// number, two lines for the guest, the code holding the whole address, the address cut to one
// line, and the footer, then a partial cut.

const ESC = 0x1b;
const GS = 0x1d;
const LF = 0x0a;
const FOOTER = 'Powered by Quilby';

export interface QrCardInput {
  /** The selected outlet's name; no name line without one. */
  outletName?: string | null;
  tableNumber: string;
  qrUrl: string;
  /** Characters per line (32 or 48). */
  width: number;
}

/** One value per character, its code; control codes become "?" so typed text cannot issue
 *  printer commands. Codes above 255 stay, and the host refuses the job. */
export function cardTextBytes(text: string): number[] {
  return Array.from(text, (ch) => {
    const code = ch.codePointAt(0) ?? 0x3f;
    return code < 0x20 || code === 0x7f ? 0x3f : code;
  });
}

export function buildQrCardBytes({ outletName, tableNumber, qrUrl, width }: QrCardInput): number[] {
  const out: number[] = [];
  const put = (...bytes: number[]) => out.push(...bytes);
  const text = (t: string) => out.push(...cardTextBytes(t));

  put(ESC, 0x40);
  put(ESC, 0x74, 0x00);
  put(ESC, 0x61, 0x01);
  if (outletName) {
    put(ESC, 0x21, 0x30);
    text(outletName.toUpperCase());
    put(LF, ESC, 0x21, 0x00, LF);
  }
  put(ESC, 0x45, 0x01);
  text('MEJA');
  put(LF, ESC, 0x45, 0x00);
  put(GS, 0x21, 0x33);
  text(tableNumber);
  put(LF, GS, 0x21, 0x00, LF);
  put(LF);
  text('Scan QR untuk lihat menu');
  put(LF);
  text('& pesan langsung dari HP');
  put(LF, LF);

  const data = cardTextBytes(qrUrl);
  const stored = data.length + 3;
  put(GS, 0x28, 0x6b, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00);
  put(GS, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x43, 0x08);
  put(GS, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x45, 0x31);
  put(GS, 0x28, 0x6b, stored % 256, Math.floor(stored / 256) % 256, 0x31, 0x50, 0x30);
  out.push(...data);
  put(GS, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x51, 0x30);
  put(LF, ESC, 0x21, 0x00);

  out.push(...data.slice(0, Math.max(0, width)));
  put(LF);
  put(LF);
  out.push(...new Array<number>(Math.max(0, Math.floor((width - FOOTER.length) / 2))).fill(0x20));
  text(FOOTER);
  put(LF, LF, LF);
  put(GS, 0x56, 0x42, 0x00);
  return out;
}
