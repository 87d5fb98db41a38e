// The dashboard's days and greeting are Western Indonesian time: the current time plus seven
// hours, read as UTC, whatever the computer's own zone.
import { addDays, jakartaDate } from '../../shared/jakarta_date';

const WIB_OFFSET_MS = 7 * 3_600_000;
const DAY_MS = 86_400_000;

/** "YYYY-MM-DD" of the instant in Western Indonesian time. */
export const wibDate = jakartaDate;

function dayMs(date: string): number {
  return Date.parse(`${date}T00:00:00Z`);
}

export interface DashboardDays {
  today: string;
  yesterday: string;
  /** The first of the seven trend days. */
  weekStart: string;
  /** The hour of the day, 0–23. */
  hour: number;
}

export function dashboardDays(nowMs: number): DashboardDays {
  const today = wibDate(nowMs);
  return {
    today,
    yesterday: addDays(today, -1),
    weekStart: addDays(today, -6),
    hour: new Date(nowMs + WIB_OFFSET_MS).getUTCHours(),
  };
}

export function greeting(hour: number): string {
  if (hour < 11) return 'Selamat pagi';
  if (hour < 15) return 'Selamat siang';
  if (hour < 18) return 'Selamat sore';
  return 'Selamat malam';
}

/** The trend day (0…6) a time falls on, or null outside the seven days or for no time. */
export function trendIndex(time: unknown, weekStart: string): number | null {
  if (typeof time !== 'string' && typeof time !== 'number') return null;
  const ms = typeof time === 'number' ? time : Date.parse(time);
  if (!Number.isFinite(ms)) return null;
  const index = Math.round((dayMs(wibDate(ms)) - dayMs(weekStart)) / DAY_MS);
  return index >= 0 && index <= 6 ? index : null;
}

const shortWeekday = new Intl.DateTimeFormat('id-ID', { weekday: 'short', timeZone: 'UTC' });
const longDay = new Intl.DateTimeFormat('id-ID', {
  weekday: 'long',
  day: 'numeric',
  month: 'long',
  year: 'numeric',
  timeZone: 'UTC',
});

/** The seven trend days' labels, oldest first: "Sen", "Sel", … */
export function trendLabels(weekStart: string): string[] {
  return Array.from({ length: 7 }, (_, i) => shortWeekday.format(new Date(dayMs(weekStart) + i * DAY_MS)));
}

/** "Senin, 2 Maret 2026" for a day. */
export function longDate(date: string): string {
  return longDay.format(new Date(dayMs(date)));
}
