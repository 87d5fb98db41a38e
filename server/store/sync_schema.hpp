/*
 * Holds two SQL scripts as compile-time string constants for whoever opens or upgrades the
 * database. The first builds the sync bookkeeping and the synced tables from nothing. The second
 * needs the first to have run: it copies the rows of sync_applied into a table keyed by device and
 * change, then drops the old one. The copy has to come before the drop, or the record of what was
 * already applied is lost. No CREATE says IF NOT EXISTS, so running either script again on the
 * same database stops at its first CREATE TABLE.
 */
#pragma once
// Schema of the device sync: registered devices, the per-organisation clock, the change feed,
// the keys of changes already applied, and the canonical rows of the synced tables. Those
// tables carry the devices' own column names, so a snapshot or a pulled change is the row as
// it is stored; `org_id` (and `outlet_id` for lines and payments) is added where the device's
// table has none, for scoping.
#include <string_view>

namespace quilby::server {

// The key (org_id, hlc) of sync_changes allows one change per clock value in an organisation and
// keeps the feed in clock order, so "everything after hlc N" is one range read. Among the synced
// tables only product_variants, transaction_items and payments declare a parent; where foreign
// keys are enforced, a product or transaction must be stored before its variants, lines or
// payments. Other links, such as journal_id, are plain text that the database does not check.
// inventory_items takes one row per variant and outlet, so a second row for the pair under another
// id is refused.
inline constexpr std::string_view SYNC_SCHEMA = R"SQL(
CREATE TABLE sync_devices (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id),
  user_id TEXT,
  device_name TEXT NOT NULL,
  device_type TEXT NOT NULL,
  app_version TEXT,
  registered_at TEXT NOT NULL,
  last_seen_at TEXT,
  last_push_hlc INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sync_devices_org ON sync_devices(org_id);
CREATE TABLE sync_clocks (
  org_id TEXT PRIMARY KEY,
  hlc INTEGER NOT NULL
);
CREATE TABLE sync_changes (
  org_id TEXT NOT NULL,
  hlc INTEGER NOT NULL,
  table_name TEXT NOT NULL,
  record_id TEXT NOT NULL,
  operation TEXT NOT NULL,
  outlet_id TEXT,
  data TEXT NOT NULL,
  device_id TEXT,
  PRIMARY KEY (org_id, hlc)
) WITHOUT ROWID;
CREATE TABLE sync_applied (
  org_id TEXT NOT NULL,
  table_name TEXT NOT NULL,
  record_id TEXT NOT NULL,
  hlc INTEGER NOT NULL,
  ordinal INTEGER NOT NULL,
  device_id TEXT,
  PRIMARY KEY (org_id, table_name, record_id, hlc, ordinal)
) WITHOUT ROWID;

CREATE TABLE categories (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, parent_id TEXT, name TEXT NOT NULL, slug TEXT,
  color TEXT, icon TEXT, sort_order INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT
);
CREATE INDEX categories_org ON categories(org_id);
CREATE TABLE products (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, category_id TEXT, name TEXT NOT NULL,
  description TEXT, image_url TEXT, barcode TEXT,
  product_type TEXT NOT NULL DEFAULT 'physical', attributes TEXT DEFAULT '{}',
  is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT, updated_at TEXT
);
CREATE INDEX products_org ON products(org_id);
CREATE TABLE product_variants (
  id TEXT PRIMARY KEY, product_id TEXT NOT NULL REFERENCES products(id), sku TEXT,
  variant_name TEXT, price REAL NOT NULL DEFAULT 0, cost REAL NOT NULL DEFAULT 0,
  online_price REAL, compare_price REAL, weight REAL, barcode TEXT, modifiers TEXT DEFAULT '[]',
  is_default INTEGER NOT NULL DEFAULT 0, sort_order INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT,
  org_id TEXT NOT NULL
);
CREATE INDEX product_variants_org ON product_variants(org_id);
CREATE TABLE customers (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, name TEXT, phone TEXT, email TEXT, birth_date TEXT,
  gender TEXT, address TEXT, tier TEXT NOT NULL DEFAULT 'bronze',
  total_points INTEGER NOT NULL DEFAULT 0, total_spent REAL NOT NULL DEFAULT 0,
  total_visits INTEGER NOT NULL DEFAULT 0, preferences TEXT DEFAULT '{}', tags TEXT DEFAULT '[]',
  first_visit_at TEXT, last_visit_at TEXT, created_at TEXT, updated_at TEXT
);
CREATE INDEX customers_org ON customers(org_id);
CREATE TABLE inventory_items (
  id TEXT PRIMARY KEY, variant_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  quantity REAL NOT NULL DEFAULT 0, reserved_qty REAL NOT NULL DEFAULT 0,
  min_stock REAL NOT NULL DEFAULT 0, max_stock REAL, reorder_point REAL, reorder_qty REAL,
  unit TEXT NOT NULL DEFAULT 'pcs', location TEXT, last_counted_at TEXT, updated_at TEXT,
  org_id TEXT NOT NULL,
  UNIQUE (variant_id, outlet_id)
);
CREATE INDEX inventory_items_org ON inventory_items(org_id, outlet_id);
CREATE TABLE shifts (
  id TEXT PRIMARY KEY, outlet_id TEXT NOT NULL, user_id TEXT NOT NULL, device_id TEXT,
  started_at TEXT NOT NULL, ended_at TEXT, status TEXT NOT NULL DEFAULT 'open',
  opening_cash REAL NOT NULL DEFAULT 0, closing_cash REAL, expected_cash REAL,
  cash_difference REAL, total_transactions INTEGER NOT NULL DEFAULT 0,
  total_revenue REAL NOT NULL DEFAULT 0, total_voids INTEGER NOT NULL DEFAULT 0,
  total_discounts REAL NOT NULL DEFAULT 0, notes TEXT, created_at TEXT NOT NULL,
  org_id TEXT NOT NULL
);
CREATE INDEX shifts_org ON shifts(org_id, outlet_id);
CREATE TABLE transactions (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL, device_id TEXT,
  user_id TEXT NOT NULL, customer_id TEXT, transaction_number TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending', type TEXT NOT NULL DEFAULT 'sale',
  subtotal REAL NOT NULL DEFAULT 0, discount_amount REAL NOT NULL DEFAULT 0, discount_type TEXT,
  discount_reason TEXT, tax_amount REAL NOT NULL DEFAULT 0,
  service_charge REAL NOT NULL DEFAULT 0, rounding REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0, table_number TEXT, table_id TEXT, guest_count INTEGER,
  order_type TEXT, notes TEXT, source TEXT DEFAULT 'pos', crdt_clock INTEGER NOT NULL DEFAULT 0,
  hlc_timestamp INTEGER NOT NULL DEFAULT 0, is_synced INTEGER NOT NULL DEFAULT 0,
  integrity_hash TEXT, created_at TEXT NOT NULL, completed_at TEXT, voided_at TEXT,
  voided_by TEXT, void_reason TEXT
);
CREATE INDEX transactions_org ON transactions(org_id, outlet_id);
CREATE TABLE transaction_items (
  id TEXT PRIMARY KEY, transaction_id TEXT NOT NULL REFERENCES transactions(id),
  variant_id TEXT, product_name TEXT NOT NULL DEFAULT '', variant_name TEXT,
  quantity INTEGER NOT NULL DEFAULT 1, unit_price REAL NOT NULL DEFAULT 0,
  discount_amount REAL NOT NULL DEFAULT 0, tax_amount REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0, cost REAL, applied_modifiers TEXT DEFAULT '[]', notes TEXT,
  is_returned INTEGER NOT NULL DEFAULT 0, returned_qty INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  org_id TEXT NOT NULL, outlet_id TEXT NOT NULL
);
CREATE INDEX transaction_items_txn ON transaction_items(transaction_id);
CREATE INDEX transaction_items_org ON transaction_items(org_id, outlet_id);
CREATE TABLE payments (
  id TEXT PRIMARY KEY, transaction_id TEXT NOT NULL REFERENCES transactions(id),
  method TEXT NOT NULL, amount REAL NOT NULL DEFAULT 0, received_amount REAL,
  change_amount REAL, reference_id TEXT, approval_code TEXT,
  status TEXT NOT NULL DEFAULT 'completed', gateway_name TEXT, gateway_response TEXT DEFAULT '{}',
  card_last_four TEXT, card_brand TEXT, settlement_status TEXT, settled_at TEXT,
  created_at TEXT NOT NULL,
  org_id TEXT NOT NULL, outlet_id TEXT NOT NULL
);
CREATE INDEX payments_txn ON payments(transaction_id);
CREATE INDEX payments_org ON payments(org_id, outlet_id);
CREATE TABLE chart_of_accounts (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, code TEXT NOT NULL, name TEXT NOT NULL,
  account_type TEXT NOT NULL, parent_code TEXT, normal_balance TEXT NOT NULL DEFAULT 'debit',
  description TEXT, is_system INTEGER NOT NULL DEFAULT 1, is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT, updated_at TEXT
);
CREATE INDEX chart_of_accounts_org ON chart_of_accounts(org_id);
CREATE TABLE journal_entries (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT, entry_number TEXT NOT NULL,
  entry_date TEXT NOT NULL, description TEXT, source_type TEXT, source_id TEXT,
  status TEXT NOT NULL DEFAULT 'draft', total_debit REAL NOT NULL DEFAULT 0,
  total_credit REAL NOT NULL DEFAULT 0, is_auto INTEGER NOT NULL DEFAULT 1, reversed_by TEXT,
  reversal_of TEXT, created_by TEXT, posted_by TEXT, posted_at TEXT, created_at TEXT NOT NULL
);
CREATE INDEX journal_entries_org ON journal_entries(org_id);
CREATE TABLE journal_entry_lines (
  id TEXT PRIMARY KEY, journal_id TEXT NOT NULL, account_code TEXT NOT NULL,
  account_name TEXT NOT NULL DEFAULT '', debit REAL NOT NULL DEFAULT 0,
  credit REAL NOT NULL DEFAULT 0, description TEXT, sort_order INTEGER NOT NULL DEFAULT 0,
  org_id TEXT NOT NULL
);
CREATE INDEX journal_entry_lines_org ON journal_entry_lines(org_id);
CREATE TABLE cash_transactions (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT, transaction_type TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT 'lainnya', amount REAL NOT NULL DEFAULT 0, description TEXT,
  payment_method TEXT DEFAULT 'cash', reference_number TEXT, account_code TEXT,
  transaction_date TEXT, journal_id TEXT, status TEXT NOT NULL DEFAULT 'posted',
  approved_by TEXT, approved_at TEXT, created_by TEXT, is_synced INTEGER NOT NULL DEFAULT 0,
  hlc_timestamp INTEGER, created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX cash_transactions_org ON cash_transactions(org_id);
CREATE TABLE fiscal_periods (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, name TEXT NOT NULL, period_type TEXT NOT NULL,
  start_date TEXT NOT NULL, end_date TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'open',
  closed_by TEXT, closed_at TEXT, created_at TEXT NOT NULL
);
CREATE INDEX fiscal_periods_org ON fiscal_periods(org_id);
CREATE TABLE tax_summaries (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, period_id TEXT, tax_type TEXT NOT NULL,
  period_month INTEGER NOT NULL, period_year INTEGER NOT NULL,
  gross_revenue REAL NOT NULL DEFAULT 0, taxable_amount REAL NOT NULL DEFAULT 0,
  tax_amount REAL NOT NULL DEFAULT 0, tax_paid REAL NOT NULL DEFAULT 0,
  tax_due REAL NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'calculated', filed_at TEXT,
  paid_at TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX tax_summaries_org ON tax_summaries(org_id);
)SQL";

// Changes already applied, by the device that sent them and the change's key there: its outbox
// row id ("o:" and the id), or for a device that sends none its table, record, clock and place
// among the equal ones of its push ("c:"). Two devices never share a key, and one device's
// outbox ids never repeat.
inline constexpr std::string_view SYNC_APPLIED_BY_DEVICE = R"SQL(
CREATE TABLE sync_applied_changes (
  device_id TEXT NOT NULL,
  change_key TEXT NOT NULL,
  table_name TEXT NOT NULL,
  record_id TEXT NOT NULL,
  PRIMARY KEY (device_id, change_key)
) WITHOUT ROWID;
INSERT OR IGNORE INTO sync_applied_changes (device_id, change_key, table_name, record_id)
  SELECT COALESCE(device_id, ''),
         'c:' || table_name || char(31) || record_id || char(31) || hlc || char(31) || ordinal,
         table_name, record_id
  FROM sync_applied;
DROP TABLE sync_applied;
)SQL";

}  // namespace quilby::server
