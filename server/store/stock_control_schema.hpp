/*
 * Creates the tables of two kinds of stock document, counts and transfers, each as a header row
 * with its lines. A line points to its header by id and is deleted with it, on connections where
 * SQLite's foreign keys are switched on. The header carries the status, the totals and the names
 * and times of its steps, while the lines carry quantities and costs. The schema limits which
 * statuses exist but not the moves between them, so the code that writes a document has to keep
 * the order of steps.
 */
#pragma once
// Schema of the stock documents: opname sessions with the snapshot of every counted variant,
// and transfers between two outlets with their lines. Names and costs are copied in when the
// document is made, so a posted document still reads as it was.
#include <string_view>

namespace quilby::server {

// Runs as version 14, so a new status needs a later migration: an edited CHECK here does not reach
// files already past it. Codes are unique within an organisation, but a transfer's code may be
// NULL, and SQLite lets many NULLs stand under one UNIQUE. A variant appears once per document, so
// a second line for it is refused, not added up. `variant_id` has no foreign key, so these tables
// neither block a variant's deletion nor lose lines by it. A NULL `counted_qty` stays distinct
// from a count of 0.
inline constexpr std::string_view STOCK_CONTROL_SCHEMA = R"SQL(
CREATE TABLE opname_sessions (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  outlet_id TEXT NOT NULL,
  code TEXT NOT NULL,
  scope TEXT NOT NULL CHECK (scope IN ('full', 'low_stock', 'category', 'custom')),
  category_id TEXT,
  status TEXT NOT NULL CHECK (status IN ('draft', 'counting', 'review', 'pending_approval',
    'posted', 'cancelled', 'rejected', 'reversed')),
  notes TEXT,
  total_items INTEGER NOT NULL DEFAULT 0,
  counted_items INTEGER NOT NULL DEFAULT 0,
  variance_count INTEGER NOT NULL DEFAULT 0,
  total_variance_value REAL NOT NULL DEFAULT 0,
  rejected_reason TEXT,
  cancel_reason TEXT,
  reverse_reason TEXT,
  started_by TEXT,
  started_by_name TEXT,
  submitted_by_name TEXT,
  submitted_at TEXT,
  posted_by_name TEXT,
  posted_at TEXT,
  post_count INTEGER NOT NULL DEFAULT 0,
  journal_id TEXT,
  reversed_by_name TEXT,
  reversed_at TEXT,
  cancelled_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (org_id, code)
);
CREATE INDEX opname_sessions_list ON opname_sessions(org_id, outlet_id, created_at);
-- Items keep the count's order as their ids: written sorted, in one append.
CREATE TABLE opname_items (
  id INTEGER PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES opname_sessions(id) ON DELETE CASCADE,
  inventory_item_id TEXT NOT NULL,
  variant_id TEXT NOT NULL,
  product_name TEXT NOT NULL,
  variant_name TEXT,
  sku TEXT,
  unit TEXT NOT NULL DEFAULT 'pcs',
  category_id TEXT,
  category_name TEXT,
  system_qty REAL NOT NULL,
  counted_qty REAL,
  variance_qty REAL,
  unit_cost REAL NOT NULL DEFAULT 0,
  variance_value REAL,
  variance_reason TEXT,
  notes TEXT,
  -- What the last posting changed the stock by, taken back by a reversal.
  posted_delta REAL,
  UNIQUE (session_id, variant_id)
);
CREATE TABLE stock_transfers (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  code TEXT,
  status TEXT NOT NULL CHECK (status IN ('draft', 'approved', 'in_transit', 'received',
    'partially_received', 'cancelled')),
  from_outlet_id TEXT NOT NULL,
  to_outlet_id TEXT NOT NULL CHECK (to_outlet_id <> from_outlet_id),
  notes TEXT,
  expected_delivery TEXT,
  total_value REAL NOT NULL DEFAULT 0,
  loss_value REAL NOT NULL DEFAULT 0,
  created_by TEXT,
  created_by_name TEXT,
  approved_by_name TEXT,
  approved_at TEXT,
  dispatched_by_name TEXT,
  dispatched_at TEXT,
  received_by_name TEXT,
  received_at TEXT,
  cancel_reason TEXT,
  cancelled_at TEXT,
  journal_id TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (org_id, code)
);
CREATE INDEX stock_transfers_from ON stock_transfers(org_id, from_outlet_id, created_at);
CREATE INDEX stock_transfers_to ON stock_transfers(org_id, to_outlet_id, created_at);
CREATE TABLE stock_transfer_items (
  id TEXT PRIMARY KEY,
  transfer_id TEXT NOT NULL REFERENCES stock_transfers(id) ON DELETE CASCADE,
  variant_id TEXT NOT NULL,
  product_name TEXT NOT NULL,
  variant_name TEXT,
  sku TEXT,
  unit TEXT NOT NULL DEFAULT 'pcs',
  quantity_sent REAL NOT NULL CHECK (quantity_sent > 0),
  quantity_received REAL,
  lost_qty REAL NOT NULL DEFAULT 0,
  unit_cost REAL NOT NULL DEFAULT 0,
  line_value REAL NOT NULL DEFAULT 0,
  notes TEXT,
  sort_order INTEGER NOT NULL,
  UNIQUE (transfer_id, variant_id)
);
)SQL";

}  // namespace quilby::server
