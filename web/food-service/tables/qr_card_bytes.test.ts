import { describe, expect, it } from 'vitest';
import { buildQrCardBytes } from './qr_card_bytes';

const ascii = (text: string): number[] => [...text].map((c) => c.charCodeAt(0));
const hex = (text: string): number[] => text.split(' ').map((h) => Number.parseInt(h, 16));

/** The card as the printer must receive it, step by step from the layout's table. */
function expected(outlet: string | null, table: number[], url: string, width: number): number[] {
  const n = url.length;
  return [
    ...hex('1B 40'),
    ...hex('1B 74 00'),
    ...hex('1B 61 01'),
    ...(outlet ? [...hex('1B 21 30'), ...ascii(outlet), 0x0a, ...hex('1B 21 00'), 0x0a] : []),
    ...hex('1B 45 01'),
    ...ascii('MEJA'),
    0x0a,
    ...hex('1B 45 00'),
    ...hex('1D 21 33'),
    ...table,
    0x0a,
    ...hex('1D 21 00'),
    0x0a,
    0x0a,
    ...ascii('Scan QR untuk lihat menu'),
    0x0a,
    ...ascii('& pesan langsung dari HP'),
    0x0a,
    0x0a,
    ...hex('1D 28 6B 04 00 31 41 32 00'),
    ...hex('1D 28 6B 03 00 31 43 08'),
    ...hex('1D 28 6B 03 00 31 45 31'),
    ...hex('1D 28 6B'),
    (n + 3) % 256,
    Math.floor((n + 3) / 256) % 256,
    ...hex('31 50 30'),
    ...ascii(url),
    ...hex('1D 28 6B 03 00 31 51 30'),
    0x0a,
    ...hex('1B 21 00'),
    ...ascii(url.slice(0, width)),
    0x0a,
    0x0a,
    ...ascii(' '.repeat(Math.max(0, Math.floor((width - 17) / 2)))),
    ...ascii('Powered by Quilby'),
    0x0a,
    0x0a,
    0x0a,
    ...hex('1D 56 42 00'),
  ];
}

const SHORT = 'http://127.0.0.1:8080/order/abc';
const LONG = `http://127.0.0.1:8080/order/${'f'.repeat(40)}`;
const HUGE = `http://h/${'x'.repeat(291)}`;

describe('buildQrCardBytes', () => {
  it.each([
    { what: 'width 48 with the outlet name', outlet: 'Kopi Senja Pusat', table: 'A1', url: SHORT, width: 48 },
    { what: 'width 32 with the outlet name', outlet: 'Kopi Senja Pusat', table: 'A1', url: SHORT, width: 32 },
    { what: 'no outlet name', outlet: null, table: '12', url: SHORT, width: 48 },
    { what: 'an address longer than a line', outlet: 'KSP', table: 'VIP-1', url: LONG, width: 32 },
    { what: 'a 300-character address', outlet: 'KSP', table: '3', url: HUGE, width: 48 },
  ])('writes the layout byte for byte: $what', ({ outlet, table, url, width }) => {
    const bytes = buildQrCardBytes({ outletName: outlet, tableNumber: table, qrUrl: url, width });
    expect(bytes).toEqual(expected(outlet?.toUpperCase() ?? null, ascii(table), url, width));
  });

  it('sizes the stored code past 255 bytes with its high byte', () => {
    expect(HUGE.length).toBe(300);
    const bytes = buildQrCardBytes({ tableNumber: '3', qrUrl: HUGE, width: 48 });
    const store = bytes.findIndex((_, i) => bytes.slice(i, i + 8).join() === hex('1D 28 6B 2F 01 31 50 30').join());
    expect(store).toBeGreaterThan(0);
  });

  it('pads the footer by 7 spaces at 32 and 15 at 48', () => {
    for (const [width, pad] of [
      [32, 7],
      [48, 15],
      [16, 0],
    ]) {
      const text = String.fromCharCode(...buildQrCardBytes({ tableNumber: '1', qrUrl: SHORT, width }));
      expect(text).toContain(`\n\n${' '.repeat(pad)}Powered by Quilby\n`);
    }
  });

  it('turns control characters in typed text into "?" and leaves codes above 255 for the host', () => {
    const bytes = buildQrCardBytes({
      outletName: 'Kopi\u001b@',
      tableNumber: 'A\u001d\u0056\u007f1',
      qrUrl: SHORT,
      width: 48,
    });
    expect(bytes).toEqual(expected('KOPI?@', ascii('A?V?1'), SHORT, 48));
    const euro = buildQrCardBytes({ outletName: null, tableNumber: '€1', qrUrl: SHORT, width: 48 });
    expect(euro).toContain(0x20ac);
  });
});
