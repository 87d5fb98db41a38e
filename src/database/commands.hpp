#pragma once
// The five database commands as the dispatcher calls them.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_handle.hpp"
#include "base/result.hpp"
#include "database/db_state.hpp"

namespace quilby::database {

/** One SQL text with its positional bind values (a JSON array). */
struct StatementPair {
    std::string sql;
    nlohmann::json params;
};

/** Opens or creates the store and registers DbState with `app`; idempotent. */
Result<void> db_init(AppHandle& app);
Result<std::uint64_t> db_execute(DbState& state, std::string_view sql,
                                 const nlohmann::json& params);
Result<nlohmann::json> db_query(DbState& state, std::string_view sql, const nlohmann::json& params);
/** Runs the statements in one transaction; db_tx is the same body. */
Result<void> db_batch(DbState& state, const std::vector<StatementPair>& statements);

}  // namespace quilby::database
