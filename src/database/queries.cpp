// db_query: reads on a pooled read-only connection.
#include "database/commands.hpp"
#include "database/json_sql.hpp"
#include "database/reader_pool.hpp"

namespace quilby::database {

namespace {

Result<nlohmann::json> query_body(DbState& state, std::string_view sql,
                                  const nlohmann::json& params) {
    auto reader = ReaderLease::take(state);
    if (!reader) return fail(reader.error());

    // The values outlive the statement; the statement is finalised before the lease returns
    // the connection to the pool, whether the query succeeds or not.
    const std::vector<SqlValue> values = json_params_to_sql_values(params);
    auto stmt = sqlite::prepare_first(reader->get(), sql);
    if (!stmt) return fail("Prepare: " + stmt.error());
    const RowLayout layout(collect_column_names(stmt->get()));
    if (auto bound = bind_values(stmt->get(), values); !bound) {
        return fail("Query: " + bound.error());
    }

    nlohmann::json rows(nlohmann::json::value_t::array);
    if (!*stmt) return rows;  // a text without a statement yields no rows
    auto& list = rows.get_ref<nlohmann::json::array_t&>();
    for (;;) {
        const int rc = sqlite3_step(stmt->get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return fail("Row: " + sqlite::error_message(reader->get()));
        list.push_back(layout.row_to_json(stmt->get()));
    }
    return rows;
}

}  // namespace

Result<nlohmann::json> db_query(DbState& state, std::string_view sql,
                                const nlohmann::json& params) {
    try {
        return query_body(state, sql, params);
    } catch (const std::exception& e) {
        return fail(std::string("Row: ") + e.what());
    }
}

}  // namespace quilby::database
