import {
  ArrowLeftRight,
  AtSign,
  Banknote,
  CalendarX,
  Gift,
  ShieldOff,
  TriangleAlert,
  type LucideIcon,
} from 'lucide-react';

/** The kinds a row offers "Tinjau" for. */
export const REVIEWABLE_KINDS = ['leave_requested', 'swap_requested', 'chat_mention', 'data_deletion_requested'];

const ICONS: { prefix: string; icon: LucideIcon; colour: string }[] = [
  { prefix: 'swap', icon: ArrowLeftRight, colour: 'text-sky-500' },
  { prefix: 'reorder', icon: TriangleAlert, colour: 'text-red-500' },
  { prefix: 'thr', icon: Gift, colour: 'text-violet-500' },
  { prefix: 'pesangon', icon: Banknote, colour: 'text-emerald-500' },
  { prefix: 'chat', icon: AtSign, colour: 'text-indigo-500' },
  { prefix: 'data_deletion', icon: ShieldOff, colour: 'text-rose-500' },
];

export function notificationIcon(kind: string): { icon: LucideIcon; colour: string; name: string } {
  const hit = ICONS.find((i) => kind.startsWith(i.prefix));
  if (hit) return { icon: hit.icon, colour: hit.colour, name: hit.prefix };
  return { icon: CalendarX, colour: 'text-amber-500', name: 'other' };
}

const dateOnly = new Intl.DateTimeFormat('id-ID', { day: 'numeric', month: 'short' });

/** "baru saja", "5 menit lalu", … and after a week the date itself. */
export function formatRelativeTime(createdAt: string, now: number = Date.now()): string {
  const then = new Date(createdAt).getTime();
  if (Number.isNaN(then)) return '';
  const seconds = Math.max(0, Math.floor((now - then) / 1000));
  if (seconds < 60) return 'baru saja';
  if (seconds < 3600) return `${Math.floor(seconds / 60)} menit lalu`;
  if (seconds < 86_400) return `${Math.floor(seconds / 3600)} jam lalu`;
  if (seconds < 7 * 86_400) return `${Math.floor(seconds / 86_400)} hari lalu`;
  return dateOnly.format(new Date(then));
}
