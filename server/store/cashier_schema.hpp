/*
 * Lays down the tables behind selling at the till as one SQL script without parameters. The
 * statements are plain CREATEs, so the script suits a database that has none of these tables yet
 * and fails on a second run. Rows carry their org_id, except invoice items, which reach the
 * organisation through their invoice. That link is also the only declared foreign key: an invoice
 * must exist before its items and can't be deleted while they remain. Other ids are plain values,
 * so a usage row can outlive its promotion.
 */
#pragma once
// Schema of the cashier's server side: the food outlet's tables and the promotions in the
// devices' layout (both enter the change feed), and the server's own records beside them:
// promotion usage, customer credit, loyalty settings and points ledger, payment settings,
// invoices and the WhatsApp outbox.
#include <string_view>

namespace quilby::server {

// The unique keys carry the counting rules. A promotion is recorded at most once per transaction,
// and a transaction has at most one invoice and one 'earn' entry; the partial index leaves other
// ledger types free to repeat for the same sale. Invoice numbers are unique within an
// organisation, so two organisations may both use the same one. In payment_settings the outlet is
// NOT NULL because SQLite treats NULLs in a key as distinct, which would let the same setting be
// stored twice. List columns such as target_ids default to '[]', an empty JSON array held as text.
inline constexpr std::string_view CASHIER_SCHEMA = R"SQL(
CREATE TABLE fnb_tables (
  id TEXT PRIMARY KEY, outlet_id TEXT NOT NULL, table_number TEXT NOT NULL, section TEXT,
  location TEXT DEFAULT 'indoor', capacity INTEGER NOT NULL DEFAULT 4,
  status TEXT NOT NULL DEFAULT 'available', current_transaction_id TEXT, occupied_at TEXT,
  occupied_by TEXT, guest_count INTEGER, merged_with TEXT DEFAULT '[]', position_x REAL,
  position_y REAL, shape TEXT DEFAULT 'square', notes TEXT, qr_token TEXT,
  qr_enabled INTEGER NOT NULL DEFAULT 0, is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT,
  updated_at TEXT,
  org_id TEXT NOT NULL
);
CREATE INDEX fnb_tables_org ON fnb_tables(org_id, outlet_id);
CREATE TABLE promotions (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, name TEXT NOT NULL, description TEXT,
  discount_type TEXT NOT NULL DEFAULT 'percentage', discount_value REAL NOT NULL DEFAULT 0,
  min_purchase REAL NOT NULL DEFAULT 0, max_discount REAL, promo_code TEXT, start_date TEXT,
  end_date TEXT, max_usage_total INTEGER, max_usage_per_customer INTEGER,
  current_usage INTEGER NOT NULL DEFAULT 0, is_stackable INTEGER NOT NULL DEFAULT 0,
  applies_to TEXT DEFAULT 'all', target_ids TEXT DEFAULT '[]', buy_qty INTEGER, get_qty INTEGER,
  get_variant_id TEXT, bundle_variant_ids TEXT DEFAULT '[]', bundle_price REAL,
  target_outlets TEXT DEFAULT '[]', is_active INTEGER NOT NULL DEFAULT 1,
  priority INTEGER NOT NULL DEFAULT 0, created_at TEXT, updated_at TEXT
);
CREATE INDEX promotions_org ON promotions(org_id);
CREATE TABLE promotion_usages (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, promotion_id TEXT NOT NULL,
  transaction_id TEXT NOT NULL, customer_id TEXT, discount REAL NOT NULL DEFAULT 0,
  used_by TEXT, created_at TEXT NOT NULL,
  UNIQUE (promotion_id, transaction_id)
);
CREATE INDEX promotion_usages_customer ON promotion_usages(promotion_id, customer_id);
CREATE TABLE customer_credit (
  customer_id TEXT PRIMARY KEY, org_id TEXT NOT NULL, credit_limit REAL,
  credit_status TEXT NOT NULL DEFAULT 'active', updated_at TEXT NOT NULL
);
CREATE TABLE loyalty_configs (
  org_id TEXT PRIMARY KEY, redeem_enabled INTEGER NOT NULL DEFAULT 1,
  redeem_value_per_point REAL NOT NULL DEFAULT 0, points_per_rupiah REAL NOT NULL DEFAULT 0,
  earn_description TEXT, max_redeem_percent REAL NOT NULL DEFAULT 100,
  points_expiry_days INTEGER, updated_at TEXT NOT NULL
);
CREATE TABLE loyalty_ledger (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, customer_id TEXT NOT NULL, type TEXT NOT NULL,
  points INTEGER NOT NULL, description TEXT, transaction_id TEXT, created_at TEXT NOT NULL,
  expires_at INTEGER, expired INTEGER NOT NULL DEFAULT 0, created_by TEXT
);
CREATE INDEX loyalty_ledger_customer ON loyalty_ledger(org_id, customer_id);
CREATE UNIQUE INDEX loyalty_ledger_earned ON loyalty_ledger(transaction_id)
  WHERE type = 'earn';
CREATE TABLE payment_settings (
  org_id TEXT NOT NULL, outlet_id TEXT NOT NULL DEFAULT '', key TEXT NOT NULL,
  value TEXT NOT NULL, updated_at TEXT NOT NULL,
  PRIMARY KEY (org_id, outlet_id, key)
);
CREATE TABLE invoices (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  invoice_number TEXT NOT NULL, transaction_id TEXT NOT NULL UNIQUE, customer_id TEXT NOT NULL,
  payment_terms TEXT NOT NULL, issue_date TEXT NOT NULL, due_date TEXT NOT NULL,
  subtotal REAL NOT NULL DEFAULT 0, tax_amount REAL NOT NULL DEFAULT 0,
  discount_amount REAL NOT NULL DEFAULT 0, total REAL NOT NULL DEFAULT 0,
  amount_paid REAL NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'unpaid',
  created_by TEXT, created_at TEXT NOT NULL,
  UNIQUE (org_id, invoice_number)
);
CREATE INDEX invoices_customer ON invoices(org_id, customer_id);
CREATE TABLE invoice_items (
  id TEXT PRIMARY KEY, invoice_id TEXT NOT NULL REFERENCES invoices(id),
  description TEXT NOT NULL, quantity REAL NOT NULL DEFAULT 1, unit_price REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0, sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE whatsapp_outbox (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT, kind TEXT NOT NULL,
  customer_id TEXT, transaction_id TEXT, phone TEXT NOT NULL, message TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'simulated', created_by TEXT, created_at TEXT NOT NULL
);
CREATE INDEX whatsapp_outbox_org ON whatsapp_outbox(org_id, created_at);
)SQL";

}  // namespace quilby::server
