#pragma once
// Schema of the back-office catalogue beside the synced tables: the stock movements every stock
// writer records, and the outlets' own prices and availability in the devices' layout, which
// seeding reads.
#include <string_view>

namespace quilby::server {

inline constexpr std::string_view CATALOGUE_SCHEMA = R"SQL(
CREATE TABLE stock_movements (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  inventory_item_id TEXT NOT NULL, variant_id TEXT NOT NULL, movement_type TEXT NOT NULL,
  quantity REAL NOT NULL, quantity_after REAL NOT NULL, notes TEXT, reference_id TEXT,
  created_by TEXT, device_id TEXT, created_at TEXT NOT NULL
);
CREATE INDEX stock_movements_item ON stock_movements(inventory_item_id, created_at);
CREATE TABLE outlet_products (
  id TEXT PRIMARY KEY, outlet_id TEXT NOT NULL, variant_id TEXT NOT NULL,
  is_available INTEGER NOT NULL DEFAULT 1, price_override REAL, cost_override REAL,
  online_price_override REAL, created_at TEXT, updated_at TEXT,
  org_id TEXT NOT NULL,
  UNIQUE (outlet_id, variant_id)
);
CREATE INDEX outlet_products_org ON outlet_products(org_id, outlet_id);
)SQL";

}  // namespace quilby::server
