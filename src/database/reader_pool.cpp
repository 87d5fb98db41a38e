#include "database/reader_pool.hpp"

namespace quilby::database {

Result<sqlite::Connection> open_reader(const std::filesystem::path& db_path) {
    auto reader = sqlite::open(db_path, SQLITE_OPEN_READONLY);
    if (!reader) return fail("Open reader: " + reader.error());
    // On failure the connection is closed when `reader` goes.
    if (auto set = sqlite::run_script(reader->get(), CONNECTION_PRAGMAS); !set) {
        return fail("PRAGMA config: " + set.error());
    }
    return std::move(*reader);
}

Result<ReaderLease> ReaderLease::take(DbState& state) {
    sqlite::Connection connection;
    {
        auto pool = state.readers.lock();
        if (!pool) return fail("Reader lock: " + pool.error());
        if (!(*pool)->empty()) {
            connection = std::move((*pool)->back());
            (*pool)->pop_back();
        }
    }  // the lock is held only to take a connection, never while opening one
    if (!connection) {
        auto opened = open_reader(state.db_path);
        if (!opened) return fail(opened.error());
        connection = std::move(*opened);
    }
    return ReaderLease(state, std::move(connection));
}

ReaderLease::~ReaderLease() {
    if (!connection_) return;  // moved from
    auto pool = state_->readers.lock();
    if (pool && (*pool)->size() < MAX_IDLE_READERS) {
        (*pool)->push_back(std::move(connection_));
    }
    // Otherwise (a full pool or an unusable lock) the connection closes here.
}

std::size_t idle_reader_count(DbState& state) {
    auto pool = state.readers.lock();
    return pool ? (*pool)->size() : 0;
}

}  // namespace quilby::database
