#pragma once
// The pool of idle read-only connections of DbState.
#include <cstddef>
#include <filesystem>

#include "base/result.hpp"
#include "database/db_state.hpp"
#include "database/sqlite.hpp"

namespace quilby::database {

/** Opens one read connection on `db_path` (read-only flag alone) with CONNECTION_PRAGMAS. */
Result<sqlite::Connection> open_reader(const std::filesystem::path& db_path);

/** A read connection taken from the pool (or newly opened); it goes back to the pool when the
 *  lease ends, or is closed when the pool already holds MAX_IDLE_READERS. */
class ReaderLease {
  public:
    /** "Reader lock: ", "Open reader: " or "PRAGMA config: " with the reason on failure. */
    static Result<ReaderLease> take(DbState& state);

    ReaderLease(ReaderLease&& other) noexcept = default;
    ReaderLease& operator=(ReaderLease&&) = delete;
    ~ReaderLease();

    sqlite3* get() const { return connection_.get(); }

  private:
    ReaderLease(DbState& state, sqlite::Connection connection)
        : state_(&state), connection_(std::move(connection)) {}
    DbState* state_;
    sqlite::Connection connection_;
};

/** How many idle read connections the pool holds now (for tests and statistics). */
std::size_t idle_reader_count(DbState& state);

}  // namespace quilby::database
