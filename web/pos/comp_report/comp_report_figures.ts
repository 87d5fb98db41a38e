// What the report page computes from the answer: its default period, the days merged across
// outlets, the categories by value, and its times in Jakarta.

function localDateText(d: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** The 30 days up to today on the computer's own calendar. */
export function defaultPeriod(now: Date = new Date()): { from: string; to: string } {
  const from = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 29);
  return { from: localDateText(from), to: localDateText(now) };
}

/** One row per date (outlets added together), oldest first. */
export function daysMerged(
  rows: readonly { date: string; count: number; total_subtotal: number }[],
): { date: string; count: number; total_subtotal: number }[] {
  const byDate = new Map<string, { date: string; count: number; total_subtotal: number }>();
  for (const r of rows) {
    const date = String(r.date ?? '').slice(0, 10);
    const day = byDate.get(date) ?? { date, count: 0, total_subtotal: 0 };
    day.count += Number(r.count ?? 0);
    day.total_subtotal += Number(r.total_subtotal ?? 0);
    byDate.set(date, day);
  }
  return [...byDate.values()].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/** One row per category with its count, the largest subtotal first. */
export function categoriesByValue(
  subtotals: Readonly<Record<string, number>>,
  counts: Readonly<Record<string, number>>,
): { category: string; count: number; subtotal: number }[] {
  return Object.entries(subtotals)
    .map(([category, subtotal]) => ({ category, subtotal: Number(subtotal), count: Number(counts[category] ?? 0) }))
    .sort((a, b) => b.subtotal - a.subtotal);
}

const WITH_YEAR = new Intl.DateTimeFormat('id-ID', {
  timeZone: 'Asia/Jakarta',
  day: 'numeric',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
});
const WITHOUT_YEAR = new Intl.DateTimeFormat('id-ID', {
  timeZone: 'Asia/Jakarta',
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
});

function jakarta(format: Intl.DateTimeFormat, text: string | null | undefined): string {
  if (!text) return '—';
  const d = new Date(text);
  return Number.isNaN(d.getTime()) ? text : format.format(d);
}

/** Completion and marking times. */
export const jakartaTime = (text: string | null | undefined) => jakarta(WITH_YEAR, text);
/** Shift starts. */
export const jakartaShiftStart = (text: string | null | undefined) => jakarta(WITHOUT_YEAR, text);
