// The organisation's outlets as the outlet page reads and writes them.
import { api } from '../../cloud/api';
import type { Outlet } from '../../cloud/entities';

export const TIME_ZONES = ['Asia/Jakarta', 'Asia/Makassar', 'Asia/Jayapura', 'Asia/Pontianak'] as const;

/** A zone as the page shows it: "Asia/Makassar" is "Makassar". */
export function zoneLabel(zone: string | undefined): string {
  return (zone ?? '').replace(/^Asia\//, '');
}

export interface ManagedOutlet extends Outlet {
  id: string;
  name: string;
  code?: string;
  address?: string;
  city?: string;
  province?: string;
  phone?: string;
  timezone?: string;
  is_active?: boolean | number;
  is_bbm_final_location?: boolean;
}

export interface OutletFormValues {
  name: string;
  code: string;
  address: string;
  city: string;
  province: string;
  phone: string;
  timezone: string;
  bbmFinal: boolean;
}

export function isActive(o: Outlet): boolean {
  return o.is_active === true || o.is_active === 1;
}

export function formValuesOf(o: ManagedOutlet | null): OutletFormValues {
  return {
    name: o?.name ?? '',
    code: o?.code ?? '',
    address: o?.address ?? '',
    city: o?.city ?? '',
    province: o?.province ?? '',
    phone: o?.phone ?? '',
    timezone: o?.timezone || TIME_ZONES[0],
    bbmFinal: o?.is_bbm_final_location === true,
  };
}

/** The request body: trimmed texts with empty ones left out, the zone, and the fuel flag only
 *  for fuel-station organisations. */
export function outletBody(values: OutletFormValues, fuelStation: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  for (const key of ['name', 'code', 'address', 'city', 'province', 'phone'] as const) {
    const text = values[key].trim();
    if (text) body[key] = text;
  }
  body.timezone = values.timezone;
  if (fuelStation) body.is_bbm_final_location = values.bbmFinal;
  return body;
}

export async function listManagedOutlets(): Promise<ManagedOutlet[]> {
  const res = await api.get<{ data?: ManagedOutlet[] }>('/outlets', { include_inactive: 'true' });
  return Array.isArray(res.data?.data) ? res.data.data : [];
}

export async function saveOutlet(id: string | null, body: Record<string, unknown>): Promise<void> {
  if (id) await api.put(`/outlets/${encodeURIComponent(id)}`, body);
  else await api.post('/outlets', body);
}

export async function deactivateOutlet(id: string): Promise<void> {
  await api.delete(`/outlets/${encodeURIComponent(id)}`);
}
