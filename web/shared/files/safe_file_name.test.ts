import { describe, expect, it } from 'vitest';
import { numberedFileName, safeFileName } from './safe_file_name';

describe('file names from records', () => {
  it.each([
    ['Laporan_2025-03-01.xlsx', 'Laporan_2025-03-01.xlsx'],
    ['Opname_../../etc/passwd_2025.xlsx', 'Opname_.._.._etc_passwd_2025.xlsx'],
    ['Transfer_A\\B:C*?"<>|.xlsx', 'Transfer_A_B_C______.xlsx'],
    ['..', 'export'],
    ['', 'export'],
    ['  .hidden.xlsx. ', 'hidden.xlsx'],
    ['baris\nbaru\u0000.xlsx', 'baris_baru_.xlsx'],
  ])('%j becomes %j', (name, safe) => expect(safeFileName(name)).toBe(safe));

  it('keeps the extension of a long name', () => {
    const safe = safeFileName(`${'a'.repeat(300)}.xlsx`);
    expect(safe.length).toBe(180);
    expect(safe.endsWith('a.xlsx')).toBe(true);
  });

  it.each([
    ['laporan.xlsx', 1, 'laporan.xlsx'],
    ['laporan.xlsx', 2, 'laporan (2).xlsx'],
    ['laporan.v2.xlsx', 3, 'laporan.v2 (3).xlsx'],
    ['README', 2, 'README (2)'],
  ])('%s numbered %i is %s', (name, n, numbered) => expect(numberedFileName(name, n)).toBe(numbered));
});
