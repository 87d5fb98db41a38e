#pragma once
// A thin RAII wrapper over one SQLite connection: bound parameters only, prepared statements
// cached per connection, results as rows of values.
#include <sqlite3.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace quilby::server {

struct SqlValue {
    std::variant<std::nullptr_t, int64_t, double, std::string> v;

    SqlValue(std::nullptr_t = nullptr) : v(nullptr) {}
    template <std::integral I>
    SqlValue(I i) : v(static_cast<int64_t>(i)) {}
    template <std::floating_point F>
    SqlValue(F f) : v(static_cast<double>(f)) {}
    SqlValue(std::string s) : v(std::move(s)) {}
    SqlValue(std::string_view s) : v(std::string(s)) {}
    SqlValue(const char* s) : v(std::string(s)) {}
    SqlValue(const std::optional<std::string>& s) {
        if (s) v = *s;
    }
};

using SqlArgs = std::vector<SqlValue>;

struct Row {
    std::vector<SqlValue> values;

    bool null(size_t i) const { return std::holds_alternative<std::nullptr_t>(values.at(i).v); }
    // Text of the column; empty for NULL, the number's text for numbers.
    std::string text(size_t i) const;
    std::optional<std::string> opt_text(size_t i) const;
    int64_t integer(size_t i) const;
    double real(size_t i) const;
};

class Db {
  public:
    static Result<Db> open(const std::string& path, bool read_only);

    // A script of one or more statements without parameters (migrations, pragmas).
    Result<void> exec(std::string_view script);
    // Runs one statement; answers the number of changed rows.
    Result<int64_t> run(std::string_view sql, const SqlArgs& args = {});
    Result<std::vector<Row>> all(std::string_view sql, const SqlArgs& args = {});
    Result<std::optional<Row>> one(std::string_view sql, const SqlArgs& args = {});
    // True between BEGIN and its COMMIT or ROLLBACK.
    bool in_transaction() const { return sqlite3_get_autocommit(handle_.get()) == 0; }
    // True once the transaction has read: its snapshot is fixed from then on.
    bool snapshot_taken() const {
        return sqlite3_txn_state(handle_.get(), nullptr) != SQLITE_TXN_NONE;
    }
    // Makes `name()` callable from this connection's SQL (triggers): it calls `on_call` and
    // answers NULL.
    Result<void> define_function(const std::string& name, std::function<void()> on_call);

  private:
    struct CloseDb {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    using StmtPtr = std::unique_ptr<sqlite3_stmt, Finalize>;

    explicit Db(sqlite3* db) : handle_(db) {}
    Result<sqlite3_stmt*> prepare(std::string_view sql, const SqlArgs& args);
    std::string error_text() const;

    // Before the handle, so they outlive the connection that calls them.
    std::vector<std::unique_ptr<std::function<void()>>> functions_;
    std::unique_ptr<sqlite3, CloseDb> handle_;
    // Declared after the handle so the statements are finalised before it closes.
    std::unordered_map<std::string, StmtPtr> cache_;
};

}  // namespace quilby::server
