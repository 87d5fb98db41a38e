// The supplier page's records, its payment terms, and the copy of master data's choices and
// summary.
export interface Supplier {
  id: string;
  name: string;
  contact_person?: string | null;
  phone?: string | null;
  email?: string | null;
  address?: string | null;
  city?: string | null;
  province?: string | null;
  payment_terms?: string | null;
  bank_name?: string | null;
  bank_account?: string | null;
  bank_holder?: string | null;
  tax_id?: string | null;
  notes?: string | null;
  is_active?: boolean;
  total_orders?: number | null;
  total_spent?: number | null;
  ingredient_count?: number | null;
}

export const PAYMENT_TERMS: readonly (readonly [string, string])[] = [
  ['cod', 'COD'],
  ['net7', 'Net 7'],
  ['net14', 'Net 14'],
  ['net30', 'Net 30'],
  ['net60', 'Net 60'],
];

/** A term's label; an unknown value shows as it is. */
export function termLabel(term: string | null | undefined): string {
  return PAYMENT_TERMS.find(([id]) => id === term)?.[1] ?? term ?? '';
}

export const SUPPLIER_TEXTS = [
  'name',
  'contact_person',
  'phone',
  'email',
  'address',
  'city',
  'province',
  'payment_terms',
  'bank_name',
  'bank_account',
  'bank_holder',
  'tax_id',
  'notes',
] as const;

export type SupplierForm = Record<(typeof SUPPLIER_TEXTS)[number], string> & { is_active: boolean };

export const NEW_SUPPLIER: SupplierForm = {
  ...(Object.fromEntries(SUPPLIER_TEXTS.map((k) => [k, ''])) as Record<(typeof SUPPLIER_TEXTS)[number], string>),
  payment_terms: 'cod',
  is_active: true,
};

export function supplierFormOf(s: Supplier): SupplierForm {
  const form = { ...NEW_SUPPLIER, is_active: s.is_active !== false };
  for (const k of SUPPLIER_TEXTS) form[k] = s[k] ?? '';
  return form;
}

/** Copyable entities in the order they are sent, with their box's label and the summary's word. */
export const COPY_ENTITIES = [
  { id: 'suppliers', label: 'Supplier', noun: ' supplier' },
  { id: 'equipment', label: 'Peralatan', noun: ' peralatan' },
  { id: 'ingredients', label: 'Bahan Baku', noun: ' bahan baku' },
  { id: 'supplies', label: 'Perlengkapan', noun: ' perlengkapan' },
] as const;

export type CopyEntity = (typeof COPY_ENTITIES)[number]['id'];

export const chosenInOrder = (chosen: ReadonlySet<CopyEntity>): CopyEntity[] =>
  COPY_ENTITIES.filter((e) => chosen.has(e.id)).map((e) => e.id);

/** "Berhasil menyalin: 3 supplier, 0 peralatan." for the ticked entities, in their order. */
export function copySummary(chosen: ReadonlySet<CopyEntity>, copied: Partial<Record<string, unknown>> | undefined) {
  const parts = COPY_ENTITIES.filter((e) => chosen.has(e.id)).map((e) => `${Number(copied?.[e.id] ?? 0)}${e.noun}`);
  return `Berhasil menyalin: ${parts.join(', ')}.`;
}
