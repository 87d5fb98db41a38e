#pragma once
// The store's single state object, registered with the application by db_init.
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "database/locked.hpp"
#include "database/sqlite.hpp"

namespace quilby::database {

/** The connection settings, run on the writer at opening and on every new read connection. */
inline constexpr std::string_view CONNECTION_PRAGMAS =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA synchronous = NORMAL;\n"
    "PRAGMA foreign_keys = ON;\n"
    "PRAGMA busy_timeout = 5000;\n"
    "PRAGMA cache_size = -8000;\n"
    "PRAGMA temp_store = MEMORY;\n";

/** The pool never keeps more idle read connections than this. */
inline constexpr std::size_t MAX_IDLE_READERS = 4;

struct DbState {
    DbState(std::filesystem::path path, sqlite::Connection writer_connection)
        : db_path(std::move(path)), writer(std::move(writer_connection)) {
        readers.lock().value()->reserve(MAX_IDLE_READERS);
    }

    /** The data folder joined with "quilby.db". */
    const std::filesystem::path db_path;
    /** The one read-write connection; every change goes through it, one command at a time. */
    Locked<sqlite::Connection> writer;
    /** Idle read-only connections, used as a stack (the last returned is handed out first). */
    Locked<std::vector<sqlite::Connection>> readers;
};

}  // namespace quilby::database
