#pragma once
// Schema of the simulated payment gateway and of the sale corrections: gateway charges, the
// complimentary marks beside the devices' transactions, and the transaction a remote approval
// request is about (so an approval is good for that one sale only).
#include <string_view>

namespace quilby::server {

inline constexpr std::string_view GATEWAY_SCHEMA = R"SQL(
CREATE TABLE gateway_payments (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  pos_transaction_id TEXT NOT NULL, payment_method TEXT NOT NULL, amount REAL NOT NULL,
  fee REAL NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'PENDING', qr_string TEXT,
  checkout_url TEXT, account_number TEXT, bank_name TEXT, customer_phone TEXT,
  created_by TEXT NOT NULL, created_at INTEGER NOT NULL, expires_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL, paid_at INTEGER
);
CREATE INDEX gateway_payments_txn ON gateway_payments(pos_transaction_id);
CREATE INDEX gateway_payments_org ON gateway_payments(org_id, created_at);
CREATE TABLE complimentary_marks (
  transaction_id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  category TEXT NOT NULL, reason_note TEXT, approver_id TEXT, approver_name TEXT,
  marked_by TEXT NOT NULL, marked_at INTEGER NOT NULL, subtotal REAL NOT NULL,
  tax_amount REAL NOT NULL, total REAL NOT NULL
);
CREATE INDEX complimentary_marks_org ON complimentary_marks(org_id, marked_at);
ALTER TABLE pin_approval_requests ADD COLUMN transaction_id TEXT;
)SQL";

// The organisation's managed account at the gateway, which must be live before it charges,
// and the refunds of paid charges. Organisations that already existed charged without an
// account; they keep doing so as live accounts under their first owner's address.
inline constexpr std::string_view GATEWAY_ACCOUNTS_SCHEMA = R"SQL(
CREATE TABLE gateway_accounts (
  org_id TEXT PRIMARY KEY REFERENCES organizations(id), status TEXT NOT NULL,
  account_email TEXT NOT NULL, business_name TEXT NOT NULL, created_by TEXT,
  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL
);
INSERT INTO gateway_accounts (org_id, status, account_email, business_name, created_at,
                              updated_at)
SELECT o.id, 'LIVE',
       COALESCE((SELECT u.email FROM users u WHERE u.org_id = o.id AND u.email IS NOT NULL AND
                 lower(trim(u.role_name)) = 'owner' ORDER BY u.created_at LIMIT 1), ''),
       o.name, now.ms, now.ms
FROM organizations o, (SELECT CAST(strftime('%s', 'now') AS INTEGER) * 1000 AS ms) now;
CREATE TABLE gateway_refunds (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, payment_id TEXT NOT NULL REFERENCES
  gateway_payments(id), amount REAL NOT NULL, reason TEXT NOT NULL, reason_note TEXT,
  status TEXT NOT NULL DEFAULT 'SUCCEEDED', created_by TEXT NOT NULL, created_at INTEGER NOT NULL
);
CREATE INDEX gateway_refunds_payment ON gateway_refunds(payment_id);
)SQL";

}  // namespace quilby::server
