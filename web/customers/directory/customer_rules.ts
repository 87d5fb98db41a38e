// What the customer form sends and what the page's CSV holds.
import type { CsvCell } from '../../shared/files/csv';
import type { Customer } from '../customers_api';

export interface CustomerFormValues {
  name: string;
  phone: string;
  email: string;
  birth_date: string;
  gender: string;
  address: string;
  tier: string;
}

export const TIERS = [
  { value: 'bronze', label: 'Bronze' },
  { value: 'silver', label: 'Silver' },
  { value: 'gold', label: 'Gold' },
  { value: 'platinum', label: 'Platinum' },
] as const;

export function formValuesOf(c: Customer | null): CustomerFormValues {
  return {
    name: c?.name ?? '',
    phone: c?.phone ?? '',
    email: c?.email ?? '',
    birth_date: c?.birth_date ?? '',
    gender: c?.gender ?? '',
    address: c?.address ?? '',
    tier: c?.tier || 'bronze',
  };
}

export function hasNameOrPhone(v: CustomerFormValues): boolean {
  return v.name.trim() !== '' || v.phone.trim() !== '';
}

/** A new customer: every field trimmed, the empty ones left out. */
export function createBody(v: CustomerFormValues): Record<string, string> {
  const body: Record<string, string> = {};
  for (const key of ['name', 'phone', 'email', 'birth_date', 'gender', 'address'] as const) {
    const value = v[key].trim();
    if (value) body[key] = value;
  }
  return body;
}

/** An edit: the texts always (an empty one clears), the birth date and gender only when set,
 *  and the tier. */
export function updateBody(v: CustomerFormValues): Record<string, string> {
  const body: Record<string, string> = {
    name: v.name.trim(),
    phone: v.phone.trim(),
    email: v.email.trim(),
    address: v.address.trim(),
  };
  if (v.birth_date.trim()) body.birth_date = v.birth_date.trim();
  if (v.gender.trim()) body.gender = v.gender.trim();
  body.tier = v.tier;
  return body;
}

export const CUSTOMER_CSV_HEADERS = ['Nama', 'Telepon', 'Email', 'Tier', 'Kunjungan', 'Total Belanja'] as const;

export function customerCsvRows(list: readonly Customer[]): CsvCell[][] {
  return list.map((c) => [
    c.name ?? '',
    c.phone ?? '',
    c.email ?? '',
    c.tier ?? '',
    Number(c.total_visits ?? 0),
    Number(c.total_spent ?? 0),
  ]);
}
