/*
 * Answers each database command with a failed Result whose text begins with a label for that
 * command. The application handle, state, SQL and parameters passed in are neither read nor
 * changed.
 */
#include "database/commands.hpp"

namespace quilby::database {

Result<void> db_init(AppHandle& app) {
    (void)app;
    return fail("db_init: the local store is not built yet");
}

Result<std::uint64_t> db_execute(DbState&, std::string_view, const nlohmann::json&) {
    return fail("Execute: the local store is not built yet");
}

Result<nlohmann::json> db_query(DbState&, std::string_view, const nlohmann::json&) {
    return fail("Query: the local store is not built yet");
}

Result<void> db_batch(DbState&, const std::vector<StatementPair>&) {
    return fail("Batch: the local store is not built yet");
}

}  // namespace quilby::database
