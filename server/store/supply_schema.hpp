/*
 * Creates the purchasing tables in two scripts that run at different versions, suppliers first and
 * the rest later. Orders and materials point to a supplier, order lines and movements point to a
 * material, and recipes join materials to products. Deleting a row these tables depend on either
 * clears the link, where the history must outlive it, or removes the dependent rows, where they
 * mean nothing alone. Both effects need SQLite's foreign keys switched on for the connection.
 * Stock levels and totals are plain columns that no trigger here maintains, so the writing code
 * must keep them in step with the movements and lines.
 */
#pragma once
// Schema of purchasing: the suppliers each outlet buys from, the raw materials it keeps with
// their movements and categories, purchase orders with their lines, and the recipes that tie
// products to raw materials. A supplier's name is its key within its outlet, compared without
// case. Movements and order lines copy the material's name and unit in, so the history still
// reads as it was after a material is gone.
#include <string_view>

namespace quilby::server {

// Runs as version 16, ahead of the scripts that extend or reference this table. The unique index
// lets two outlets each have a supplier called "Sari", but refuses "SARI" beside "Sari" within one
// outlet. SQLite's NOCASE folds only the ASCII letters, so names that differ in the case of an
// accented letter count as different. An inactive supplier still holds its name, because the index
// covers rows whatever their `is_active`.
inline constexpr std::string_view SUPPLIERS_SCHEMA = R"SQL(
CREATE TABLE suppliers (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  name TEXT NOT NULL, category TEXT, contact_person TEXT, phone TEXT, email TEXT, address TEXT,
  city TEXT, province TEXT, is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE UNIQUE INDEX suppliers_name ON suppliers(org_id, outlet_id, name COLLATE NOCASE);
)SQL";

// Runs as version 19 on suppliers that may already exist: SQLite adds a NOT NULL column only with
// a default, so old rows take 'cod'. Deleting a material clears its link in movements and order
// lines but removes its recipe lines. A movement's `purchase_order_id` has no foreign key and
// outlasts its order. A CHECK passes on NULL, so `conversion_factor` may be absent but not 0; with
// a factor of 15, a recipe quantity of 2 means 30 material units. `current_stock` has no lower
// bound here, unlike `min_stock`. Order numbers are unique across the organisation, not per
// outlet.
inline constexpr std::string_view PURCHASING_SCHEMA = R"SQL(
ALTER TABLE suppliers ADD COLUMN payment_terms TEXT NOT NULL DEFAULT 'cod';
ALTER TABLE suppliers ADD COLUMN bank_name TEXT;
ALTER TABLE suppliers ADD COLUMN bank_account TEXT;
ALTER TABLE suppliers ADD COLUMN bank_holder TEXT;
ALTER TABLE suppliers ADD COLUMN tax_id TEXT;
ALTER TABLE suppliers ADD COLUMN notes TEXT;

CREATE TABLE ingredient_categories (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL,
  name TEXT NOT NULL, color TEXT NOT NULL DEFAULT '#6B7280',
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX ingredient_categories_org ON ingredient_categories(org_id, name);

CREATE TABLE ingredients (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  name TEXT NOT NULL, sku TEXT, unit TEXT NOT NULL DEFAULT 'gram',
  category_id TEXT REFERENCES ingredient_categories(id) ON DELETE SET NULL,
  supplier_id TEXT REFERENCES suppliers(id) ON DELETE SET NULL,
  cost_per_unit REAL NOT NULL DEFAULT 0 CHECK (cost_per_unit >= 0),
  current_stock REAL NOT NULL DEFAULT 0,
  min_stock REAL NOT NULL DEFAULT 0 CHECK (min_stock >= 0),
  location TEXT, expiry_days INTEGER CHECK (expiry_days >= 0), notes TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX ingredients_outlet ON ingredients(org_id, outlet_id, name);
CREATE INDEX ingredients_supplier ON ingredients(supplier_id);
CREATE INDEX ingredients_category ON ingredients(category_id);

-- Quantities are signed in the material's unit: positive adds stock.
CREATE TABLE ingredient_movements (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  ingredient_id TEXT REFERENCES ingredients(id) ON DELETE SET NULL,
  ingredient_name TEXT NOT NULL, unit TEXT NOT NULL,
  movement_type TEXT NOT NULL CHECK (movement_type IN ('receive', 'use', 'waste', 'adjust',
    'return', 'transfer')),
  quantity REAL NOT NULL,
  unit_cost REAL,
  batch_number TEXT, expiry_date TEXT,
  reference TEXT, purchase_order_id TEXT,
  notes TEXT, stock_after REAL NOT NULL,
  journal_id TEXT,
  created_by TEXT, created_by_name TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX ingredient_movements_list ON ingredient_movements(org_id, outlet_id, created_at);
CREATE INDEX ingredient_movements_ingredient ON ingredient_movements(ingredient_id);

CREATE TABLE purchase_orders (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  po_number TEXT NOT NULL,
  supplier_id TEXT REFERENCES suppliers(id) ON DELETE SET NULL,
  supplier_name TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'approved', 'ordered',
    'partial', 'received', 'cancelled')),
  payment_status TEXT NOT NULL DEFAULT 'unpaid' CHECK (payment_status IN ('unpaid', 'partial',
    'paid')),
  order_date TEXT NOT NULL, expected_date TEXT, received_date TEXT,
  notes TEXT,
  subtotal REAL NOT NULL DEFAULT 0,
  tax_amount REAL NOT NULL DEFAULT 0 CHECK (tax_amount >= 0),
  discount_amount REAL NOT NULL DEFAULT 0 CHECK (discount_amount >= 0),
  total REAL NOT NULL DEFAULT 0,
  receipt_count INTEGER NOT NULL DEFAULT 0,
  created_by TEXT, created_by_name TEXT,
  approved_by_name TEXT, approved_at TEXT, ordered_at TEXT, cancelled_at TEXT,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
  UNIQUE (org_id, po_number)
);
CREATE INDEX purchase_orders_list ON purchase_orders(org_id, outlet_id, created_at);
CREATE INDEX purchase_orders_supplier ON purchase_orders(supplier_id);

CREATE TABLE purchase_order_items (
  id TEXT PRIMARY KEY,
  purchase_order_id TEXT NOT NULL REFERENCES purchase_orders(id) ON DELETE CASCADE,
  ingredient_id TEXT REFERENCES ingredients(id) ON DELETE SET NULL,
  ingredient_name TEXT NOT NULL,
  quantity REAL NOT NULL CHECK (quantity > 0),
  unit TEXT NOT NULL,
  unit_cost REAL NOT NULL CHECK (unit_cost >= 0),
  total REAL NOT NULL,
  received_qty REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX purchase_order_items_order ON purchase_order_items(purchase_order_id);

-- One line of a product's bill of materials: the quantity of one portion in the recipe's unit.
-- `conversion_factor` is material units per recipe unit, set only where the units do not
-- convert by themselves.
CREATE TABLE recipes (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL,
  product_id TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
  ingredient_id TEXT NOT NULL REFERENCES ingredients(id) ON DELETE CASCADE,
  quantity REAL NOT NULL CHECK (quantity > 0),
  unit TEXT NOT NULL,
  conversion_factor REAL CHECK (conversion_factor > 0),
  notes TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX recipes_product ON recipes(org_id, product_id, sort_order);
CREATE INDEX recipes_ingredient ON recipes(ingredient_id);
)SQL";

}  // namespace quilby::server
