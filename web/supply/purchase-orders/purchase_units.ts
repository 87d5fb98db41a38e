// The units a purchase line is bought in, and how the line's price follows a change of unit.
import { MATERIAL_UNITS } from '../ingredients/ingredient_rules';

export const PURCHASE_UNITS = [...MATERIAL_UNITS, 'roll', 'box', 'custom'] as const;

/** How many units of the second kind make one unit of the first. */
export const PurchaseUnitConversions: Readonly<Record<string, Readonly<Record<string, number>>>> = {
  mg: { gram: 0.001, kg: 0.000001, ons: 0.00001 },
  gram: { mg: 1000, kg: 0.001, ons: 0.01 },
  ons: { mg: 100000, gram: 100, kg: 0.1 },
  kg: { mg: 1000000, gram: 1000, ons: 10 },
  ml: { cl: 0.1, liter: 0.001 },
  cl: { ml: 10, liter: 0.01 },
  liter: { ml: 1000, cl: 100 },
  pcs: { lusin: 0.083333 },
  lusin: { pcs: 12 },
  sdm: { ml: 15, liter: 0.015, gram: 15, kg: 0.015 },
  sdt: { ml: 5, liter: 0.005, gram: 5, kg: 0.005 },
};

/** Equal units give 1; a pair the table does not list gives none. */
export function unitFactor(from: string, to: string): number | null {
  if (from === to) return 1;
  return PurchaseUnitConversions[from]?.[to] ?? null;
}

export interface UnitPrice {
  /** The price field as it becomes; null leaves it as it was. */
  price: string | null;
  hint: string | null;
}

/**
 * A new unit for a line of a material kept in `materialUnit` at `costPerUnit`: its own unit
 * restores the cost, a unit the table converts scales it (to 2 decimals), any other asks for a
 * price by hand.
 */
export function priceForUnit(unit: string, materialUnit: string, costPerUnit: number): UnitPrice {
  if (unit === materialUnit) return { price: String(costPerUnit), hint: null };
  const factor = unitFactor(unit, materialUnit);
  if (factor === null) return { price: null, hint: 'Isi harga manual' };
  const price = Math.round(costPerUnit * factor * 100) / 100;
  return { price: String(price), hint: `Auto: 1 ${unit} = ${factor} ${materialUnit}` };
}

/** "= Rp " and quantity × price, whole rupiah, when both are given. */
export function linePreview(quantity: string, unit: string, price: string): string | null {
  const q = Number(quantity);
  const p = Number(price);
  if (quantity.trim() === '' || price.trim() === '' || !Number.isFinite(q) || !Number.isFinite(p)) return null;
  return `${quantity} ${unit} × Rp ${p.toLocaleString('id-ID')} = Rp ${Math.round(q * p).toLocaleString('id-ID')}`;
}
