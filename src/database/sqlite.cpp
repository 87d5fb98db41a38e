/*
 * Hands each raw SQLite handle to its owning pointer before the result code is examined, so the
 * failure returns need no clean-up of their own. A bad code becomes a Result with the connection's
 * message, or with the code's general text when no connection was allocated. SQL too long for an
 * int is refused before SQLite sees it.
 */
#include "database/sqlite.hpp"

#include <climits>

namespace quilby::database::sqlite {
namespace {

// sqlite3_prepare takes the length as an int.
bool fits_engine(std::string_view sql) { return sql.size() <= static_cast<std::size_t>(INT_MAX); }

}  // namespace

std::string error_message(sqlite3* db) {
    const char* text = sqlite3_errmsg(db);
    return text ? std::string(text) : std::string("out of memory");
}

Result<Connection> open(const std::filesystem::path& path, int flags) {
    const std::string& name = path.native();
    // c_str() ends at the first zero byte, so SQLite would open a shorter name than the one given;
    // "ab", a zero byte and "c" is refused with position 2.
    if (const auto nul = name.find('\0'); nul != std::string::npos) {
        return fail("nul byte found in provided data at position: " + std::to_string(nul));
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        return fail(db ? error_message(db.get()) : std::string(sqlite3_errstr(rc)));
    }
    return db;
}

Result<Statement> prepare_first(sqlite3* db, std::string_view sql) {
    if (!fits_engine(sql)) return fail(std::string(sqlite3_errstr(SQLITE_TOOBIG)));
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement stmt(raw);
    if (rc != SQLITE_OK) return fail(error_message(db));
    return stmt;
}

Result<void> run_script(sqlite3* db, std::string_view sql) {
    if (!fits_engine(sql)) return fail(std::string(sqlite3_errstr(SQLITE_TOOBIG)));
    const char* next = sql.data();
    const char* const end = sql.data() + sql.size();
    while (next < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, next, static_cast<int>(end - next), &raw, &tail);
        const Statement stmt(raw);
        if (rc != SQLITE_OK) return fail(error_message(db));
        // The tail points just past the statement compiled, so the next round starts there.
        next = tail ? tail : end;
        if (!stmt) continue;  // only white space or a comment was left
        const int step = sqlite3_step(stmt.get());
        if (step != SQLITE_DONE && step != SQLITE_ROW) return fail(error_message(db));
    }
    return {};
}

}  // namespace quilby::database::sqlite
