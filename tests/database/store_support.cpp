/*
 * Gives the store tests an opened database and three ways to look at it. OpenStore runs db_init on
 * a fresh folder and hands out the resulting state, and query_ok and execute_ok send SQL through
 * that state as the program does. scalar_text and scalar_int bypass it with a connection of their
 * own, and sqlite3_cli bypasses the process as well by running the command-line tool. The last two
 * ways see only committed data. Broken set-up or SQL throws in the direct readers, while the two
 * _ok helpers record a test failure and return an empty value.
 */
#include "store_support.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace quilby::test {

// data_dir is built from temp and app from data_dir, so the order of the members in the struct
// matters. Destruction runs the other way, and app goes before the temporary folder does.
OpenStore::OpenStore()
    : data_dir(temp.path() / "id.quilby.pos"), app(std::make_unique<AppHandle>(data_dir)) {
    auto opened = database::db_init(*app);
    if (!opened) throw std::runtime_error("db_init: " + opened.error());
}

// The dereference relies on the constructor, which throws if db_init did not succeed.
database::DbState& OpenStore::state() const { return *app->try_state<database::DbState>(); }

namespace {

// Sets found apart from the text, because an SQL NULL and a missing row both leave the text empty.
std::string first_value(const std::filesystem::path& db, std::string_view sql, bool* found) {
    sqlite3* raw = nullptr;
    // Read-write, so that opening repairs a file left by a crash as the store itself would.
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and that handle must be
        // closed too.
        sqlite3_close_v2(raw);
        throw std::runtime_error("open " + db.string());
    }
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    *found = false;
    // The length is passed because a string_view need not end in a zero byte.
    if (sqlite3_prepare_v2(raw, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close.
        std::string why = sqlite3_errmsg(raw);
        sqlite3_close_v2(raw);
        throw std::runtime_error("prepare: " + why);
    }
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        *found = true;
        if (const unsigned char* t = sqlite3_column_text(stmt, 0))
            out = reinterpret_cast<const char*>(t);
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(raw);
    return out;
}

}  // namespace

std::string scalar_text(const std::filesystem::path& db, std::string_view sql) {
    bool found = false;
    return first_value(db, sql, &found);
}

// Stricter than scalar_text: a missing row throws, and so does a NULL, since stoll finds no digits
// in an empty string.
long long scalar_int(const std::filesystem::path& db, std::string_view sql) {
    bool found = false;
    const std::string text = first_value(db, sql, &found);
    if (!found) throw std::runtime_error("no row for " + std::string(sql));
    return std::stoll(text);
}

std::string sqlite3_cli(const std::filesystem::path& db, std::string_view sql) {
    // The SQL goes in on standard input, so no quoting of it is needed.
    const std::string command = "sqlite3 -batch '" + db.string() + "' 2>&1";
    // The script lies beside the database for the length of the call. Both paths stand in single
    // quotes in the shell command, so neither may contain one.
    std::string script_path = (std::filesystem::path(db).parent_path() / "cli-input.sql").string();
    {
        std::FILE* f = std::fopen(script_path.c_str(), "w");
        if (!f) throw std::runtime_error("cannot write " + script_path);
        std::fwrite(sql.data(), 1, sql.size(), f);
        // Closing flushes the text, which has to be in the file before the shell opens it.
        std::fclose(f);
    }
    std::FILE* pipe = popen((command + " < '" + script_path + "'").c_str(), "r");
    if (!pipe) throw std::runtime_error("popen sqlite3");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    const int status = pclose(pipe);
    // Removed before the status check, so a failing tool leaves no script in the data folder
    // either.
    std::filesystem::remove(script_path);
    if (status != 0) throw std::runtime_error("sqlite3 failed: " + out);
    return out;
}

nlohmann::json query_ok(database::DbState& state, std::string_view sql,
                        const nlohmann::json& params) {
    auto rows = database::db_query(state, sql, params);
    EXPECT_TRUE(rows.has_value()) << sql << " -> " << (rows ? "" : rows.error());
    // EXPECT does not stop the test, so the caller goes on with a null value after a failure.
    return rows ? *rows : nlohmann::json();
}

std::uint64_t execute_ok(database::DbState& state, std::string_view sql,
                         const nlohmann::json& params) {
    auto n = database::db_execute(state, sql, params);
    EXPECT_TRUE(n.has_value()) << sql << " -> " << (n ? "" : n.error());
    return n ? *n : 0;
}

}  // namespace quilby::test
