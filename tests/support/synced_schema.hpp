#pragma once
// Compares a store's tables with the synced-table declaration (config/synced_tables.json), so a
// column added or dropped in one place but not the other fails a test instead of losing data.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quilby::test {

/** One row of PRAGMA table_info. */
struct ColumnInfo {
    std::string name;
    std::string type;
    bool not_null = false;
    std::string default_sql;  // empty: no default
};

/** The declaration file of the source tree. */
nlohmann::json synced_declaration();

/** Who writes the time of a column declared `default_now` when a row leaves it out: the
 *  store's DEFAULT (devices), or the writer itself (the server writes every row). */
enum class TimeFill { by_default, by_writer };

/** Every way `actual` differs from the declared table: the declared columns in their order
 *  with their SQL types and defaults, then `extra` (the server's scoping columns), and
 *  nothing else. Empty when they agree. */
std::vector<std::string> schema_differences(const nlohmann::json& declared_table,
                                            const std::vector<ColumnInfo>& actual,
                                            const std::vector<std::string>& extra = {},
                                            TimeFill time = TimeFill::by_default);

}  // namespace quilby::test
