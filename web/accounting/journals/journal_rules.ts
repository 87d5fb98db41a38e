// What the journal screens decide without the server: the status an entry shows, the checks of
// the manual form, the months of the periodic form and the balance of a set of lines.
import { INDONESIAN_MONTHS } from '../../shared/excel';
import type { BadgeVariant } from '../../ui/table_kit';
import type { JournalEntry } from '../accounting_api';

export const MONTH_NAMES = INDONESIAN_MONTHS;

/** Index 1-12. */
export function monthName(month: number): string {
  return MONTH_NAMES[(((month - 1) % 12) + 12) % 12];
}

/** An entry another one reversed shows as reversed, whatever its own status says. */
export function displayedStatus(entry: Pick<JournalEntry, 'status' | 'reversed_by'>): string {
  return entry.reversed_by ? 'reversed' : entry.status;
}

export function statusTone(status: string): BadgeVariant {
  switch (status) {
    case 'draft':
      return 'warning';
    case 'posted':
      return 'success';
    case 'reversed':
      return 'danger';
    default:
      return 'neutral';
  }
}

export interface DraftLine {
  account_code: string;
  description: string;
  debit: number;
  credit: number;
}

export const emptyLine = (): DraftLine => ({ account_code: '', description: '', debit: 0, credit: 0 });

export function totals(lines: readonly { debit: number; credit: number }[]): { debit: number; credit: number } {
  return lines.reduce((t, l) => ({ debit: t.debit + (l.debit || 0), credit: t.credit + (l.credit || 0) }), {
    debit: 0,
    credit: 0,
  });
}

/** Balanced to the cent, with something on the debit side. */
export function isBalanced(lines: readonly { debit: number; credit: number }[]): boolean {
  const t = totals(lines);
  return Math.abs(t.debit - t.credit) < 0.01 && t.debit > 0;
}

export type ManualCheck =
  { ok: true; lines: DraftLine[] } | { ok: false; message: string; variant: 'warning' | 'danger' };

/** The manual form's checks in order, and the lines that go to the server. */
export function checkManualJournal(date: string, description: string, lines: readonly DraftLine[]): ManualCheck {
  if (!date || !description.trim())
    return { ok: false, message: 'Isi tanggal dan deskripsi terlebih dahulu.', variant: 'warning' };
  // An amount whose account is not named would leave the books unbalanced on the server.
  if (lines.some((l) => !l.account_code.trim() && ((l.debit || 0) > 0 || (l.credit || 0) > 0)))
    return { ok: false, message: 'Baris dengan nominal wajib punya kode akun.', variant: 'danger' };
  const t = totals(lines);
  if (t.debit !== t.credit || t.debit <= 0)
    return { ok: false, message: 'Total debit dan credit harus sama dan lebih besar dari 0.', variant: 'danger' };
  return {
    ok: true,
    lines: lines
      .filter((l) => l.account_code.trim() && ((l.debit || 0) > 0 || (l.credit || 0) > 0))
      .map((l) => ({ ...l, account_code: l.account_code.trim() })),
  };
}

/** The month the periodic form proposes: the previous one (December of last year in January). */
export function previousMonth(now: Date = new Date()): { month: number; year: number } {
  const month = now.getMonth(); // 0-11, so this is already last month's 1-12 number
  return month === 0 ? { month: 12, year: now.getFullYear() - 1 } : { month, year: now.getFullYear() };
}

/** A number field's amount; 0 when it does not read. */
export function amountOf(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) && n > 0 ? n : 0;
}
