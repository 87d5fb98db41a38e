/*
 * Brings a database up to date by reading the highest recorded version and applying each later
 * migration in list order. Every migration gets its own transaction, which also holds its
 * schema_versions row, so the schema and the recorded version move together. The first failure
 * stops the run, and its text says which step or migration it came from. Migrations committed
 * before it stay in place, so the next run picks up after them.
 */
#include <array>
#include <limits>

#include "database/sqlite.hpp"
#include "migrations/migrations.hpp"

namespace quilby::migrations {
namespace {

namespace sqlite = database::sqlite;

// Prefix for error texts; version 3 gives "Migration v3 'accounting_and_tax': ".
std::string migration_label(const Migration& m) {
    return "Migration v" + std::to_string(m.version) + " '" + std::string(m.name) + "': ";
}

// Finds the highest recorded version, or 0 for a table without rows. MAX over no rows still yields
// one row holding NULL, which COALESCE turns into 0, so a new file starts at migration 1. The
// table must exist already, or the prepare fails.
Result<std::int32_t> read_version(sqlite3* db) {
    auto stmt = sqlite::prepare_first(db, "SELECT COALESCE(MAX(version), 0) FROM schema_versions");
    if (!stmt) return fail(stmt.error());
    if (sqlite3_step(stmt->get()) != SQLITE_ROW) return fail(sqlite::error_message(db));
    const sqlite3_int64 v = sqlite3_column_int64(stmt->get(), 0);
    // SQLite integers have 64 bits. A stored version outside the 32-bit range is reported rather
    // than narrowed to a different number, which could skip migrations or repeat them.
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        return fail("Integer " + std::to_string(v) + " out of range");
    }
    return static_cast<std::int32_t>(v);
}

// Writes the row that marks a migration as done; applied_at is filled by the column default. It
// runs inside the transaction opened by apply. A version that is already recorded breaks the
// primary key, so the step does not return SQLITE_DONE and the migration is undone.
Result<void> record(sqlite3* db, const Migration& m) {
    auto stmt = sqlite::prepare_first(
        db, "INSERT INTO schema_versions (version, name, checksum) VALUES (?1, ?2, ?3)");
    if (!stmt) return fail(stmt.error());
    // Kept in a named local because SQLITE_STATIC below makes SQLite use the caller's bytes
    // without copying them; they have to stay alive until the step has run.
    const std::string checksum = migration_checksum(m.sql);
    sqlite3_bind_int(stmt->get(), 1, m.version);
    // The length is passed explicitly, since a string_view need not end in a zero byte.
    sqlite3_bind_text64(stmt->get(), 2, m.name.data(), m.name.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text64(stmt->get(), 3, checksum.data(), checksum.size(), SQLITE_STATIC,
                        SQLITE_UTF8);
    if (sqlite3_step(stmt->get()) != SQLITE_DONE) return fail(sqlite::error_message(db));
    return {};
}

// One migration and its record as one transaction.
Result<void> apply(sqlite3* db, const Migration& m) {
    // IMMEDIATE takes the write lock at once, so a competing writer shows up here, before any
    // statement of the migration has run. It fails if the connection is already in a transaction.
    // Nothing has been opened at that point, so there is nothing to undo.
    if (auto begun = sqlite::run_script(db, "BEGIN IMMEDIATE"); !begun) {
        return fail(migration_label(m) + begun.error());
    }
    auto undo = [db] {
        // SQLite ends the transaction by itself on some errors, such as a full disk. Autocommit is
        // then on again and a ROLLBACK would only fail, so it is sent just while a transaction is
        // still open.
        if (!sqlite3_get_autocommit(db)) (void)sqlite::run_script(db, "ROLLBACK");
    };
    if (auto ran = sqlite::run_script(db, m.sql); !ran) {
        undo();
        return fail(migration_label(m) + ran.error());
    }
    if (auto recorded = record(db, m); !recorded) {
        undo();
        return fail("Record migration v" + std::to_string(m.version) + ": " + recorded.error());
    }
    // A failed COMMIT, for instance on a busy database, can leave the transaction open. Without
    // the undo the connection would stay inside it and the next BEGIN would fail.
    if (auto committed = sqlite::run_script(db, "COMMIT"); !committed) {
        undo();
        return fail(migration_label(m) + committed.error());
    }
    return {};
}

}  // namespace

// Same columns as in migration 1. It is needed separately because the version is read before any
// migration has run, and on a new file that query would otherwise find no table.
const std::string_view SCHEMA_VERSIONS_SQL =
    "CREATE TABLE IF NOT EXISTS schema_versions (\n"
    "    version INTEGER PRIMARY KEY,\n"
    "    name TEXT NOT NULL,\n"
    "    applied_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
    "    checksum TEXT\n"
    ");\n";

std::span<const Migration> migration_list() {
    // Static, so that the returned span still points at live entries after the function returns.
    // Entries must stay in ascending order, because the runner takes them as listed and does not
    // sort. A new migration goes at the end with the next number, and the array size grows with
    // it.
    static const std::array<Migration, 4> list{{
        {1, "initial_schema", INITIAL_SCHEMA_SQL},
        {2, "fix_nullable_columns", FIX_NULLABLE_COLUMNS_SQL},
        {3, "accounting_and_tax", ACCOUNTING_AND_TAX_SQL},
        {4, "fix_accounting_schema_drift", FIX_ACCOUNTING_SCHEMA_DRIFT_SQL},
    }};
    return list;
}

// Depends on the size alone, so two different texts of equal length get the same value. The runner
// stores it but does not compare it with earlier rows.
std::string migration_checksum(std::string_view sql) {
    static constexpr char digits[] = "0123456789abcdef";
    std::size_t n = sql.size();
    // The loop below writes no digit for zero, so an empty text needs its own answer.
    if (n == 0) return "0";
    std::string hex;
    while (n) {
        // The lowest four bits come first, so each digit goes in front of the earlier ones. A
        // length of 300 gives c, then 2, then 1, and ends as "12c".
        hex.insert(hex.begin(), digits[n & 0xF]);
        n >>= 4;
    }
    return hex;
}

Result<void> run_migrations(sqlite3* writer) { return run_migrations(writer, migration_list()); }

Result<void> run_migrations(sqlite3* writer, std::span<const Migration> list) {
    // Runs before the per-migration transactions, so the table remains even if the first migration
    // fails. On a file that already has it, this changes nothing.
    if (auto created = sqlite::run_script(writer, SCHEMA_VERSIONS_SQL); !created) {
        return fail("Create schema_versions: " + created.error());
    }
    auto current = read_version(writer);
    if (!current) return fail("Read version: " + current.error());
    for (const Migration& m : list) {
        // With version 2 recorded, entries 1 and 2 are skipped and 3 and 4 are applied. Only the
        // highest recorded version counts, so an entry numbered below it is passed over even if it
        // has no row of its own.
        if (m.version <= *current) continue;  // always compared with the version read above
        // Stops at the first failure, because later migrations may build on the one that failed.
        // The error already carries its migration's label, so it is passed on unchanged.
        if (auto applied = apply(writer, m); !applied) return applied;
    }
    return {};
}

}  // namespace quilby::migrations
