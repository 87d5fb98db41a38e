// A release's date as "1 Maret 2025". A plain calendar date is that day wherever the computer
// is; a date with a time is the day it was in Jakarta.
const LONG_DATE = { day: 'numeric', month: 'long', year: 'numeric' } as const;
const PLAIN_DAY = new Intl.DateTimeFormat('id-ID', { ...LONG_DATE, timeZone: 'UTC' });
const JAKARTA_DAY = new Intl.DateTimeFormat('id-ID', { ...LONG_DATE, timeZone: 'Asia/Jakarta' });

export function releaseDate(text: string): string {
  const plain = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (plain) return PLAIN_DAY.format(new Date(Date.UTC(+plain[1], +plain[2] - 1, +plain[3])));
  const at = new Date(text);
  return Number.isNaN(at.getTime()) ? text : JAKARTA_DAY.format(at);
}
