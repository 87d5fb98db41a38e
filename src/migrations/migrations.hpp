#pragma once
// The built-in migration list and its runner.
#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quilby::migrations {

struct Migration {
    std::int32_t version;
    std::string_view name;
    std::string_view sql;  // one multi-statement text
};

/** The texts, one per file. */
extern const std::string_view INITIAL_SCHEMA_SQL;
extern const std::string_view FIX_NULLABLE_COLUMNS_SQL;
extern const std::string_view ACCOUNTING_AND_TAX_SQL;
extern const std::string_view FIX_ACCOUNTING_SCHEMA_DRIFT_SQL;

/** MIGRATIONS, in the order they are applied: versions 1 to 4. */
std::span<const Migration> migration_list();

/** The creation of `schema_versions` that the runner runs before anything else. */
extern const std::string_view SCHEMA_VERSIONS_SQL;

/** The text's length in bytes as lower-case hexadecimal, without prefix or leading zeros. */
std::string migration_checksum(std::string_view sql);

/** Brings the writer's file up to the last version of `list` (default: MIGRATIONS). Each
 *  migration and its `schema_versions` row run in one transaction, so a migration cut off
 *  part-way leaves the file as it was. */
Result<void> run_migrations(sqlite3* writer);
Result<void> run_migrations(sqlite3* writer, std::span<const Migration> list);

}  // namespace quilby::migrations
