// The units a recipe line is measured in, which of them convert by themselves into the
// material's unit, and the manual factor where they do not.

export const RECIPE_UNITS: readonly (readonly [string, string])[] = [
  ['gram', 'gram'],
  ['kg', 'kg'],
  ['ons', 'ons (100g)'],
  ['mg', 'mg'],
  ['ml', 'ml'],
  ['liter', 'liter'],
  ['cl', 'cl (centiliter)'],
  ['sdm', 'sdm (sendok makan)'],
  ['sdt', 'sdt (sendok teh)'],
  ['pcs', 'pcs'],
  ['pack', 'pack'],
  ['botol', 'botol'],
  ['lusin', 'lusin'],
  ['karton', 'karton'],
  ['porsi', 'porsi'],
  ['lembar', 'lembar'],
  ['iris', 'iris'],
  ['siung', 'siung'],
  ['butir', 'butir'],
  ['batang', 'batang'],
  ['ikat', 'ikat'],
  ['buah', 'buah'],
  ['sachet', 'sachet'],
  ['custom', 'custom'],
];

export const RecipeUnitFamilies = {
  mass: ['mg', 'gram', 'ons', 'kg'],
  volume: ['ml', 'cl', 'liter'],
  count: ['pcs', 'lusin'],
  spoons: ['sdm', 'sdt'],
} as const;

const familyOf = (unit: string) =>
  (Object.keys(RecipeUnitFamilies) as (keyof typeof RecipeUnitFamilies)[]).find((f) =>
    (RecipeUnitFamilies[f] as readonly string[]).includes(unit),
  );

/** Not symmetric: a spoon converts to grams or millilitres, grams do not convert to spoons. */
export function isAutoConvertible(recipeUnit: string, materialUnit: string): boolean {
  if (recipeUnit === materialUnit) return true;
  const r = familyOf(recipeUnit);
  const m = familyOf(materialUnit);
  if (!r || !m) return false;
  if (r === 'spoons') return m === 'mass' || m === 'volume';
  return r === m;
}

/** Whether a line in `unit` of a material kept in `materialUnit` needs a factor typed in. */
export function needsManualFactor(unit: string, materialUnit: string): boolean {
  return unit !== '' && unit !== 'custom' && !isAutoConvertible(unit, materialUnit);
}

const round4 = (v: number) => Math.round(v * 10000) / 10000;

/** The factor stored for "1 material unit holds m recipe units": 1 / m; none unless m is above 0. */
export function factorOf(m: string): number | null {
  const n = Number.parseFloat(m);
  return Number.isFinite(n) && n > 0 ? 1 / n : null;
}

/** A stored factor as the m the user typed, to 4 decimals. */
export function mOf(factor: number | null | undefined): string {
  return factor && factor > 0 ? String(round4(1 / factor)) : '';
}

/** "1 kg = 10 botol" for a stored factor. */
export function factorText(factor: number, materialUnit: string, recipeUnit: string): string {
  return `1 ${materialUnit} = ${round4(1 / factor)} ${recipeUnit}`;
}

/** The manual conversion's preview: "→ 2 botol = 0.2 kg = Rp 2800"; none until both are given. */
export function manualPreview(
  quantity: string,
  m: string,
  unit: string,
  materialUnit: string,
  costPerUnit: number,
): string | null {
  const q = Number.parseFloat(quantity);
  const factor = factorOf(m);
  if (!Number.isFinite(q) || factor === null) return null;
  const inMaterial = q * factor;
  return `→ ${quantity} ${unit} = ${inMaterial.toFixed(4)} ${materialUnit} = Rp ${Math.round(inMaterial * costPerUnit)}`;
}

export interface RecipeLine {
  id: string;
  product_id?: string;
  product_name?: string | null;
  ingredient_id: string;
  ingredient_name?: string | null;
  ingredient_unit?: string | null;
  quantity: number;
  unit: string;
  conversion_factor?: number | null;
  cost_per_unit?: number | null;
  line_cost?: number | null;
  ingredient_stock?: number | null;
  notes?: string | null;
  sort_order?: number | null;
}

/** HPP: the lines' costs added up, a line the server could not cost as 0. */
export function costOfGoods(lines: readonly RecipeLine[]): { hpp: number; unconverted: boolean } {
  return {
    hpp: lines.reduce((sum, l) => sum + (l.line_cost ?? 0), 0),
    unconverted: lines.some((l) => l.line_cost === null || l.line_cost === undefined),
  };
}
