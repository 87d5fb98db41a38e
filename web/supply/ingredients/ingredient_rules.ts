// What the raw-materials page decides by itself: the units and movement types it offers, and
// the bodies its form and stock dialog send.
import type { Ingredient } from './ingredients_api';

/** The units a raw material is kept in. */
export const MATERIAL_UNITS = [
  'gram',
  'kg',
  'ons',
  'mg',
  'ml',
  'liter',
  'cl',
  'pcs',
  'pack',
  'botol',
  'lusin',
  'karton',
  'porsi',
  'lembar',
  'sachet',
] as const;

/** The form's choice: "custom" opens a free unit. */
export const INGREDIENT_UNITS = [...MATERIAL_UNITS, 'custom'] as const;

export interface MovementType {
  type: string;
  label: string;
  look: string;
  explanation: string;
  /** Offered in the stock dialog (transfers are history only). */
  offered: boolean;
}

export const IngredientMovementTypes: readonly MovementType[] = [
  {
    type: 'receive',
    label: 'Terima',
    look: 'bg-green-50 text-green-700',
    explanation:
      'Stok masuk dari pembelian (terima barang dari supplier). Stok bertambah. Catat harga beli untuk nilai persediaan.',
    offered: true,
  },
  {
    type: 'use',
    label: 'Pakai',
    look: 'bg-orange-50 text-orange-700',
    explanation: 'Stok dipakai untuk produksi/operasional. Stok berkurang.',
    offered: true,
  },
  {
    type: 'waste',
    label: 'Waste',
    look: 'bg-red-50 text-red-700',
    explanation:
      'Stok rusak/basi/tidak terpakai (kerugian). Stok berkurang → tercatat sebagai beban (DR HPP / CR Persediaan).',
    offered: true,
  },
  {
    type: 'adjust',
    label: 'Adjust',
    look: 'bg-blue-50 text-blue-700',
    explanation:
      'Penyesuaian setelah stock opname (selisih hitung fisik vs sistem). Bisa naik/turun → jurnal selisih persediaan.',
    offered: true,
  },
  {
    type: 'return',
    label: 'Return',
    look: 'bg-purple-50 text-purple-700',
    explanation:
      'Retur stok KE supplier (barang dikembalikan ke pemasok). Stok berkurang → mengurangi Utang Dagang (DR Utang / CR Persediaan).',
    offered: true,
  },
  {
    type: 'transfer',
    label: 'Transfer',
    look: 'bg-neutral-100 text-neutral-600',
    explanation: 'Pindah stok antar outlet.',
    offered: false,
  },
];

/** An unknown type shows its own name, in grey. */
export function movementType(type: string): MovementType {
  return (
    IngredientMovementTypes.find((t) => t.type === type) ?? {
      type,
      label: type,
      look: 'bg-neutral-100 text-neutral-600',
      explanation: '',
      offered: false,
    }
  );
}

/** "Stok " and what the movement did. */
export function movedText(type: string): string {
  const done: Record<string, string> = {
    receive: 'ditambah',
    return: 'diretur ke supplier',
    adjust: 'disesuaikan',
    use: 'dikurangi',
    waste: 'dikurangi',
  };
  return `Stok ${done[type] ?? 'disesuaikan'}`;
}

export interface StockEntry {
  type: string;
  quantity: string;
  price: string;
  batch: string;
  notes: string;
}

/** The quantity as typed (the server gives it its direction); price and batch only where asked. */
export function stockBody(e: StockEntry): Record<string, unknown> {
  const body: Record<string, unknown> = { movement_type: e.type, quantity: Number.parseFloat(e.quantity) };
  if (e.notes.trim()) body.notes = e.notes.trim();
  if (e.type === 'receive' || e.type === 'return') {
    if (e.batch.trim()) body.batch_number = e.batch.trim();
    // A return left without a price goes back at the material's own cost.
    const price = Number.parseFloat(e.price);
    if (e.price.trim() !== '' && Number.isFinite(price)) body.unit_cost = price;
  }
  return body;
}

export interface IngredientForm {
  name: string;
  sku: string;
  unit: string;
  customUnit: string;
  category_id: string;
  supplier_id: string;
  cost_per_unit: string;
  current_stock: string;
  min_stock: string;
  location: string;
  expiry_days: string;
  notes: string;
  is_active: boolean;
}

export const EMPTY_FORM: IngredientForm = {
  name: '',
  sku: '',
  unit: 'gram',
  customUnit: '',
  category_id: '',
  supplier_id: '',
  cost_per_unit: '0',
  current_stock: '0',
  min_stock: '0',
  location: '',
  expiry_days: '',
  notes: '',
  is_active: true,
};

export function formOf(m: Ingredient): IngredientForm {
  const unit = m.unit ?? 'gram';
  const known = (INGREDIENT_UNITS as readonly string[]).includes(unit);
  return {
    name: m.name,
    sku: m.sku ?? '',
    unit: known ? unit : 'custom',
    customUnit: known ? '' : unit,
    category_id: m.category_id ?? '',
    supplier_id: m.supplier_id ?? '',
    cost_per_unit: String(m.cost_per_unit ?? 0),
    current_stock: String(m.current_stock ?? 0),
    min_stock: String(m.min_stock ?? 0),
    location: m.location ?? '',
    expiry_days: m.expiry_days === null || m.expiry_days === undefined ? '' : String(m.expiry_days),
    notes: m.notes ?? '',
    is_active: m.is_active !== false,
  };
}

const number = (text: string) => {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
};

/** The record the form sends: numbers that do not parse are 0, a shelf life that does not is empty. */
export function formBody(f: IngredientForm): Record<string, unknown> {
  const days = Number.parseInt(f.expiry_days, 10);
  return {
    name: f.name.trim(),
    sku: f.sku.trim(),
    unit: f.unit === 'custom' ? f.customUnit.trim() : f.unit,
    category_id: f.category_id || null,
    supplier_id: f.supplier_id || null,
    cost_per_unit: number(f.cost_per_unit),
    current_stock: number(f.current_stock),
    min_stock: number(f.min_stock),
    location: f.location.trim(),
    expiry_days: Number.isFinite(days) ? days : null,
    notes: f.notes.trim(),
    is_active: f.is_active,
  };
}

/** "+" before a positive quantity, then the number and the unit. */
export function signedQuantity(quantity: number, unit: string | null | undefined): string {
  return `${quantity > 0 ? '+' : ''}${quantity} ${unit ?? ''}`.trim();
}

/** "27 Feb, 14:05" in the Indonesian form. */
export function movementTime(iso: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  return d.toLocaleString('id-ID', { day: '2-digit', month: 'short', hour: '2-digit', minute: '2-digit' });
}
