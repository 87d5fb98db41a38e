// Migration 2 (`fix_nullable_columns`): rebuilds transaction_items so that variant_id may be
// NULL and product_name defaults to the empty text. The runner wraps it in one transaction, so
// a run cut off between the DROP and the RENAME leaves the old table in place.
#include "migrations/migrations.hpp"

namespace quilby::migrations {

const std::string_view FIX_NULLABLE_COLUMNS_SQL = R"sql(
CREATE TABLE IF NOT EXISTS transaction_items_new (
    id TEXT PRIMARY KEY,
    transaction_id TEXT NOT NULL REFERENCES transactions(id),
    variant_id TEXT,
    product_name TEXT NOT NULL DEFAULT '',
    variant_name TEXT,
    quantity INTEGER NOT NULL DEFAULT 1,
    unit_price REAL NOT NULL DEFAULT 0,
    discount_amount REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    cost REAL,
    applied_modifiers TEXT DEFAULT '[]',
    notes TEXT,
    is_returned INTEGER NOT NULL DEFAULT 0,
    returned_qty INTEGER NOT NULL DEFAULT 0,
    sort_order INTEGER NOT NULL DEFAULT 0
);
INSERT OR IGNORE INTO transaction_items_new (
    id, transaction_id, variant_id, product_name, variant_name, quantity, unit_price,
    discount_amount, tax_amount, total, cost, applied_modifiers, notes, is_returned,
    returned_qty, sort_order)
SELECT
    id, transaction_id, variant_id, product_name, variant_name, quantity, unit_price,
    discount_amount, tax_amount, total, cost, applied_modifiers, notes, is_returned,
    returned_qty, sort_order
FROM transaction_items;
DROP TABLE IF EXISTS transaction_items;
ALTER TABLE transaction_items_new RENAME TO transaction_items;
CREATE INDEX IF NOT EXISTS idx_txn_items_txn ON transaction_items(transaction_id);
)sql";

}  // namespace quilby::migrations
