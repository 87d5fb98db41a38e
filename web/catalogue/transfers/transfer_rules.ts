// What the transfer page decides without the server: labels, who approves, the new draft's
// checks, and the receipt's quantities with their loss.
import type { User } from '../../cloud/entities';
import { normaliseRole } from '../../shared/menu_rules';
import type { StatusLook } from '../status_badge';
import type { TransferItem } from './transfer_api';

export const TRANSFER_STATUS: Readonly<Record<string, StatusLook>> = {
  draft: { label: 'Draft', bg: '#F3F4F6', fg: '#374151' },
  approved: { label: 'Disetujui', bg: '#DBEAFE', fg: '#1E40AF' },
  in_transit: { label: 'Dalam Perjalanan', bg: '#FEF3C7', fg: '#92400E' },
  received: { label: 'Diterima', bg: '#D1FAE5', fg: '#065F46' },
  partially_received: { label: 'Diterima Sebagian', bg: '#FED7AA', fg: '#9A3412' },
  cancelled: { label: 'Dibatalkan', bg: '#FEE2E2', fg: '#991B1B' },
};

export const STATUS_CHIPS: readonly (readonly [string, string])[] = [
  ['', 'Semua Status'],
  ...Object.entries(TRANSFER_STATUS).map(([key, look]) => [key, look.label] as const),
];

export const DIRECTIONS: readonly (readonly ['' | 'outgoing' | 'incoming', string])[] = [
  ['', 'Semua'],
  ['outgoing', 'Keluar'],
  ['incoming', 'Masuk'],
];

/** The code, or "DRAFT" until the server gives one. */
export function codeOf(t: { code?: string | null }): string {
  return t.code || 'DRAFT';
}

/** Owners and admins approve transfers. */
export function isApprover(user: User | null | undefined): boolean {
  const role = normaliseRole(user?.role_name);
  return role === 'owner' || role === 'admin';
}

/** A quantity field's number: an unreadable entry is 0. */
export function quantityOf(text: string): number {
  const n = Number(text);
  return text.trim() !== '' && Number.isFinite(n) ? n : 0;
}

export interface DraftLine {
  variant_id: string;
  quantity: number;
}

/** The first failed check of a new draft, or null when it may be sent. */
export function draftProblem(from: string, to: string, lines: readonly DraftLine[]): string | null {
  if (!from || !to) return 'Pilih outlet asal & tujuan';
  if (from === to) return 'Outlet asal & tujuan tidak boleh sama';
  if (lines.length === 0) return 'Tambah minimal 1 item';
  if (lines.some((l) => !(l.quantity > 0))) return 'Semua qty harus > 0';
  return null;
}

/** What arrived is held between nothing and what was sent. */
export function clampReceived(value: number, sent: number): number {
  return Math.min(Math.max(Number.isFinite(value) ? value : 0, 0), Number(sent));
}

/** The receipt's starting quantities: what was received, else what was sent. */
export function initialReceived(items: readonly TransferItem[]): Record<string, number> {
  return Object.fromEntries(items.map((i) => [i.variant_id, Number(i.quantity_received ?? i.quantity_sent)]));
}

/** Items received below what was sent, and their loss at the unit cost. */
export function shortfall(
  items: readonly TransferItem[],
  received: Readonly<Record<string, number>>,
): { short: number; loss: number } {
  let short = 0;
  let loss = 0;
  for (const i of items) {
    const got = received[i.variant_id] ?? Number(i.quantity_sent);
    const missing = Number(i.quantity_sent) - got;
    if (missing > 0) {
      short++;
      loss += missing * Number(i.unit_cost);
    }
  }
  return { short, loss: Math.round(loss) };
}
