// Migration 1 (`initial_schema`): the nineteen tables of the point of sale, their indexes and
// the sync state of the thirteen synced tables. Everything is created IF NOT EXISTS and
// registered OR IGNORE, so it may run over a file that already has it.
#include "migrations/migrations.hpp"

namespace quilby::migrations {

// The const has external linkage only because the included header declares it extern. The runner
// has already created schema_versions when this runs, so that statement does nothing here and its
// columns must match SCHEMA_VERSIONS_SQL. Each sync_metadata row names just its table and takes
// the defaults: positions at 0 and needs_full_sync at 1. OR IGNORE leaves an existing row's
// progress alone. The UNIQUE pairs allow one outlet_products row and one inventory_items row per
// outlet and variant. A file already at version 1 or later skips this text, so an edit here
// reaches new files only; existing ones need a further migration.
const std::string_view INITIAL_SCHEMA_SQL = R"sql(
CREATE TABLE IF NOT EXISTS schema_versions (
    version INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    applied_at TEXT NOT NULL DEFAULT (datetime('now')),
    checksum TEXT
);

CREATE TABLE IF NOT EXISTS device_info (
    key TEXT PRIMARY KEY,
    value TEXT
);

CREATE TABLE IF NOT EXISTS sync_metadata (
    table_name TEXT PRIMARY KEY,
    last_pull_hlc INTEGER NOT NULL DEFAULT 0,
    last_push_hlc INTEGER NOT NULL DEFAULT 0,
    last_seed_page INTEGER NOT NULL DEFAULT 0,
    needs_full_sync INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS sync_changelog (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    table_name TEXT NOT NULL,
    record_id TEXT NOT NULL,
    operation TEXT NOT NULL CHECK(operation IN ('insert','update','delete')),
    change_data TEXT NOT NULL,
    hlc_timestamp INTEGER NOT NULL,
    is_synced INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_changelog_unsynced ON sync_changelog(is_synced, created_at);
CREATE INDEX IF NOT EXISTS idx_changelog_table ON sync_changelog(table_name, record_id);

CREATE TABLE IF NOT EXISTS draft_carts (
    id TEXT PRIMARY KEY,
    cart_json TEXT NOT NULL,
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS outlets (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    name TEXT NOT NULL,
    code TEXT,
    address TEXT,
    city TEXT,
    province TEXT,
    phone TEXT,
    timezone TEXT NOT NULL DEFAULT 'Asia/Jakarta',
    tax_config TEXT DEFAULT '{}',
    operating_hours TEXT DEFAULT '{}',
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT,
    updated_at TEXT
);

CREATE TABLE IF NOT EXISTS products (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    category_id TEXT,
    name TEXT NOT NULL,
    description TEXT,
    image_url TEXT,
    barcode TEXT,
    product_type TEXT NOT NULL DEFAULT 'physical',
    attributes TEXT DEFAULT '{}',
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT,
    updated_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_products_org ON products(org_id);
CREATE INDEX IF NOT EXISTS idx_products_category ON products(category_id);
CREATE INDEX IF NOT EXISTS idx_products_active ON products(is_active);

CREATE TABLE IF NOT EXISTS product_variants (
    id TEXT PRIMARY KEY,
    product_id TEXT NOT NULL REFERENCES products(id),
    sku TEXT,
    variant_name TEXT,
    price REAL NOT NULL DEFAULT 0,
    cost REAL NOT NULL DEFAULT 0,
    online_price REAL,
    compare_price REAL,
    weight REAL,
    barcode TEXT,
    modifiers TEXT DEFAULT '[]',
    is_default INTEGER NOT NULL DEFAULT 0,
    sort_order INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_variants_product ON product_variants(product_id);
CREATE INDEX IF NOT EXISTS idx_variants_sku ON product_variants(sku);
CREATE INDEX IF NOT EXISTS idx_variants_barcode ON product_variants(barcode);

CREATE TABLE IF NOT EXISTS outlet_products (
    id TEXT PRIMARY KEY,
    outlet_id TEXT NOT NULL,
    variant_id TEXT NOT NULL REFERENCES product_variants(id),
    is_available INTEGER NOT NULL DEFAULT 1,
    price_override REAL,
    cost_override REAL,
    online_price_override REAL,
    created_at TEXT,
    updated_at TEXT,
    UNIQUE(outlet_id, variant_id)
);

CREATE TABLE IF NOT EXISTS categories (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    parent_id TEXT,
    name TEXT NOT NULL,
    slug TEXT,
    color TEXT,
    icon TEXT,
    sort_order INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_categories_org ON categories(org_id);

CREATE TABLE IF NOT EXISTS customers (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    name TEXT,
    phone TEXT,
    email TEXT,
    birth_date TEXT,
    gender TEXT,
    address TEXT,
    tier TEXT NOT NULL DEFAULT 'bronze',
    total_points INTEGER NOT NULL DEFAULT 0,
    total_spent REAL NOT NULL DEFAULT 0,
    total_visits INTEGER NOT NULL DEFAULT 0,
    preferences TEXT DEFAULT '{}',
    tags TEXT DEFAULT '[]',
    first_visit_at TEXT,
    last_visit_at TEXT,
    created_at TEXT,
    updated_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_customers_org ON customers(org_id);
CREATE INDEX IF NOT EXISTS idx_customers_phone ON customers(phone);
CREATE INDEX IF NOT EXISTS idx_customers_name ON customers(name);

CREATE TABLE IF NOT EXISTS inventory_items (
    id TEXT PRIMARY KEY,
    variant_id TEXT NOT NULL,
    outlet_id TEXT NOT NULL,
    quantity REAL NOT NULL DEFAULT 0,
    reserved_qty REAL NOT NULL DEFAULT 0,
    min_stock REAL NOT NULL DEFAULT 0,
    max_stock REAL,
    reorder_point REAL,
    reorder_qty REAL,
    unit TEXT NOT NULL DEFAULT 'pcs',
    location TEXT,
    last_counted_at TEXT,
    updated_at TEXT,
    UNIQUE(variant_id, outlet_id)
);
CREATE INDEX IF NOT EXISTS idx_inventory_outlet ON inventory_items(outlet_id);
CREATE INDEX IF NOT EXISTS idx_inventory_variant ON inventory_items(variant_id);

CREATE TABLE IF NOT EXISTS transactions (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    outlet_id TEXT NOT NULL,
    device_id TEXT,
    user_id TEXT NOT NULL,
    customer_id TEXT,
    transaction_number TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending',
    type TEXT NOT NULL DEFAULT 'sale',
    subtotal REAL NOT NULL DEFAULT 0,
    discount_amount REAL NOT NULL DEFAULT 0,
    discount_type TEXT,
    discount_reason TEXT,
    tax_amount REAL NOT NULL DEFAULT 0,
    service_charge REAL NOT NULL DEFAULT 0,
    rounding REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    table_number TEXT,
    table_id TEXT,
    guest_count INTEGER,
    order_type TEXT,
    notes TEXT,
    source TEXT DEFAULT 'pos',
    crdt_clock INTEGER NOT NULL DEFAULT 0,
    hlc_timestamp INTEGER NOT NULL DEFAULT 0,
    is_synced INTEGER NOT NULL DEFAULT 0,
    integrity_hash TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    completed_at TEXT,
    voided_at TEXT,
    voided_by TEXT,
    void_reason TEXT
);
CREATE INDEX IF NOT EXISTS idx_txn_outlet ON transactions(outlet_id);
CREATE INDEX IF NOT EXISTS idx_txn_status ON transactions(status);
CREATE INDEX IF NOT EXISTS idx_txn_synced ON transactions(is_synced);
CREATE INDEX IF NOT EXISTS idx_txn_created ON transactions(created_at);
CREATE INDEX IF NOT EXISTS idx_txn_number ON transactions(transaction_number);

CREATE TABLE IF NOT EXISTS transaction_items (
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
CREATE INDEX IF NOT EXISTS idx_txn_items_txn ON transaction_items(transaction_id);

CREATE TABLE IF NOT EXISTS payments (
    id TEXT PRIMARY KEY,
    transaction_id TEXT NOT NULL REFERENCES transactions(id),
    method TEXT NOT NULL,
    amount REAL NOT NULL DEFAULT 0,
    received_amount REAL,
    change_amount REAL,
    reference_id TEXT,
    approval_code TEXT,
    status TEXT NOT NULL DEFAULT 'completed',
    gateway_name TEXT,
    gateway_response TEXT DEFAULT '{}',
    card_last_four TEXT,
    card_brand TEXT,
    settlement_status TEXT,
    settled_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_payments_txn ON payments(transaction_id);

CREATE TABLE IF NOT EXISTS shifts (
    id TEXT PRIMARY KEY,
    outlet_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    device_id TEXT,
    started_at TEXT NOT NULL DEFAULT (datetime('now')),
    ended_at TEXT,
    status TEXT NOT NULL DEFAULT 'open',
    opening_cash REAL NOT NULL DEFAULT 0,
    closing_cash REAL,
    expected_cash REAL,
    cash_difference REAL,
    total_transactions INTEGER NOT NULL DEFAULT 0,
    total_revenue REAL NOT NULL DEFAULT 0,
    total_voids INTEGER NOT NULL DEFAULT 0,
    total_discounts REAL NOT NULL DEFAULT 0,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_shifts_outlet ON shifts(outlet_id);
CREATE INDEX IF NOT EXISTS idx_shifts_status ON shifts(status);

CREATE TABLE IF NOT EXISTS fnb_tables (
    id TEXT PRIMARY KEY,
    outlet_id TEXT NOT NULL,
    table_number TEXT NOT NULL,
    section TEXT,
    location TEXT DEFAULT 'indoor',
    capacity INTEGER NOT NULL DEFAULT 4,
    status TEXT NOT NULL DEFAULT 'available',
    current_transaction_id TEXT,
    occupied_at TEXT,
    occupied_by TEXT,
    guest_count INTEGER,
    merged_with TEXT DEFAULT '[]',
    position_x REAL,
    position_y REAL,
    shape TEXT DEFAULT 'square',
    notes TEXT,
    qr_token TEXT,
    qr_enabled INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT,
    updated_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_tables_outlet ON fnb_tables(outlet_id);

CREATE TABLE IF NOT EXISTS promotions (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    discount_type TEXT NOT NULL DEFAULT 'percentage',
    discount_value REAL NOT NULL DEFAULT 0,
    min_purchase REAL NOT NULL DEFAULT 0,
    max_discount REAL,
    promo_code TEXT,
    start_date TEXT,
    end_date TEXT,
    max_usage_total INTEGER,
    max_usage_per_customer INTEGER,
    current_usage INTEGER NOT NULL DEFAULT 0,
    is_stackable INTEGER NOT NULL DEFAULT 0,
    applies_to TEXT DEFAULT 'all',
    target_ids TEXT DEFAULT '[]',
    buy_qty INTEGER,
    get_qty INTEGER,
    get_variant_id TEXT,
    bundle_variant_ids TEXT DEFAULT '[]',
    bundle_price REAL,
    target_outlets TEXT DEFAULT '[]',
    is_active INTEGER NOT NULL DEFAULT 1,
    priority INTEGER NOT NULL DEFAULT 0,
    created_at TEXT,
    updated_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_promos_org ON promotions(org_id);
CREATE INDEX IF NOT EXISTS idx_promos_active ON promotions(is_active);

CREATE TABLE IF NOT EXISTS config_cache (
    key TEXT PRIMARY KEY,
    value_json TEXT NOT NULL DEFAULT '{}',
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('products');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('product_variants');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('categories');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('customers');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('inventory_items');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('transactions');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('transaction_items');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('payments');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('shifts');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('fnb_tables');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('promotions');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('outlets');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('outlet_products');
)sql";

}  // namespace quilby::migrations
