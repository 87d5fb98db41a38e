#pragma once
// Schema of an outlet's operations: the consumables it keeps in stock (packaging, cleaning,
// office and kitchen items) and its equipment with the maintenance log of each item. A log
// goes with its item; a supply whose supplier is deleted keeps its stock without one.
#include <string_view>

namespace quilby::server {

inline constexpr std::string_view OPERATIONS_SCHEMA = R"SQL(
CREATE TABLE supplies (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  name TEXT NOT NULL, category TEXT NOT NULL DEFAULT 'general', unit TEXT NOT NULL DEFAULT 'pcs',
  cost_per_unit INTEGER NOT NULL DEFAULT 0, current_stock REAL NOT NULL DEFAULT 0,
  min_stock REAL NOT NULL DEFAULT 0,
  supplier_id TEXT REFERENCES suppliers(id) ON DELETE SET NULL,
  location TEXT, notes TEXT, is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX supplies_outlet ON supplies(org_id, outlet_id, name COLLATE NOCASE);
CREATE INDEX supplies_supplier ON supplies(supplier_id);
CREATE TABLE equipment (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  name TEXT NOT NULL, category TEXT NOT NULL DEFAULT 'kitchen', brand TEXT, model TEXT,
  serial_number TEXT, condition TEXT NOT NULL DEFAULT 'good', location TEXT,
  purchase_date TEXT, purchase_cost INTEGER, useful_life_months INTEGER, salvage_value INTEGER,
  warranty_until TEXT, notes TEXT, is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX equipment_outlet ON equipment(org_id, outlet_id, name COLLATE NOCASE);
CREATE TABLE equipment_maintenance_logs (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL,
  equipment_id TEXT NOT NULL REFERENCES equipment(id) ON DELETE CASCADE,
  maintenance_type TEXT NOT NULL DEFAULT 'routine', description TEXT NOT NULL,
  performed_by TEXT NOT NULL, performer_phone TEXT, cost INTEGER NOT NULL DEFAULT 0,
  performed_at TEXT NOT NULL, next_due TEXT, notes TEXT,
  supervisor_confirmed INTEGER NOT NULL DEFAULT 0, supervisor_id TEXT, supervisor_name TEXT,
  supervisor_confirmed_at TEXT, created_by TEXT, created_at TEXT NOT NULL
);
CREATE INDEX equipment_logs_item ON equipment_maintenance_logs(equipment_id, performed_at);
)SQL";

}  // namespace quilby::server
