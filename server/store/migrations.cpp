/*
 * Keeps the database schema as a numbered list of SQL scripts and brings a SQLite file up to the
 * newest one. Some scripts stand here, the others in the included headers, and one array pairs
 * them with their versions. A run reads the highest version recorded in schema_migrations, then
 * walks the array in order, executing and recording each later script in one transaction.
 * Store::open does this on the writer before it hands out the store, so its callers meet a
 * migrated file. Later scripts alter or reference tables of earlier ones, so the order must hold.
 */
#include "store/migrations.hpp"

#include <array>
#include <string_view>

#include "store/accounting_schema.hpp"
#include "store/cashier_schema.hpp"
#include "store/catalogue_schema.hpp"
#include "store/customers_schema.hpp"
#include "store/food_service_schema.hpp"
#include "store/gateway_schema.hpp"
#include "store/import_schema.hpp"
#include "store/operations_schema.hpp"
#include "store/outlets_schema.hpp"
#include "store/stock_control_schema.hpp"
#include "store/supply_schema.hpp"
#include "store/support_schema.hpp"
#include "store/sync_schema.hpp"

namespace quilby::server {
namespace {

// Times that the server compares (expiries, lock-outs) are integer milliseconds; times that
// are shown are ISO 8601 texts in UTC.
constexpr std::string_view V1 = R"SQL(
CREATE TABLE organizations (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  industry_type TEXT NOT NULL DEFAULT 'general',
  enabled_modules TEXT NOT NULL DEFAULT '[]',
  owner_pin_hash TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE outlets (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id),
  name TEXT NOT NULL,
  code TEXT NOT NULL,
  address TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  timezone TEXT NOT NULL DEFAULT 'Asia/Jakarta',
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (org_id, code)
);
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id),
  name TEXT NOT NULL,
  email TEXT COLLATE NOCASE UNIQUE,
  phone TEXT NOT NULL DEFAULT '',
  password_hash TEXT,
  pin_hash TEXT,
  role_name TEXT NOT NULL,
  permissions TEXT NOT NULL DEFAULT '[]',
  is_active INTEGER NOT NULL DEFAULT 1,
  totp_secret TEXT,
  totp_enabled INTEGER NOT NULL DEFAULT 0,
  totp_last_step INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX users_org ON users(org_id);
CREATE TABLE user_outlets (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  outlet_id TEXT NOT NULL REFERENCES outlets(id) ON DELETE CASCADE,
  PRIMARY KEY (user_id, outlet_id)
);
CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  org_id TEXT NOT NULL,
  client TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE TABLE access_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE INDEX access_tokens_session ON access_tokens(session_id);
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used_at INTEGER,
  grace_until INTEGER
);
CREATE INDEX refresh_tokens_session ON refresh_tokens(session_id);
CREATE TABLE pending_logins (
  token_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  client TEXT NOT NULL DEFAULT '',
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE TABLE recovery_codes (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  used_at INTEGER,
  PRIMARY KEY (user_id, code_hash)
);
CREATE TABLE otp_challenges (
  id TEXT PRIMARY KEY,
  phone TEXT NOT NULL,
  device_hash TEXT NOT NULL DEFAULT '',
  code TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  verified_phone TEXT,
  expires_at INTEGER NOT NULL,
  used_at INTEGER,
  created_at INTEGER NOT NULL
);
CREATE TABLE pin_approval_requests (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id),
  outlet_id TEXT,
  requester_id TEXT NOT NULL REFERENCES users(id),
  surface TEXT NOT NULL,
  action_label TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  reject_reason TEXT,
  decided_by TEXT,
  decided_at INTEGER,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX pin_approval_org ON pin_approval_requests(org_id, status);
CREATE TABLE approval_grants (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  surface TEXT NOT NULL,
  source TEXT NOT NULL,
  request_id TEXT,
  expires_at INTEGER NOT NULL,
  consumed_at INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX approval_grants_user ON approval_grants(user_id, surface);
CREATE TABLE records (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id),
  outlet_id TEXT,
  kind TEXT NOT NULL,
  data TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'active',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX records_scope ON records(kind, org_id, outlet_id);
CREATE TABLE server_settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)SQL";

// Counted tries of typed secrets, by key (an account, an address, an organisation code).
constexpr std::string_view ATTEMPTS = R"SQL(
CREATE TABLE auth_attempts (
  key TEXT PRIMARY KEY,
  tries INTEGER NOT NULL,
  window_start INTEGER NOT NULL,
  locked_until INTEGER NOT NULL
) WITHOUT ROWID;
)SQL";

// The whole loyalty programme as the settings page saves it: on or off, and the tiers.
constexpr std::string_view LOYALTY_PROGRAMME = R"SQL(
ALTER TABLE loyalty_configs ADD COLUMN enabled INTEGER NOT NULL DEFAULT 1;
ALTER TABLE loyalty_configs ADD COLUMN tier_silver_points INTEGER NOT NULL DEFAULT 100;
ALTER TABLE loyalty_configs ADD COLUMN tier_gold_points INTEGER NOT NULL DEFAULT 500;
ALTER TABLE loyalty_configs ADD COLUMN tier_platinum_points INTEGER NOT NULL DEFAULT 2000;
)SQL";

// One step of the schema's history. The view does not own its text, so it must point at something
// that lives as long as the program, as string literals do.
struct Migration {
    int version;
    std::string_view sql;
};
// Versions must ascend without repeats, because each entry is compared with one number read at the
// start. Append a new step with a higher number and raise the array size with it. An edited script
// is not run again where its version is recorded, and a lower number slipped in later is skipped
// by files already past it. The order also carries dependencies: 4 adds a column to a table from
// 1, 19 adds columns to the suppliers table from 16, and 20 references that table.
constexpr std::array<Migration, 20> MIGRATIONS{{{1, V1},
                                                {2, SYNC_SCHEMA},
                                                {3, CASHIER_SCHEMA},
                                                {4, GATEWAY_SCHEMA},
                                                {5, CATALOGUE_SCHEMA},
                                                {6, SYNC_APPLIED_BY_DEVICE},
                                                {7, ATTEMPTS},
                                                {8, OUTLET_DETAILS_SCHEMA},
                                                {9, GATEWAY_ACCOUNTS_SCHEMA},
                                                {10, LOYALTY_PROGRAMME},
                                                {11, FOOD_SERVICE_SCHEMA},
                                                {12, SUPPORT_SCHEMA},
                                                {13, ACCOUNTING_SCHEMA},
                                                {14, STOCK_CONTROL_SCHEMA},
                                                {15, ONLINE_ORDERS_AND_RESERVATIONS_SCHEMA},
                                                {16, SUPPLIERS_SCHEMA},
                                                {17, IMPORT_LOOKUPS_SCHEMA},
                                                {18, LOYALTY_LOTS_SCHEMA},
                                                {19, PURCHASING_SCHEMA},
                                                {20, OPERATIONS_SCHEMA}}};

}  // namespace

// Stops at the first failure and keeps the versions committed before it: with 17 recorded and 19
// failing, 18 stays and the next run resumes at 19. The connection must not be inside a
// transaction when this is called, since SQLite refuses a nested BEGIN.
Result<void> apply_migrations(Db& db) {
    // Made outside the numbered scripts because it is read before the first of them; IF NOT EXISTS
    // lets this run again at each start.
    if (auto r = db.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY "
                         "KEY, applied_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)");
        !r)
        return r;
    // MAX over an empty table still gives one row, holding NULL, which COALESCE turns into 0. A
    // new file therefore has a row to read below and gets every version from 1.
    auto current = db.one("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (!current) return fail(current.error());
    const int64_t have = (*current)->integer(0);
    for (const auto& m : MIGRATIONS) {
        if (m.version <= have) continue;
        if (auto r = db.exec("BEGIN IMMEDIATE"); !r) return r;
        auto applied = db.exec(m.sql);
        if (applied) {
            // SQLite rolls back schema changes like row changes, so script and version land
            // together or not at all. Recorded separately, a crash in between would leave the
            // script applied but unrecorded, and the next run would apply it twice.
            auto recorded =
                db.run("INSERT INTO schema_migrations (version) VALUES (?)", {m.version});
            if (!recorded) applied = fail(recorded.error());
        }
        // Reached by a failed script and a failed insert alike. The first error is already held in
        // `applied`, so the rollback cannot replace it in the message.
        if (!applied) {
            (void)db.exec("ROLLBACK");
            return fail("Migration " + std::to_string(m.version) + ": " + applied.error());
        }
        if (auto r = db.exec("COMMIT"); !r) return r;
    }
    return {};
}

}  // namespace quilby::server
