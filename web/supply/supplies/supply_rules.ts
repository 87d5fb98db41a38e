// The supplies page's records and the rules of its form and stock dialog.
export interface SupplyItem {
  id: string;
  name: string;
  category: string;
  unit: string;
  cost_per_unit: number;
  current_stock: number;
  min_stock: number;
  supplier_id: string | null;
  supplier_name?: string | null;
  location?: string | null;
  notes?: string | null;
  is_active: boolean;
  is_low_stock?: boolean;
}

export const SUPPLY_UNITS = [
  'pcs',
  'pack',
  'karton',
  'roll',
  'botol',
  'liter',
  'kg',
  'box',
  'lembar',
  'lusin',
  'sachet',
  'custom',
] as const;

/** The form as typed: numbers stay text until they are sent. */
export interface SupplyForm {
  name: string;
  category: string;
  unit: string;
  customUnit: string;
  cost_per_unit: string;
  current_stock: string;
  min_stock: string;
  supplier_id: string;
  location: string;
  notes: string;
  is_active: boolean;
}

export const NEW_SUPPLY: SupplyForm = {
  name: '',
  category: 'general',
  unit: 'pcs',
  customUnit: '',
  cost_per_unit: '0',
  current_stock: '0',
  min_stock: '0',
  supplier_id: '',
  location: '',
  notes: '',
  is_active: true,
};

/** An item in the form; a unit off the list shows as "custom" with its text. */
export function formOf(item: SupplyItem): SupplyForm {
  const listed = (SUPPLY_UNITS as readonly string[]).includes(item.unit) && item.unit !== 'custom';
  return {
    name: item.name,
    category: item.category,
    unit: listed ? item.unit : 'custom',
    customUnit: listed ? '' : item.unit,
    cost_per_unit: String(item.cost_per_unit ?? 0),
    current_stock: String(item.current_stock ?? 0),
    min_stock: String(item.min_stock ?? 0),
    supplier_id: item.supplier_id ?? '',
    location: item.location ?? '',
    notes: item.notes ?? '',
    is_active: item.is_active !== false,
  };
}

/** A typed number; 0 when it does not parse. */
export function numberOf(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

/** The whole record as the page sends it; the server keeps the stock of an existing item. */
export function supplyBody(form: SupplyForm) {
  return {
    name: form.name.trim(),
    category: form.category,
    unit: form.unit === 'custom' ? form.customUnit.trim() : form.unit,
    cost_per_unit: numberOf(form.cost_per_unit),
    current_stock: numberOf(form.current_stock),
    min_stock: numberOf(form.min_stock),
    supplier_id: form.supplier_id || null,
    location: form.location,
    notes: form.notes,
    is_active: form.is_active,
  };
}

/** What "Tambah" (+|n|) and "Kurangi" (−|n|) send; null while the field holds no number. */
export function signedQuantity(text: string, direction: 'add' | 'take'): number | null {
  if (text.trim() === '') return null;
  const n = Number.parseFloat(text);
  if (!Number.isFinite(n)) return null;
  return direction === 'add' ? Math.abs(n) : -Math.abs(n);
}
