// The equipment page's records and the rules of its forms, dates and supervisor confirmation.
import { EQUIPMENT_CONDITION_LABELS, MAINTENANCE_TYPE_LABELS } from '../../shared/excel';

export interface EquipmentItem {
  id: string;
  name: string;
  category: string;
  brand?: string | null;
  model?: string | null;
  serial_number?: string | null;
  condition: string;
  location?: string | null;
  purchase_date?: string | null;
  purchase_cost?: number | null;
  useful_life_months?: number | null;
  salvage_value?: number | null;
  warranty_until?: string | null;
  notes?: string | null;
  is_active: boolean;
  next_maintenance?: string | null;
}

export interface MaintenanceLog {
  id: string;
  maintenance_type: string;
  description: string;
  performed_by: string;
  performer_phone?: string | null;
  cost?: number | null;
  performed_at: string;
  next_due?: string | null;
  notes?: string | null;
  supervisor_confirmed: boolean;
  supervisor_name?: string | null;
  supervisor_confirmed_at?: string | null;
}

export interface Person {
  id: string;
  name: string;
  role_name?: string | null;
}

export const CONDITION_LOOKS: Readonly<Record<string, string>> = {
  good: 'bg-green-100 text-green-700',
  fair: 'bg-blue-100 text-blue-700',
  needs_repair: 'bg-orange-100 text-orange-700',
  broken: 'bg-red-100 text-red-700',
  retired: 'bg-neutral-200 text-neutral-600',
};

export const TYPE_LOOKS: Readonly<Record<string, string>> = {
  routine: 'bg-blue-100 text-blue-700',
  repair: 'bg-orange-100 text-orange-700',
  inspection: 'bg-purple-100 text-purple-700',
  calibration: 'bg-teal-100 text-teal-700',
};

/** An unknown condition reads as good, an unknown type as routine. */
export const conditionOf = (c: string | null | undefined) => (c && c in EQUIPMENT_CONDITION_LABELS ? c : 'good');
export const typeOf = (t: string | null | undefined) => (t && t in MAINTENANCE_TYPE_LABELS ? t : 'routine');

/** A date in the "id-ID" form (day, short month, year); "-" when empty. */
export function showDate(value: string | null | undefined): string {
  if (!value) return '-';
  const d = new Date(value);
  if (Number.isNaN(d.getTime())) return value;
  return d.toLocaleDateString('id-ID', { day: 'numeric', month: 'short', year: 'numeric' });
}

/** Today or past: a date without a time is midnight UTC, so it falls due at 07:00 WIB. */
export function isDue(value: string | null | undefined, now: Date = new Date()): boolean {
  if (!value) return false;
  const t = new Date(value).getTime();
  return Number.isFinite(t) && t <= now.getTime();
}

/** The form as typed: dates and amounts stay text until they are sent. */
export interface EquipmentForm {
  name: string;
  category: string;
  condition: string;
  brand: string;
  model: string;
  serial_number: string;
  location: string;
  purchase_date: string;
  purchase_cost: string;
  useful_life_months: string;
  salvage_value: string;
  warranty_until: string;
  notes: string;
  is_active: boolean;
}

export const NEW_EQUIPMENT: EquipmentForm = {
  name: '',
  category: 'kitchen',
  condition: 'good',
  brand: '',
  model: '',
  serial_number: '',
  location: '',
  purchase_date: '',
  purchase_cost: '',
  useful_life_months: '',
  salvage_value: '',
  warranty_until: '',
  notes: '',
  is_active: true,
};

const text = (v: unknown) => (v === null || v === undefined ? '' : String(v));

export function equipmentFormOf(item: EquipmentItem): EquipmentForm {
  return {
    name: item.name,
    category: item.category,
    condition: item.condition,
    brand: text(item.brand),
    model: text(item.model),
    serial_number: text(item.serial_number),
    location: text(item.location),
    purchase_date: text(item.purchase_date),
    purchase_cost: text(item.purchase_cost),
    useful_life_months: text(item.useful_life_months),
    salvage_value: text(item.salvage_value),
    warranty_until: text(item.warranty_until),
    notes: text(item.notes),
    is_active: item.is_active !== false,
  };
}

/** The record as sent: dates and amounts only once entered, numbers only when they parse. */
export function equipmentBody(form: EquipmentForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    name: form.name.trim(),
    category: form.category,
    condition: form.condition,
    brand: form.brand,
    model: form.model,
    serial_number: form.serial_number,
    location: form.location,
    notes: form.notes,
    is_active: form.is_active,
  };
  for (const key of ['purchase_date', 'warranty_until'] as const) if (form[key]) body[key] = form[key];
  const numbers = [
    ['purchase_cost', Number.parseFloat],
    ['salvage_value', Number.parseFloat],
    ['useful_life_months', (s: string) => Number.parseInt(s, 10)],
  ] as const;
  for (const [key, parse] of numbers) {
    const n = parse(form[key]);
    if (Number.isFinite(n)) body[key] = n;
  }
  return body;
}

export interface LogForm {
  maintenance_type: string;
  performed_at: string;
  description: string;
  performed_by: string;
  performer_phone: string;
  cost: string;
  next_due: string;
  notes: string;
}

export function newLogForm(now: Date = new Date()): LogForm {
  return {
    maintenance_type: 'routine',
    performed_at: now.toISOString().slice(0, 10),
    description: '',
    performed_by: '',
    performer_phone: '',
    cost: '',
    next_due: '',
    notes: '',
  };
}

/** The log as sent: `cost` a number (0 when empty), `next_due` only when set. */
export function logBody(form: LogForm): Record<string, unknown> {
  const cost = Number.parseFloat(form.cost);
  const { next_due, ...rest } = form;
  return { ...rest, cost: Number.isFinite(cost) ? cost : 0, ...(next_due ? { next_due } : {}) };
}

/** What the PIN field keeps of a typed text: its digits, six at most. */
export const pinDigits = (typed: string) => typed.replace(/\D/g, '').slice(0, 6);

export const canConfirm = (userId: string, pin: string, sending: boolean) =>
  userId !== '' && pin.length >= 4 && !sending;

/** The item's identity line: name, brand, model and serial joined by " · ". */
export function identityLine(item: EquipmentItem): string {
  return [item.name, item.brand, item.model, item.serial_number].filter(Boolean).join(' · ') || '-';
}
