// The complimentary tab's rules: limits typed as text, and category ids made from what is typed.
export interface CompCategory {
  id: string;
  label: string;
}

export const LIMIT_ERROR = 'Limit harus angka non-negatif';

/** Trimmed and lower-cased; anything but a to z, 0 to 9 and underscore becomes an underscore. */
export function categoryIdOf(text: string): string {
  return text
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9_]/g, '_');
}

export type Checked<T> = { ok: true; value: T } | { ok: false; error: string };

export function addCategory(list: readonly CompCategory[], idText: string, labelText: string): Checked<CompCategory[]> {
  const id = categoryIdOf(idText);
  const label = labelText.trim();
  if (!id || !label) return { ok: false, error: 'ID dan label wajib' };
  if (list.some((c) => c.id === id)) return { ok: false, error: 'ID sudah ada' };
  return { ok: true, value: [...list, { id, label }] };
}

/** An empty field is unlimited (-1); otherwise a finite number from 0. */
export function limitOf(text: string): Checked<number> {
  const t = text.trim();
  if (t === '') return { ok: true, value: -1 };
  const n = Number(t);
  if (!Number.isFinite(n) || n < 0) return { ok: false, error: LIMIT_ERROR };
  return { ok: true, value: n };
}

/** A stored limit as the field shows it: absent or -1 is empty. */
export function limitText(value: unknown): string {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? String(value) : '';
}
