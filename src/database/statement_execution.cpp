// db_execute, db_batch and db_tx: every change goes through the one writer.
#include "database/commands.hpp"
#include "database/json_sql.hpp"

namespace quilby::database {
namespace {

constexpr std::size_t QUOTED_SQL_BYTES = 80;

Result<void> run_control(sqlite3* db, std::string_view sql) { return sqlite::run_script(db, sql); }

// Rolls back a transaction that the writer still holds open, if any.
void settle_writer(sqlite3* writer) {
    // A writer outside autocommit carries a transaction that nobody will commit; undo it so
    // that no later write is left silently uncommitted.
    if (!sqlite3_get_autocommit(writer)) (void)run_control(writer, "ROLLBACK");
}

// Runs the first statement of `sql` with `params` (shared by all three commands): the count of
// changed rows, or the failure text without a context prefix.
Result<std::uint64_t> run_writer_statement(sqlite3* writer, std::string_view sql,
                                           const nlohmann::json& params) {
    // Declared before the statement, so the borrowed texts outlive it.
    const std::vector<SqlValue> values = json_params_to_sql_values(params);
    auto stmt = sqlite::prepare_first(writer, sql);
    if (!stmt) return fail(stmt.error());
    if (auto bound = bind_values(stmt->get(), values); !bound) return fail(bound.error());
    if (*stmt) {
        const int rc = sqlite3_step(stmt->get());
        if (rc == SQLITE_ROW) return fail("Execute returned results - did you mean to call query?");
        if (rc != SQLITE_DONE) return fail(sqlite::error_message(writer));
    }
    // SQLite's count of the most recently completed INSERT, UPDATE or DELETE on this connection;
    // other statements leave it as it was.
    return static_cast<std::uint64_t>(sqlite3_changes64(writer));
}

Result<std::uint64_t> execute_body(DbState& state, std::string_view sql,
                                   const nlohmann::json& params) {
    auto writer = state.writer.lock();
    if (!writer) return fail("Writer lock: " + writer.error());
    sqlite3* db = (*writer)->get();
    settle_writer(db);
    auto changed = run_writer_statement(db, sql, params);
    if (!changed) return fail("Execute: " + changed.error());
    return *changed;
}

Result<void> batch_body(DbState& state, const std::vector<StatementPair>& statements) {
    auto writer = state.writer.lock();
    if (!writer) return fail("Writer lock: " + writer.error());
    sqlite3* db = (*writer)->get();
    settle_writer(db);

    if (auto begun = run_control(db, "BEGIN IMMEDIATE"); !begun) {
        return fail("BEGIN: " + begun.error());
    }
    for (const StatementPair& pair : statements) {
        auto ran = run_writer_statement(db, pair.sql, pair.params);
        if (!ran) {
            (void)run_control(db, "ROLLBACK");  // its own failure is not reported
            settle_writer(db);
            return fail("Batch execute '" +
                        std::string(cut_on_char_boundary(pair.sql, QUOTED_SQL_BYTES)) +
                        "': " + ran.error());
        }
    }
    if (auto committed = run_control(db, "COMMIT"); !committed) {
        // A refused COMMIT can leave the transaction open; it must not reach the next command.
        settle_writer(db);
        return fail("COMMIT: " + committed.error());
    }
    return {};
}

}  // namespace

// An exception (only memory exhaustion can raise one here) poisons the writer lock on its way
// out of the guard and is answered as an error text; none crosses the command boundary.
Result<std::uint64_t> db_execute(DbState& state, std::string_view sql,
                                 const nlohmann::json& params) {
    try {
        return execute_body(state, sql, params);
    } catch (const std::exception& e) {
        return fail(std::string("Execute: ") + e.what());
    }
}

Result<void> db_batch(DbState& state, const std::vector<StatementPair>& statements) {
    try {
        return batch_body(state, statements);
    } catch (const std::exception& e) {
        return fail(std::string("Batch: ") + e.what());
    }
}

}  // namespace quilby::database
