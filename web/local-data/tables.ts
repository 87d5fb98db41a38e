// Column lists of the local tables that seeding and sync write, in the store's column order.

export const COLUMNS = {
  outlets: ['id', 'org_id', 'name', 'code', 'address', 'city', 'province', 'phone', 'timezone', 'tax_config', 'operating_hours', 'is_active', 'created_at', 'updated_at'],
  products: ['id', 'org_id', 'category_id', 'name', 'description', 'image_url', 'barcode', 'product_type', 'attributes', 'is_active', 'created_at', 'updated_at'],
  product_variants: ['id', 'product_id', 'sku', 'variant_name', 'price', 'cost', 'online_price', 'compare_price', 'weight', 'barcode', 'modifiers', 'is_default', 'sort_order', 'is_active', 'created_at'],
  outlet_products: ['id', 'outlet_id', 'variant_id', 'is_available', 'price_override', 'cost_override', 'online_price_override', 'created_at', 'updated_at'],
  categories: ['id', 'org_id', 'parent_id', 'name', 'slug', 'color', 'icon', 'sort_order', 'is_active', 'created_at'],
  customers: ['id', 'org_id', 'name', 'phone', 'email', 'birth_date', 'gender', 'address', 'tier', 'total_points', 'total_spent', 'total_visits', 'preferences', 'tags', 'first_visit_at', 'last_visit_at', 'created_at', 'updated_at'],
  inventory_items: ['id', 'variant_id', 'outlet_id', 'quantity', 'reserved_qty', 'min_stock', 'max_stock', 'reorder_point', 'reorder_qty', 'unit', 'location', 'last_counted_at', 'updated_at'],
  transactions: ['id', 'org_id', 'outlet_id', 'device_id', 'user_id', 'customer_id', 'transaction_number', 'status', 'type', 'subtotal', 'discount_amount', 'discount_type', 'discount_reason', 'tax_amount', 'service_charge', 'rounding', 'total', 'table_number', 'table_id', 'guest_count', 'order_type', 'notes', 'source', 'crdt_clock', 'hlc_timestamp', 'is_synced', 'integrity_hash', 'created_at', 'completed_at', 'voided_at', 'voided_by', 'void_reason'],
  transaction_items: ['id', 'transaction_id', 'variant_id', 'product_name', 'variant_name', 'quantity', 'unit_price', 'discount_amount', 'tax_amount', 'total', 'cost', 'applied_modifiers', 'notes', 'is_returned', 'returned_qty', 'sort_order'],
  payments: ['id', 'transaction_id', 'method', 'amount', 'received_amount', 'change_amount', 'reference_id', 'approval_code', 'status', 'gateway_name', 'gateway_response', 'card_last_four', 'card_brand', 'settlement_status', 'settled_at', 'created_at'],
  shifts: ['id', 'outlet_id', 'user_id', 'device_id', 'started_at', 'ended_at', 'status', 'opening_cash', 'closing_cash', 'expected_cash', 'cash_difference', 'total_transactions', 'total_revenue', 'total_voids', 'total_discounts', 'notes', 'created_at'],
  fnb_tables: ['id', 'outlet_id', 'table_number', 'section', 'location', 'capacity', 'status', 'current_transaction_id', 'occupied_at', 'occupied_by', 'guest_count', 'merged_with', 'position_x', 'position_y', 'shape', 'notes', 'qr_token', 'qr_enabled', 'is_active', 'created_at', 'updated_at'],
  promotions: ['id', 'org_id', 'name', 'description', 'discount_type', 'discount_value', 'min_purchase', 'max_discount', 'promo_code', 'start_date', 'end_date', 'max_usage_total', 'max_usage_per_customer', 'current_usage', 'is_stackable', 'applies_to', 'target_ids', 'buy_qty', 'get_qty', 'get_variant_id', 'bundle_variant_ids', 'bundle_price', 'target_outlets', 'is_active', 'priority', 'created_at', 'updated_at'],
  chart_of_accounts: ['id', 'org_id', 'code', 'name', 'account_type', 'parent_code', 'normal_balance', 'description', 'is_system', 'is_active', 'created_at', 'updated_at'],
  journal_entries: ['id', 'org_id', 'outlet_id', 'entry_number', 'entry_date', 'description', 'source_type', 'source_id', 'status', 'total_debit', 'total_credit', 'is_auto', 'reversed_by', 'reversal_of', 'created_by', 'posted_by', 'posted_at', 'created_at'],
  journal_entry_lines: ['id', 'journal_id', 'account_code', 'account_name', 'debit', 'credit', 'description', 'sort_order'],
  cash_transactions: ['id', 'org_id', 'outlet_id', 'transaction_type', 'category', 'amount', 'description', 'payment_method', 'reference_number', 'account_code', 'transaction_date', 'journal_id', 'status', 'approved_by', 'approved_at', 'created_by', 'is_synced', 'hlc_timestamp', 'created_at', 'updated_at'],
  fiscal_periods: ['id', 'org_id', 'name', 'period_type', 'start_date', 'end_date', 'status', 'closed_by', 'closed_at', 'created_at'],
  tax_summaries: ['id', 'org_id', 'period_id', 'tax_type', 'period_month', 'period_year', 'gross_revenue', 'taxable_amount', 'tax_amount', 'tax_paid', 'tax_due', 'status', 'filed_at', 'paid_at', 'created_at', 'updated_at'],
} as const;

export type LocalTable = keyof typeof COLUMNS;

/** The seventeen tables the engine keeps in step, in the order the server is told. */
export const SYNCED_TABLES = [
  'products',
  'product_variants',
  'categories',
  'customers',
  'transactions',
  'transaction_items',
  'payments',
  'inventory_items',
  'shifts',
  'fnb_tables',
  'promotions',
  'chart_of_accounts',
  'journal_entries',
  'journal_entry_lines',
  'cash_transactions',
  'fiscal_periods',
  'tax_summaries',
] as const satisfies readonly LocalTable[];

export type SyncedTable = (typeof SYNCED_TABLES)[number];

export interface SeedTableEntry {
  table: SyncedTable;
  label: string;
  columns: readonly string[];
}

function seed(table: SyncedTable, label: string): SeedTableEntry {
  return { table, label, columns: COLUMNS[table] };
}

/** Seeded in this order: parents before their children. */
export const SEED_TABLES: readonly SeedTableEntry[] = [
  seed('categories', 'Kategori'),
  seed('products', 'Produk'),
  seed('product_variants', 'Varian'),
  seed('customers', 'Pelanggan'),
  seed('inventory_items', 'Stok'),
  seed('shifts', 'Shift'),
  seed('transactions', 'Transaksi'),
  seed('transaction_items', 'Item Transaksi'),
  seed('payments', 'Pembayaran'),
  seed('chart_of_accounts', 'Bagan Akun'),
  seed('journal_entries', 'Jurnal'),
  seed('journal_entry_lines', 'Baris Jurnal'),
  seed('cash_transactions', 'Kas'),
  seed('fiscal_periods', 'Periode Fiskal'),
  seed('tax_summaries', 'Ringkasan Pajak'),
];

/** The six accounting and tax copies. */
export const ACCOUNTING_TABLES = [
  'journal_entry_lines',
  'journal_entries',
  'chart_of_accounts',
  'cash_transactions',
  'fiscal_periods',
  'tax_summaries',
] as const satisfies readonly LocalTable[];
