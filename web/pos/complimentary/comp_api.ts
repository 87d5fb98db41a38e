// Complimentary sales: the outlet's categories and PIN rule, the checks, and the marking.
import { api } from '../../cloud/api';

export interface CompCategory {
  id: string;
  label: string;
}

export interface ComplimentarySettings {
  categories: CompCategory[];
  require_manager_pin: boolean;
}

export const DEFAULT_COMP_CATEGORIES: CompCategory[] = [
  { id: 'entertainment', label: 'Entertainment / Tamu Bisnis' },
  { id: 'family', label: 'Keluarga Owner' },
  { id: 'stakeholder', label: 'Stakeholder Visit' },
  { id: 'staff_meal', label: 'Makan Karyawan' },
  { id: 'marketing_sample', label: 'Sample / Marketing' },
  { id: 'other', label: 'Lainnya' },
];

export const COMP_ROLES = ['Owner', 'Manager', 'Admin'];

/** Null when the service could not be asked; the caller picks its own fallback. */
export async function loadCompSettings(): Promise<ComplimentarySettings | null> {
  try {
    const res = await api.get('/transactions/complimentary/settings');
    const d = (res.data ?? {}) as { categories?: unknown; require_manager_pin?: unknown };
    const list = Array.isArray(d.categories)
      ? d.categories
          .filter((c): c is CompCategory => !!c && typeof (c as CompCategory).id === 'string')
          .map((c) => ({ id: c.id, label: String(c.label ?? c.id) }))
      : [];
    return {
      categories: list.length > 0 ? list : DEFAULT_COMP_CATEGORIES,
      require_manager_pin: d.require_manager_pin !== false,
    };
  } catch {
    return null;
  }
}

export interface CompInput {
  category: string;
  reason: string;
  pin: string;
}

export function checkComp(
  input: CompInput,
  requirePin: boolean,
  texts: { noCategory: string; otherReason: string; pin: string },
): string | null {
  if (!input.category) return texts.noCategory;
  if (input.category === 'other' && input.reason.trim() === '') return texts.otherReason;
  if (requirePin && input.pin.trim().length < 4) return texts.pin;
  return null;
}

export async function markComplimentary(txnId: string, input: CompInput): Promise<void> {
  await api.post(`/transactions/${encodeURIComponent(txnId)}/complimentary`, {
    comp_category: input.category,
    reason_note: input.reason.trim(),
    approver_pin: input.pin.trim(),
  });
}
