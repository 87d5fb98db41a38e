// What the products page works out from a product and its form: the first variant, the margin,
// the body it sends, the cost calculator's total and the CSV of the shown page.
import type { CsvCell } from '../shared/files/csv';
import type { Product, ProductBody, ProductVariant } from './catalogue_api';

/** The decimal reading of a field; null when it does not read as a number. */
export function readDecimal(text: string): number | null {
  const n = Number.parseFloat(text.trim());
  return Number.isFinite(n) ? n : null;
}

export function firstVariant(product: Product): ProductVariant | undefined {
  return product.variants?.[0];
}

/**
 * (price − cost) / price × 100 as a whole number, rounded half away from zero on its decimal
 * text (so −12.5 gives −13, where Math.round would give −12); none without a price above 0.
 */
export function marginPercent(price: number | null | undefined, cost: number | null | undefined): number | null {
  const p = Number(price ?? 0);
  if (!(p > 0)) return null;
  const m = Number((((p - Number(cost ?? 0)) / p) * 100).toFixed(0));
  return Object.is(m, -0) ? 0 : m;
}

export function isActive(product: Product): boolean {
  return product.is_active === true || product.is_active === 1;
}

export interface ProductFormValues {
  name: string;
  description: string;
  categoryId: string;
  price: string;
  cost: string;
  onlinePrice: string;
  sku: string;
  barcode: string;
  imageUrl: string;
}

const text = (v: string | number | null | undefined) => (v === null || v === undefined ? '' : String(v));

/** A new product's form is empty; an edit starts from the product and its first variant. */
export function formFromProduct(product: Product | null): ProductFormValues {
  const v = product ? firstVariant(product) : undefined;
  return {
    name: text(product?.name),
    description: text(product?.description),
    categoryId: text(product?.category_id),
    price: text(v?.price),
    cost: text(v?.cost),
    onlinePrice: text(v?.online_price),
    sku: text(v?.sku),
    barcode: text(product?.barcode),
    imageUrl: text(product?.image_url),
  };
}

/**
 * The body of a save. Empty optional fields are left out, so the server keeps what it has (an
 * emptied online price stays as it was; 0 is a value). An empty or unreadable price is 0. On an
 * edit (`before`), a category or description the user took away is sent as null: leaving it out
 * would keep it while the page says the product was saved.
 */
export function productBody(v: ProductFormValues, before?: ProductFormValues): ProductBody {
  const body: ProductBody = {
    name: v.name.trim(),
    price: readDecimal(v.price) ?? 0,
    cost: readDecimal(v.cost) ?? 0,
  };
  const description = v.description.trim();
  if (description) body.description = description;
  else if (before?.description.trim()) body.description = null;
  if (v.categoryId) body.category_id = v.categoryId;
  else if (before?.categoryId) body.category_id = null;
  if (v.onlinePrice.trim() !== '') body.online_price = readDecimal(v.onlinePrice) ?? 0;
  const sku = v.sku.trim();
  if (sku) body.sku = sku;
  const barcode = v.barcode.trim();
  if (barcode) body.barcode = barcode;
  if (v.imageUrl) body.image_url = v.imageUrl;
  return body;
}

export interface CostRow {
  name: string;
  qty: string;
  unitPrice: string;
}

/** Σ qty × unit price; what does not read as a number counts as 0. */
export function costTotal(rows: readonly CostRow[]): number {
  return rows.reduce((sum, r) => sum + (readDecimal(r.qty) ?? 0) * (readDecimal(r.unitPrice) ?? 0), 0);
}

export const PRODUCT_CSV_HEADERS = ['Nama', 'Kategori', 'SKU', 'Barcode', 'Harga', 'HPP', 'Margin%', 'Status'];

/** One row per product shown on the page. */
export function productCsvRows(products: readonly Product[]): CsvCell[][] {
  return products.map((p) => {
    const v = firstVariant(p);
    return [
      p.name,
      p.category_name ?? '',
      v?.sku ?? '',
      p.barcode ?? '',
      v ? Number(v.price ?? 0) : '',
      v ? Number(v.cost ?? 0) : '',
      v ? (marginPercent(v.price, v.cost) ?? '') : '',
      isActive(p) ? 'Aktif' : 'Nonaktif',
    ];
  });
}
