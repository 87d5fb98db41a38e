#pragma once
// Shared pieces of the store tests: temporary data folders, an opened store, and small
// readers that look at the file through SQLite directly or through Debian's sqlite3 tool.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/app_handle.hpp"
#include "database/commands.hpp"
#include "support/support.hpp"

namespace quilby::test {

/** An application whose data folder is <temp>/id.quilby.pos, with db_init run on it. */
struct OpenStore {
    OpenStore();
    database::DbState& state() const;
    std::filesystem::path db_path() const { return data_dir / "quilby.db"; }

    TempDir temp;
    std::filesystem::path data_dir;
    std::unique_ptr<AppHandle> app;
};

/** The text of the first column of the first row (or "" when there is none), read on a
 *  connection of its own. */
std::string scalar_text(const std::filesystem::path& db, std::string_view sql);
long long scalar_int(const std::filesystem::path& db, std::string_view sql);

/** Runs Debian's sqlite3 command-line tool on `db` with `sql`; its standard output. */
std::string sqlite3_cli(const std::filesystem::path& db, std::string_view sql);

/** db_query that must succeed. */
nlohmann::json query_ok(database::DbState& state, std::string_view sql,
                        const nlohmann::json& params = nlohmann::json::array());
/** db_execute that must succeed. */
std::uint64_t execute_ok(database::DbState& state, std::string_view sql,
                         const nlohmann::json& params = nlohmann::json::array());

}  // namespace quilby::test
