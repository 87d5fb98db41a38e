import { describe, expect, it } from 'vitest';
import { buildCsv, csvCell } from './csv';

describe('CSV text', () => {
  it.each([
    ['plain text', 'Kopi', 'Kopi'],
    ['a comma and a quote', 'Kopi "Senja", 1L', '"Kopi ""Senja"", 1L"'],
    ['a line feed', 'baris 1\nbaris 2', '"baris 1\nbaris 2"'],
    ['a lone carriage return', 'baris 1\rbaris 2', '"baris 1\rbaris 2"'],
    ['null', null, ''],
    ['undefined', undefined, ''],
    ['zero', 0, '0'],
    ['false', false, 'false'],
  ])('%s', (_name, value, cell) => expect(csvCell(value)).toBe(cell));

  it('starts with the byte-order mark, separates lines by LF and ends without one', () => {
    const text = buildCsv(
      ['Nama', 'Harga'],
      [
        ['Kopi', 18000],
        ['Teh', null],
        ['Roti', ,],
      ],
    );
    expect(text).toBe('\uFEFFNama,Harga\nKopi,18000\nTeh,\nRoti,');
    expect([...new TextEncoder().encode(text).slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  });
});
