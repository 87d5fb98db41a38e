#pragma once
// A thin RAII layer over the SQLite C API: every connection and statement handle is closed or
// finalised by its owner on every path, and every failure is SQLite's own message.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quilby::database::sqlite {

struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};

/** An open database connection; closed when the owner goes. */
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
/** A prepared statement; finalised when the owner goes. Null for a text with no statement. */
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

/** SQLite's message for the connection's last failure. */
std::string error_message(sqlite3* db);

/** Opens `path` with exactly `flags`; the error is SQLite's reason (or why the path cannot be
 *  handed to the engine). A handle that SQLite allocates for a failed open is closed here. */
Result<Connection> open(const std::filesystem::path& path, int flags);

/** Prepares the first statement of `sql` and ignores whatever follows it. A text that holds no
 *  statement (blank or only a comment) gives a null Statement. */
Result<Statement> prepare_first(sqlite3* db, std::string_view sql);

/** Runs a multi-statement text from its start: each statement is prepared and stepped once, a
 *  row it yields is ignored, and the run stops at the first failing statement. */
Result<void> run_script(sqlite3* db, std::string_view sql);

}  // namespace quilby::database::sqlite
