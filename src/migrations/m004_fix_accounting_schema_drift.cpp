// Migration 4 (`fix_accounting_schema_drift`): drops the six accounting and tax tables and
// recreates them in the layout that the seeding writes, then marks them for a full download
// and clears the seeding flag. Lines are dropped before entries, so that no
// foreign key of migration 3 blocks the drop.
#include "migrations/migrations.hpp"

namespace quilby::migrations {

// The CREATE statements carry no IF NOT EXISTS because the drops above them free the names;
// dropping a table also drops its indexes. All rows in the six tables are lost, which is why the
// pull position goes back to 0 and needs_full_sync to 1. The inserts come before the UPDATE so
// that it finds a row for each table. Compared with migration 3, transaction_type has no CHECK,
// cash status defaults to 'posted', hlc_timestamp may be NULL, and journal_id has no foreign key,
// so lines can be stored before their entry. Deleting an absent 'seeding_complete' key does
// nothing.
const std::string_view FIX_ACCOUNTING_SCHEMA_DRIFT_SQL = R"sql(
DROP TABLE IF EXISTS chart_of_accounts;
DROP TABLE IF EXISTS journal_entry_lines;
DROP TABLE IF EXISTS journal_entries;
DROP TABLE IF EXISTS cash_transactions;
DROP TABLE IF EXISTS fiscal_periods;
DROP TABLE IF EXISTS tax_summaries;

CREATE TABLE chart_of_accounts (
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
CREATE INDEX idx_coa_org ON chart_of_accounts(org_id);
CREATE INDEX idx_coa_code ON chart_of_accounts(code);

CREATE TABLE journal_entries (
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
CREATE INDEX idx_je_org ON journal_entries(org_id);
CREATE INDEX idx_je_date ON journal_entries(entry_date);

CREATE TABLE journal_entry_lines (
    id TEXT PRIMARY KEY,
    journal_id TEXT NOT NULL,
    account_code TEXT NOT NULL,
    account_name TEXT NOT NULL DEFAULT '',
    debit REAL NOT NULL DEFAULT 0,
    credit REAL NOT NULL DEFAULT 0,
    description TEXT,
    sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_jel_entry ON journal_entry_lines(journal_id);

CREATE TABLE cash_transactions (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    outlet_id TEXT,
    transaction_type TEXT NOT NULL,
    category TEXT NOT NULL DEFAULT 'lainnya',
    amount REAL NOT NULL DEFAULT 0,
    description TEXT,
    payment_method TEXT DEFAULT 'cash',
    reference_number TEXT,
    account_code TEXT,
    transaction_date TEXT,
    journal_id TEXT,
    status TEXT NOT NULL DEFAULT 'posted',
    approved_by TEXT,
    approved_at TEXT,
    created_by TEXT,
    is_synced INTEGER NOT NULL DEFAULT 0,
    hlc_timestamp INTEGER,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX idx_ct_org ON cash_transactions(org_id);
CREATE INDEX idx_ct_date ON cash_transactions(transaction_date);

CREATE TABLE fiscal_periods (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    name TEXT NOT NULL,
    period_type TEXT NOT NULL,
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'open',
    closed_by TEXT,
    closed_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX idx_fp_org ON fiscal_periods(org_id);

CREATE TABLE tax_summaries (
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
CREATE INDEX idx_ts_org ON tax_summaries(org_id);

INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('chart_of_accounts');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('journal_entries');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('journal_entry_lines');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('cash_transactions');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('fiscal_periods');
INSERT OR IGNORE INTO sync_metadata (table_name) VALUES ('tax_summaries');

UPDATE sync_metadata SET last_pull_hlc = 0, needs_full_sync = 1
WHERE table_name IN ('chart_of_accounts', 'journal_entries', 'journal_entry_lines',
                     'cash_transactions', 'fiscal_periods', 'tax_summaries');

DELETE FROM device_info WHERE key = 'seeding_complete';
)sql";

}  // namespace quilby::migrations
