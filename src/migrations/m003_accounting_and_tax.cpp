// Migration 3 (`accounting_and_tax`): the first layout of the six accounting and tax tables,
// replaced by migration 4. Written to be run again safely.
#include "migrations/migrations.hpp"

namespace quilby::migrations {

// Relies on sync_metadata from migration 1 for the rows at the end. IF NOT EXISTS compares names,
// not columns, so a table that is already there keeps its own layout, and an index on a column it
// lacks would fail the whole migration. In this layout cash_transactions accepts only 'cash_in'
// and 'cash_out', starts as 'pending' and needs a non-null hlc_timestamp, and a journal line
// refers to its entry by foreign key, which SQLite enforces only while foreign keys are switched
// on. A file below version 3 passes through this layout and migration 4 in the same run, so these
// tables are then soon dropped again.
const std::string_view ACCOUNTING_AND_TAX_SQL = R"sql(
CREATE TABLE IF NOT EXISTS chart_of_accounts (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    code TEXT NOT NULL,
    name TEXT NOT NULL,
    account_type TEXT NOT NULL,
    parent_code TEXT,
    normal_balance TEXT NOT NULL DEFAULT 'debit',
    description TEXT,
    is_system INTEGER NOT NULL DEFAULT 1,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT,
    updated_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_coa_org ON chart_of_accounts(org_id);
CREATE INDEX IF NOT EXISTS idx_coa_code ON chart_of_accounts(code);

CREATE TABLE IF NOT EXISTS journal_entries (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    outlet_id TEXT,
    entry_number TEXT NOT NULL,
    entry_date TEXT NOT NULL,
    description TEXT,
    source_type TEXT,
    source_id TEXT,
    status TEXT NOT NULL DEFAULT 'draft',
    total_debit REAL NOT NULL DEFAULT 0,
    total_credit REAL NOT NULL DEFAULT 0,
    is_auto INTEGER NOT NULL DEFAULT 1,
    reversed_by TEXT,
    reversal_of TEXT,
    created_by TEXT,
    posted_by TEXT,
    posted_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_je_org ON journal_entries(org_id);
CREATE INDEX IF NOT EXISTS idx_je_date ON journal_entries(entry_date);

CREATE TABLE IF NOT EXISTS journal_entry_lines (
    id TEXT PRIMARY KEY,
    journal_id TEXT NOT NULL REFERENCES journal_entries(id),
    account_code TEXT NOT NULL,
    account_name TEXT NOT NULL DEFAULT '',
    debit REAL NOT NULL DEFAULT 0,
    credit REAL NOT NULL DEFAULT 0,
    description TEXT,
    sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_jel_entry ON journal_entry_lines(journal_id);

CREATE TABLE IF NOT EXISTS cash_transactions (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    outlet_id TEXT,
    transaction_type TEXT NOT NULL CHECK(transaction_type IN ('cash_in','cash_out')),
    category TEXT NOT NULL DEFAULT 'lainnya',
    amount REAL NOT NULL DEFAULT 0,
    description TEXT,
    payment_method TEXT DEFAULT 'cash',
    reference_number TEXT,
    transaction_date TEXT,
    journal_id TEXT,
    account_code TEXT,
    status TEXT NOT NULL DEFAULT 'pending',
    approved_by TEXT,
    approved_at TEXT,
    created_by TEXT,
    is_synced INTEGER NOT NULL DEFAULT 0,
    hlc_timestamp INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_ct_org ON cash_transactions(org_id);
CREATE INDEX IF NOT EXISTS idx_ct_date ON cash_transactions(transaction_date);
CREATE INDEX IF NOT EXISTS idx_ct_synced ON cash_transactions(is_synced);

CREATE TABLE IF NOT EXISTS fiscal_periods (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    name TEXT NOT NULL,
    period_type TEXT NOT NULL DEFAULT 'monthly',
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'open',
    closed_by TEXT,
    closed_at TEXT,
    created_at TEXT
);

CREATE TABLE IF NOT EXISTS tax_summaries (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    period_id TEXT,
    tax_type TEXT NOT NULL,
    period_month INTEGER NOT NULL,
    period_year INTEGER NOT NULL,
    gross_revenue REAL NOT NULL DEFAULT 0,
    taxable_amount REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    tax_paid REAL NOT NULL DEFAULT 0,
    tax_due REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'calculated',
    filed_at TEXT,
    paid_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_ts_org ON tax_summaries(org_id);

INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('chart_of_accounts');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('journal_entries');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('journal_entry_lines');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('cash_transactions');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('fiscal_periods');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('tax_summaries');
)sql";

}  // namespace quilby::migrations
