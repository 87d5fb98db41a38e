// The read queries of the cashier screen, the checkout and the start-up sequence.
import type { ExactJson } from './exact_json';
import { LocalDb, type Row } from './local_db';

export interface LocalVariant extends Row {
  id: string;
  product_id: string;
  modifiers: ExactJson;
  is_default: boolean;
  is_active: boolean;
  outlet_price: ExactJson;
  outlet_cost: ExactJson;
  outlet_online_price: ExactJson;
  outlet_available: boolean | null;
}

export interface LocalProduct extends Row {
  id: string;
  attributes: ExactJson;
  is_active: boolean;
  variants: LocalVariant[];
}

export interface LocalTransaction extends Row {
  items: Row[];
  payments: Row[];
}

// The store hands JSON-looking texts back parsed; anything else that is a text is parsed here.
// A text that does not parse rejects the whole read.
function jsonField(value: ExactJson | undefined, emptyDefault: string, fallback: ExactJson): ExactJson {
  if (typeof value === 'string') return JSON.parse(value === '' ? emptyDefault : value) as ExactJson;
  return value ?? fallback;
}

function flag(value: ExactJson | undefined): boolean {
  return value === true || value === 1 || value === 1n;
}

function orNull(value: ExactJson | undefined): ExactJson {
  return value === undefined ? null : value;
}

export const LocalReads = {
  async getProducts(outletId?: string | null): Promise<LocalProduct[]> {
    const products = await LocalDb.query(
      'SELECT p.*, c.name as category_name FROM products p LEFT JOIN categories c ON p.category_id = c.id WHERE p.is_active = 1 ORDER BY p.name',
    );
    const variants = await LocalDb.query(
      'SELECT * FROM product_variants WHERE is_active = 1 ORDER BY product_id, sort_order',
    );
    const overrides = new Map<string, Row>();
    if (outletId) {
      for (const row of await LocalDb.query('SELECT * FROM outlet_products WHERE outlet_id = ?', [outletId])) {
        overrides.set(String(row.variant_id), row);
      }
    }

    const byProduct = new Map<string, LocalVariant[]>();
    for (const v of variants) {
      const override = overrides.get(String(v.id));
      const variant: LocalVariant = {
        ...v,
        id: String(v.id),
        product_id: String(v.product_id),
        modifiers: jsonField(v.modifiers, '[]', []),
        is_default: flag(v.is_default),
        is_active: flag(v.is_active),
        outlet_price: orNull(override?.price_override),
        outlet_cost: orNull(override?.cost_override),
        outlet_online_price: orNull(override?.online_price_override),
        outlet_available: override ? flag(override.is_available) : null,
      };
      const group = byProduct.get(variant.product_id);
      if (group) group.push(variant);
      else byProduct.set(variant.product_id, [variant]);
    }

    const list: LocalProduct[] = products.map((p) => ({
      ...p,
      id: String(p.id),
      attributes: jsonField(p.attributes, '{}', {}),
      is_active: flag(p.is_active),
      variants: byProduct.get(String(p.id)) ?? [],
    }));
    if (!outletId) return list;
    return list.filter((p) => p.variants.length === 0 || p.variants.some((v) => v.outlet_available !== false));
  },

  async getCategories(): Promise<Row[]> {
    const rows = await LocalDb.query('SELECT * FROM categories WHERE is_active = 1 ORDER BY sort_order, name');
    return rows.map((r) => ({ ...r, is_active: flag(r.is_active) }));
  },

  async getCustomers(search?: string, limit = 100): Promise<Row[]> {
    if (search) {
      const like = `%${search}%`;
      return LocalDb.query('SELECT * FROM customers WHERE name LIKE ? OR phone LIKE ? ORDER BY name LIMIT ?', [
        like,
        like,
        limit,
      ]);
    }
    return LocalDb.query('SELECT * FROM customers ORDER BY name LIMIT ?', [limit]);
  },

  async getInventoryMap(outletId: string): Promise<Record<string, number>> {
    const rows = await LocalDb.query('SELECT variant_id, quantity FROM inventory_items WHERE outlet_id = ?', [
      outletId,
    ]);
    const map: Record<string, number> = {};
    for (const row of rows) map[String(row.variant_id)] = Number(row.quantity);
    return map;
  },

  async getTaxConfig(outletId: string): Promise<ExactJson> {
    const value = await LocalDb.scalar('SELECT value_json FROM config_cache WHERE key = ?', [`tax_${outletId}`]);
    if (value === null || value === '') return null;
    if (typeof value !== 'string') return value;
    try {
      return JSON.parse(value) as ExactJson;
    } catch {
      return null;
    }
  },

  async getTransaction(id: string): Promise<LocalTransaction | null> {
    const txn = await LocalDb.queryOne('SELECT * FROM transactions WHERE id = ?', [id]);
    if (txn === null) return null;
    const items = await LocalDb.query('SELECT * FROM transaction_items WHERE transaction_id = ? ORDER BY sort_order', [
      id,
    ]);
    const payments = await LocalDb.query('SELECT * FROM payments WHERE transaction_id = ?', [id]);
    return { ...txn, items, payments };
  },
};
