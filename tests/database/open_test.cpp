// db_init: the fresh file as Debian's sqlite3 sees it, idempotence, the failure
// texts, and the connection settings on the writer and on read connections.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "database/commands.hpp"
#include "migrations/migrations.hpp"
#include "store_support.hpp"

namespace quilby::test {
namespace {

using database::DbState;
using nlohmann::json;

// The checksums of our own migration texts (their byte lengths in hexadecimal). The Part's
// texts measured "3b8b", "479", "137e" and "126d"; ours are written differently.
constexpr const char* CHECKSUMS[] = {"2c6d", "511", "ffb", "10f5"};

// The tool runs as a separate process while app still holds the database open, so the checks read
// what db_init has committed to the file and not what its own connections remember.
TEST(DbInit, FreshFolderGetsTheWholeSchemaAsSqlite3SeesIt) {
    TempDir temp;
    // Parents of the data folder are missing too.
    const auto data_dir = temp.path() / "share" / "nested" / "id.quilby.pos";
    AppHandle app(data_dir);
    ASSERT_TRUE(database::db_init(app).has_value());
    const auto db = data_dir / "quilby.db";
    ASSERT_TRUE(std::filesystem::exists(db));

    // The expected text copies the tool's default list output: columns joined by "|", one line for
    // each row. The loop index also picks from CHECKSUMS, so that array needs one entry per
    // migration, in the same order as migration_list.
    std::string expected_versions;
    const auto list = migrations::migration_list();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // If the checksum is the byte length in hexadecimal, as noted at CHECKSUMS, then "ffb"
        // stands for a text of 4091 bytes. An edit that changes a migration's length needs a new
        // entry there.
        EXPECT_EQ(migrations::migration_checksum(list[i].sql), CHECKSUMS[i]);
        expected_versions += std::to_string(list[i].version) + "|" + std::string(list[i].name) +
                             "|" + CHECKSUMS[i] + "\n";
    }
    EXPECT_EQ(
        sqlite3_cli(db, "SELECT version, name, checksum FROM schema_versions ORDER BY version;"),
        expected_versions);
    // GLOB must match from the first character, so the digits, the dashes and the single space are
    // all required and only the part after the first colon is free. A "T" between date and time
    // would lower the count below 4.
    EXPECT_EQ(sqlite3_cli(db,
                          "SELECT count(*) FROM schema_versions WHERE applied_at "
                          "GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:*';"),
              "4\n");
    // A comparison in SQLite yields 1 or 0, so the sum reaches the row count only if each row
    // passes all four tests. One row with a different start value would print "19|18".
    EXPECT_EQ(sqlite3_cli(db,
                          "SELECT count(*), sum(needs_full_sync = 1 AND last_pull_hlc = 0 AND "
                          "last_push_hlc = 0 AND last_seed_page = 0) FROM sync_metadata;"),
              "19|19\n");
    // WAL mode is stored in the database file itself, which is why a foreign process reports it
    // without having set it.
    EXPECT_EQ(sqlite3_cli(db, "PRAGMA journal_mode;"), "wal\n");
    // The name filter leaves out SQLite's own tables, such as sqlite_sequence, so 25 counts only
    // those the migrations create. A migration that adds or drops a table has to change this
    // number.
    EXPECT_EQ(sqlite3_cli(db,
                          "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                          "name NOT LIKE 'sqlite_%';"),
              "25\n");
    EXPECT_EQ(sqlite3_cli(db, "SELECT count(*) FROM device_info;"), "0\n");
    EXPECT_EQ(sqlite3_cli(db, "PRAGMA integrity_check;"), "ok\n");
    EXPECT_EQ(sqlite3_cli(db, "PRAGMA foreign_key_check;"), "");
}

// Two kinds of repetition are tested: a second db_init on the same handle, which must keep the
// registered object, and one on a new handle over the same folder, which must open the file again
// without redoing its migrations.
TEST(DbInit, SecondCallKeepsTheStateAndARestartRunsNoMigration) {
    OpenStore store;
    // The address is kept because a replaced DbState could hold equal contents. References handed
    // out by state() stay usable only while the object itself stays in place.
    DbState* first = &store.state();
    // All the timestamps are joined into one string, so a single comparison later covers each
    // migration.
    const std::string applied =
        scalar_text(store.db_path(), "SELECT group_concat(applied_at) FROM schema_versions");

    ASSERT_TRUE(database::db_init(*store.app).has_value());
    EXPECT_EQ(store.app->try_state<DbState>(), first);

    // Rows that migrations 1 and 4 would reset or delete if they ran again.
    execute_ok(store.state(),
               "INSERT INTO device_info (key, value) VALUES ('seeding_complete', '1')");
    // There is no WHERE, so all 19 rows move away from their fresh values of 0 and 1. The last
    // check of this test counts on that when it expects 19 again.
    execute_ok(store.state(), "UPDATE sync_metadata SET last_pull_hlc = 77, needs_full_sync = 0");

    // The new handle has no DbState of its own, so db_init has to open the existing file and go by
    // the versions recorded in it. The first store stays open meanwhile.
    AppHandle restarted(store.data_dir);
    ASSERT_TRUE(database::db_init(restarted).has_value());
    EXPECT_NE(restarted.try_state<DbState>(), nullptr);
    EXPECT_EQ(scalar_int(store.db_path(), "SELECT count(*) FROM schema_versions"), 4);
    EXPECT_EQ(scalar_text(store.db_path(), "SELECT group_concat(applied_at) FROM schema_versions"),
              applied);
    EXPECT_EQ(scalar_int(store.db_path(),
                         "SELECT count(*) FROM device_info WHERE key = 'seeding_complete'"),
              1);
    // A row that had been reset to its fresh values would add 0 here, so 19 means that none was
    // touched.
    EXPECT_EQ(
        scalar_int(store.db_path(),
                   "SELECT sum(last_pull_hlc = 77 AND needs_full_sync = 0) FROM sync_metadata"),
        19);
}

// The stream is a temporary that is destroyed at the end of the statement, so the bytes are
// flushed and the file is closed before the function returns. The parent folder must exist
// already, and existing contents are replaced.
void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Works on a new file as well as an existing one, so it serves both to spoil and to repair. The
// connection is closed before returning, so db_init meets no other user of the file. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void make_database(const std::filesystem::path& path, const char* sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(raw);
}

// The prefixes of the expected texts show which step of db_init failed, from creating the folder
// to running migration 1. Each case then calls db_init again on the same handle, so a failure must
// leave no state behind that would block or shortcut the retry.
TEST(DbInit, FailuresLeaveNothingRegisteredAndTheNextCallTriesAgain) {
    struct Case {
        const char* name;
        // Breaks <temp>/id.quilby.pos before db_init; the repair undoes it afterwards.
        std::function<void(const std::filesystem::path& data_dir)> spoil;
        std::function<void(const std::filesystem::path& data_dir)> repair;
        std::string expected;
    };
    namespace fs = std::filesystem;
    const std::vector<Case> cases = {
        {"data folder path runs through a file",
         [](const fs::path& d) { write_file(d, "not a folder"); },
         [](const fs::path& d) { fs::remove(d); }, "Create dir: Not a directory"},
        {"quilby.db is a folder",
         [](const fs::path& d) { fs::create_directories(d / "quilby.db"); },
         [](const fs::path& d) { fs::remove_all(d / "quilby.db"); },
         "Open writer: unable to open database file"},
        {"quilby.db is not a database",
         [](const fs::path& d) {
             fs::create_directories(d);
             write_file(d / "quilby.db", std::string(4096, 'x'));
         },
         [](const fs::path& d) { fs::remove(d / "quilby.db"); },
         "PRAGMA config: file is not a database"},
        {"schema_versions is a view without a version column",
         [](const fs::path& d) {
             fs::create_directories(d);
             // The view occupies the name schema_versions but has only the column x, so a query
             // for version finds the name and then fails on the column.
             make_database(d / "quilby.db", "CREATE VIEW schema_versions AS SELECT 1 AS x;");
         },
         [](const fs::path& d) { make_database(d / "quilby.db", "DROP VIEW schema_versions;"); },
         "Read version: no such column: version"},
        {"an older sync_changelog lacks a column that migration 1 indexes",
         [](const fs::path& d) {
             fs::create_directories(d);
             // The repair drops only this table, so the retry also has to cope with whatever the
             // failed migration 1 left in the file.
             make_database(d / "quilby.db",
                           "CREATE TABLE sync_changelog (id INTEGER PRIMARY KEY);");
         },
         [](const fs::path& d) { make_database(d / "quilby.db", "DROP TABLE sync_changelog;"); },
         "Migration v1 'initial_schema': no such column: is_synced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const auto data_dir = temp.path() / "id.quilby.pos";
        c.spoil(data_dir);
        AppHandle app(data_dir);
        auto first = database::db_init(app);
        ASSERT_FALSE(first.has_value());
        EXPECT_EQ(first.error(), c.expected);
        EXPECT_EQ(app.try_state<DbState>(), nullptr);
        c.repair(data_dir);
        // The streamed part is evaluated only if the assertion fails, so the success path runs
        // db_init once here and never asks a successful result for its error.
        ASSERT_TRUE(database::db_init(app).has_value()) << database::db_init(app).error();
        EXPECT_NE(app.try_state<DbState>(), nullptr);
        // Version 4 proves that the retry ran the migrations to the end and did not merely open
        // the file.
        EXPECT_EQ(scalar_int(data_dir / "quilby.db", "SELECT max(version) FROM schema_versions"),
                  4);
    }
}

TEST(DbInit, ReadOnlyDataFolderYieldsOpenWriter) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir temp;
    const auto data_dir = temp.path() / "id.quilby.pos";
    std::filesystem::create_directories(data_dir);
    // Read and execute rights let the existing folder be found and entered but no file be created
    // in it. The failure thus comes from opening the writer and not from creating the folder.
    std::filesystem::permissions(
        data_dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    AppHandle app(data_dir);
    auto first = database::db_init(app);
    ASSERT_FALSE(first.has_value());
    EXPECT_EQ(first.error(), "Open writer: unable to open database file");
    // Write permission must return before the retry, which has to create quilby.db in this folder.
    std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all);
    EXPECT_TRUE(database::db_init(app).has_value());
}

// Apart from journal_mode these settings belong to a connection and not to the file, so each new
// connection has to set them itself, and both kinds are checked. SQLite answers with numbers:
// synchronous 1 is NORMAL, temp_store 2 is MEMORY, and a negative cache_size counts KiB.
TEST(DbInit, ConnectionSettingsHoldOnTheWriterAndOnReadConnections) {
    OpenStore store;
    const std::vector<std::pair<std::string, json>> settings = {
        {"journal_mode", "wal"}, {"synchronous", 1},    {"foreign_keys", 1},
        {"busy_timeout", 5000},  {"cache_size", -8000}, {"temp_store", 2},
    };
    for (const auto& [pragma, value] : settings) {
        SCOPED_TRACE(pragma);
        // A read connection, through the page's own command.
        const json rows = query_ok(store.state(), "PRAGMA " + pragma);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].begin().value(), value);
        // The writer.
        auto writer = store.state().writer.lock();
        ASSERT_TRUE(writer.has_value());
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "PRAGMA " + pragma;
        ASSERT_EQ(sqlite3_prepare_v2((*writer)->get(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        // Only journal_mode answers with text. Reading by the reported type keeps the number 1
        // from being compared as the string "1".
        const json got = sqlite3_column_type(stmt, 0) == SQLITE_TEXT
                             ? json(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                             : json(sqlite3_column_int64(stmt, 0));
        // The text pointer belongs to the statement, so finalizing has to wait until the json
        // value has taken its copy.
        sqlite3_finalize(stmt);
        EXPECT_EQ(got, value);
    }
}

}  // namespace
}  // namespace quilby::test
