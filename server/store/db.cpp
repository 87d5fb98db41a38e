/*
 * Runs SQL on one SQLite connection and copies the results into values that outlive the statement.
 * The query methods go through prepare, which finds or compiles the statement and binds the
 * arguments; run and all then step it to the end and reset it, and one takes the first row from
 * all. Scripts bypass this path through exec. Failures come back as Result errors with SQLite's
 * own message, which is why it is read before another call can replace it.
 */
#include "store/db.hpp"

#include <fmt/format.h>

#include "core/time_text.hpp"

namespace quilby::server {

std::string Row::text(size_t i) const {
    const auto& v = values.at(i).v;
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&v)) return fmt::format("{}", *d);
    return {};
}

std::optional<std::string> Row::opt_text(size_t i) const {
    if (null(i)) return std::nullopt;
    return text(i);
}

// Converts leniently: 2.9 gives 2, the text "12abc" gives 12, and NULL or text without leading
// digits gives 0. Callers that must tell NULL from zero ask null(i) first; an index past the row
// throws from at().
int64_t Row::integer(size_t i) const {
    const auto& v = values.at(i).v;
    if (const auto* n = std::get_if<int64_t>(&v)) return *n;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&v)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

double Row::real(size_t i) const {
    const auto& v = values.at(i).v;
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* n = std::get_if<int64_t>(&v)) return static_cast<double>(*n);
    if (const auto* s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
    return 0;
}

namespace {

// business_date(time, zone): the calendar day of an ISO time in the zone, NULL when the time does
// not read. Queries take a record's day by the same rule as the server's code.
void business_date_sql(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A NULL or non-text time gives NULL instead of an error, so one unreadable record does not
    // stop the whole query.
    if (argc != 2 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_null(ctx);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto ms = parse_iso(text ? text : "");
    if (!ms) return sqlite3_result_null(ctx);
    const auto* zone = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const std::string day = business_date(*ms, zone ? zone : DEFAULT_TIMEZONE);
    // SQLITE_TRANSIENT makes SQLite copy the text, as `day` is gone when this function returns.
    sqlite3_result_text(ctx, day.c_str(), static_cast<int>(day.size()), SQLITE_TRANSIENT);
}

}  // namespace

// Opens the connection and sets what SQLite keeps per connection, so each new one needs it again:
// the timeout, foreign keys and the business_date function.
Result<Db> Db::open(const std::string& path, bool read_only) {
    sqlite3* raw = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use the
    // same Db at once.
    const int flags =
        (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Db db(raw);  // owns the handle even when opening failed
    if (rc != SQLITE_OK) return fail(fmt::format("Open {}: {}", path, db.error_text()));
    // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_extended_result_codes(raw, 1);
    // SQLite normally leaves foreign keys unenforced, so without this the REFERENCES clauses in
    // the schemas would have no effect.
    if (auto r = db.exec("PRAGMA foreign_keys = ON;"); !r) return fail(r.error());
    // DETERMINISTIC promises the same day for the same arguments, and INNOCUOUS lets triggers and
    // views call it too.
    if (sqlite3_create_function_v2(raw, "business_date", 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   business_date_sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(fmt::format("Open {}: {}", path, db.error_text()));
    return db;
}

std::string Db::error_text() const {
    return handle_ ? sqlite3_errmsg(handle_.get()) : "no connection";
}

// Stops at the first failing statement. Those before it stay in effect unless the caller wrapped
// the script in a transaction.
Result<void> Db::exec(std::string_view script) {
    char* message = nullptr;
    // sqlite3_exec needs a terminating zero, which a string_view does not guarantee.
    const std::string sql(script);
    if (sqlite3_exec(handle_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : error_text();
        sqlite3_free(message);
        return fail("Execute: " + text);
    }
    return {};
}

Result<void> Db::define_function(const std::string& name, std::function<void()> on_call) {
    // SQLite keeps the raw pointer, so the callback lives on the heap: its address stays put when
    // the vector grows or the Db is moved.
    auto& kept =
        functions_.emplace_back(std::make_unique<std::function<void()>>(std::move(on_call)));
    const int rc = sqlite3_create_function_v2(
        handle_.get(), name.c_str(), 0, SQLITE_UTF8, kept.get(),
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            (*static_cast<std::function<void()>*>(sqlite3_user_data(ctx)))();
            sqlite3_result_null(ctx);
        },
        nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("Function " + name + ": " + error_text());
    return {};
}

// Returns a statement that the cache still owns, bound and ready to step. The caller must not
// finalise it, and must finish with it before preparing the same SQL again, since that resets it.
Result<sqlite3_stmt*> Db::prepare(std::string_view sql, const SqlArgs& args) {
    auto it = cache_.find(std::string(sql));
    if (it == cache_.end()) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(handle_.get(), sql.data(), static_cast<int>(sql.size()), &raw,
                               nullptr) != SQLITE_OK)
            return fail("Prepare: " + error_text());
        // The key is the exact SQL text, so queries that pass their values as arguments share one
        // compiled statement.
        it = cache_.emplace(std::string(sql), StmtPtr(raw)).first;
    }
    sqlite3_stmt* stmt = it->second.get();
    // Clears what the last use left behind; SQLite refuses to bind to a statement that is still
    // mid-run, and old bindings survive a reset.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // SQLite would read an unbound parameter as NULL without complaint, so a wrong count is
    // refused here.
    if (static_cast<int>(args.size()) != sqlite3_bind_parameter_count(stmt))
        return fail(fmt::format("Bind: {} values for {} parameters", args.size(),
                                sqlite3_bind_parameter_count(stmt)));
    for (size_t i = 0; i < args.size(); ++i) {
        const int pos = static_cast<int>(i + 1);
        const auto& v = args[i].v;
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<int64_t>(&v))
            rc = sqlite3_bind_int64(stmt, pos, *n);
        else if (const auto* d = std::get_if<double>(&v))
            rc = sqlite3_bind_double(stmt, pos, *d);
        else if (const auto* s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text(stmt, pos, s->data(), static_cast<int>(s->size()),
                                   SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(stmt, pos);
        if (rc != SQLITE_OK) return fail("Bind: " + error_text());
    }
    return stmt;
}

Result<int64_t> Db::run(std::string_view sql, const SqlArgs& args) {
    auto stmt = prepare(sql, args);
    if (!stmt) return fail(stmt.error());
    int rc;
    // Rows are stepped past and dropped, so a statement that answers some still runs to its end.
    while ((rc = sqlite3_step(*stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(*stmt);
    if (rc != SQLITE_DONE) return fail("Execute: " + error_text());
    // Counts the rows an INSERT, UPDATE or DELETE changed directly, without those changed by
    // triggers.
    return static_cast<int64_t>(sqlite3_changes(handle_.get()));
}

Result<std::vector<Row>> Db::all(std::string_view sql, const SqlArgs& args) {
    auto prepared = prepare(sql, args);
    if (!prepared) return fail(prepared.error());
    sqlite3_stmt* stmt = *prepared;
    std::vector<Row> rows;
    const int columns = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        row.values.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    row.values.emplace_back(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    row.values.emplace_back(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_NULL:
                    row.values.emplace_back(nullptr);
                    break;
                default: {
                    // Blobs land here as well as text. The byte count sets the length, so zero
                    // bytes inside the value are kept.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.values.emplace_back(std::string_view(
                        text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
        }
        rows.push_back(std::move(row));
    }
    // Ends the statement's read, so the cached statement does not hold a snapshot open until its
    // next use.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) return fail("Query: " + error_text());
    return rows;
}

// Fetches every matching row and keeps the first, so a query that can match many should carry its
// own LIMIT. No match is an empty optional, not an error.
Result<std::optional<Row>> Db::one(std::string_view sql, const SqlArgs& args) {
    auto rows = all(sql, args);
    if (!rows) return fail(rows.error());
    if (rows->empty()) return std::optional<Row>{};
    return std::optional<Row>(std::move(rows->front()));
}

}  // namespace quilby::server
