// Times on the support page: the computer's own clock, "id-ID" short date and time.
const SHORT = new Intl.DateTimeFormat('id-ID', { dateStyle: 'short', timeStyle: 'short' });

export function shortDateTime(iso: string | null | undefined): string {
  if (!iso) return '—';
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : SHORT.format(d);
}
