import { describe, expect, it } from 'vitest';
import { checkManualJournal, displayedStatus, isBalanced, monthName, previousMonth } from './journal_rules';

const line = (account_code: string, debit: number, credit: number) => ({
  account_code,
  description: '',
  debit,
  credit,
});

describe('the manual journal form', () => {
  it.each([
    [
      'no description',
      '2025-03-01',
      ' ',
      [line('1101', 5, 0), line('3100', 0, 5)],
      'Isi tanggal dan deskripsi terlebih dahulu.',
    ],
    ['no date', '', 'Modal', [line('1101', 5, 0), line('3100', 0, 5)], 'Isi tanggal dan deskripsi terlebih dahulu.'],
    [
      'both totals 0',
      '2025-03-01',
      'Modal',
      [line('1101', 0, 0), line('3100', 0, 0)],
      'Total debit dan credit harus sama dan lebih besar dari 0.',
    ],
    [
      'unbalanced',
      '2025-03-01',
      'Modal',
      [line('1101', 5, 0), line('3100', 0, 4)],
      'Total debit dan credit harus sama dan lebih besar dari 0.',
    ],
    // Counted in the totals, which balance, but it names no account.
    [
      'an amount without an account',
      '2025-03-01',
      'Modal',
      [line('1101', 5, 0), line('', 0, 5)],
      'Baris dengan nominal wajib punya kode akun.',
    ],
  ])('refuses %s', (_name, date, description, lines, message) => {
    expect(checkManualJournal(date, description, lines)).toMatchObject({ ok: false, message });
  });

  it('sends the lines that name an account and carry an amount', () => {
    const checked = checkManualJournal('2025-03-01', 'Modal', [
      line(' 1102 ', 500, 0),
      line('3100', 0, 500),
      line('6100', 0, 0),
      line('', 0, 0),
    ]);
    expect(checked).toEqual({
      ok: true,
      lines: [line('1102', 500, 0), line('3100', 0, 500)],
    });
  });
});

describe('what the journal screens show', () => {
  it.each([
    [{ status: 'posted', reversed_by: 'x' }, 'reversed'],
    [{ status: 'posted', reversed_by: null }, 'posted'],
    [{ status: 'draft' }, 'draft'],
  ])('the status of %j', (entry, shown) => {
    expect(displayedStatus(entry)).toBe(shown);
  });

  it.each([
    ['2025-01-15T10:00:00', { month: 12, year: 2024 }],
    ['2025-03-31T10:00:00', { month: 2, year: 2025 }],
    ['2025-12-01T10:00:00', { month: 11, year: 2025 }],
  ])('the periodic form on %s proposes %j', (now, proposed) => {
    expect(previousMonth(new Date(now))).toEqual(proposed);
  });

  it('names the month after December January', () => {
    expect(monthName(12 + 1)).toBe('Januari');
    expect(monthName(0)).toBe('Desember');
  });

  it('balances to the cent with a debit above 0', () => {
    expect(isBalanced([line('a', 10.004, 0), line('b', 0, 10)])).toBe(true);
    expect(isBalanced([line('a', 10.02, 0), line('b', 0, 10)])).toBe(false);
    expect(isBalanced([line('a', 0, 0)])).toBe(false);
  });
});
