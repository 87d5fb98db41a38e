// The ticket categories and statuses as the support page names and colours them.

export const TICKET_CATEGORIES = [
  { value: 'bug', label: 'Bug / Error aplikasi' },
  { value: 'account', label: 'Akun / Login / PIN' },
  { value: 'data_loss', label: 'Data hilang / salah' },
  { value: 'financial', label: 'Saldo / Pembayaran' },
  { value: 'feature', label: 'Permintaan fitur' },
  { value: 'policy', label: 'Kebijakan / Privasi' },
  { value: 'other', label: 'Lainnya' },
] as const;

export const DEFAULT_CATEGORY = 'bug';

export function categoryLabel(value: string): string {
  return TICKET_CATEGORIES.find((c) => c.value === value)?.label ?? value;
}

export type StatusTone = 'blue' | 'amber' | 'violet' | 'green' | 'rose';

const STATUSES: Record<string, { label: string; tone: StatusTone }> = {
  new: { label: 'Baru', tone: 'blue' },
  investigating: { label: 'Diproses', tone: 'amber' },
  awaiting_customer: { label: 'Menunggu Anda', tone: 'violet' },
  resolved: { label: 'Selesai', tone: 'green' },
  escalated: { label: 'Eskalasi', tone: 'rose' },
};

/** An unknown status shows as its value, in blue. */
export function statusLook(status: string): { label: string; tone: StatusTone } {
  return Object.hasOwn(STATUSES, status) ? STATUSES[status] : { label: status, tone: 'blue' };
}

export const TONE_CLASSES: Record<StatusTone, string> = {
  blue: 'bg-blue-100 text-blue-700',
  amber: 'bg-amber-100 text-amber-700',
  violet: 'bg-violet-100 text-violet-700',
  green: 'bg-green-100 text-green-700',
  rose: 'bg-rose-100 text-rose-700',
};
