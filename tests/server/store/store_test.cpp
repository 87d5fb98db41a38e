// A request's reads on one reader and one snapshot, its own writes seen after them, and the
// count of writes to watched tables that tells what is kept whether it is stale.
#include "store/store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

namespace quilby::server {
namespace {

// Checks what a read sees inside and outside a Store::ReadScope, and when the count of writes to
// watched tables moves. Reads and writes on the test's thread play one request, and a thread
// joined at once plays another. The later tests tie the two together: a result may be kept only
// along with a count, and that count must not rise before the write it stands for is committed.
// Each test opens a new database, so rows and counts do not carry over.
class ReadScopeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name keep test runs at the same time out of each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() /
               ("quilby-read-scope-" + std::to_string(rd()) + std::to_string(rd()));
        auto opened = Store::open((dir_ / "server.db").string());
        ASSERT_TRUE(opened) << opened.error();
        store = std::move(*opened);
        // The second table exists so that a write to a table nobody watches can be tried.
        ASSERT_TRUE(store->write([](Db& db) -> Result<void> {
            return db.exec(
                "CREATE TABLE notes (id INTEGER PRIMARY KEY); CREATE TABLE other (id INTEGER)");
        }));
    }
    void TearDown() override {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    int64_t count() {
        auto n = store->read([](Db& db) { return db.one("SELECT COUNT(*) FROM notes"); });
        // Tells a failed read from an empty table: -1 against 0.
        return n && *n ? (**n).integer(0) : -1;
    }
    void add_note() {
        ASSERT_TRUE(
            store->write([](Db& db) { return db.run("INSERT INTO notes DEFAULT VALUES"); }));
    }

    std::filesystem::path dir_;
    std::unique_ptr<Store> store;
};

TEST_F(ReadScopeTest, ReadsShareOneConnectionAndOneSnapshot) {
    const Store::ReadScope scope(*store);
    // The pointer leaves the callback only to have its address compared; it is not used to reach
    // the database.
    const auto first = store->read([](Db& db) -> Result<Db*> { return &db; });
    const auto second = store->read([](Db& db) -> Result<Db*> { return &db; });
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(count(), 0);
    // Another request's write is not seen half-way through this one.
    std::thread([&] { add_note(); }).join();
    EXPECT_EQ(count(), 0);
}

TEST_F(ReadScopeTest, TheRequestsOwnWriteIsSeenByItsLaterReads) {
    const Store::ReadScope scope(*store);
    EXPECT_EQ(count(), 0);
    add_note();
    EXPECT_EQ(count(), 1);
    std::thread([&] { add_note(); }).join();
    EXPECT_EQ(count(), 2);
}

TEST_F(ReadScopeTest, OutsideAScopeEveryReadSeesTheLatestWrite) {
    {
        const Store::ReadScope scope(*store);
        EXPECT_EQ(count(), 0);
    }
    std::thread([&] { add_note(); }).join();
    EXPECT_EQ(count(), 1);
    // Another thread's reads never use this thread's scope.
    const Store::ReadScope scope(*store);
    EXPECT_EQ(count(), 1);
    int64_t seen = -1;
    std::thread([&] {
        add_note();
        seen = count();
    }).join();
    EXPECT_EQ(seen, 2);
}

TEST_F(ReadScopeTest, WritesToWatchedTablesAreCountedOnceCommitted) {
    constexpr std::string_view watched[] = {"notes"};
    // Watching starts before the first count is taken, so that all the cases are measured from the
    // same base.
    ASSERT_TRUE(store->watch(watched));
    const uint64_t start = store->watched_count();
    struct Case {
        const char* what;
        const char* sql;
        bool commit;
        uint64_t rise;
    };
    // The cases run in order on the same table: the row inserted as 1 becomes 2 and is then
    // deleted. The rolled back insert also raises the count by one. That is harmless, as something
    // kept is then read again without need, while a missed rise would leave it stale.
    const std::vector<Case> cases = {
        {"insert", "INSERT INTO notes (id) VALUES (1)", true, 1},
        {"update", "UPDATE notes SET id = 2", true, 1},
        {"an update that matches nothing", "UPDATE notes SET id = 3 WHERE id = 99", true, 0},
        {"delete", "DELETE FROM notes", true, 1},
        {"another table", "INSERT INTO other (id) VALUES (1)", true, 0},
        {"rolled back", "INSERT INTO notes (id) VALUES (5)", false, 1},
    };
    uint64_t before = start;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t during = 0;
        (void)store->write([&](Db& db) -> Result<void> {
            if (auto r = db.run(c.sql); !r) return fail(r.error());
            // Taken inside the write, after the statement has run but before the commit.
            during = store->watched_count();
            if (!c.commit) return fail("rolled back");
            return {};
        });
        // Never before the commit: a reader that sees the new count reads what it wrote.
        EXPECT_EQ(during, before);
        EXPECT_EQ(store->watched_count(), before + c.rise);
        // Moves the base on, so that each case is judged by its own rise and not by the sum.
        before = store->watched_count();
    }
}

TEST_F(ReadScopeTest, WhatIsReadOnAFixedSnapshotIsNotKept) {
    {
        // Outside a scope nothing fixes the snapshot beforehand, so the value comes with a count
        // and may be kept.
        auto [n, count] =
            store->read_to_keep([](Db& db) { return db.one("SELECT COUNT(*) FROM notes"); });
        EXPECT_TRUE(count.has_value());
    }
    const Store::ReadScope scope(*store);
    auto [first, first_count] =
        store->read_to_keep([](Db& db) { return db.one("SELECT COUNT(*) FROM notes"); });
    // The first read in the scope is the one that starts the snapshot, so its count could still be
    // taken in time.
    EXPECT_TRUE(first_count.has_value());
    // The request's snapshot began before this count could be taken.
    auto [second, second_count] =
        store->read_to_keep([](Db& db) { return db.one("SELECT COUNT(*) FROM notes"); });
    EXPECT_FALSE(second_count.has_value());
    add_note();
    auto [third, third_count] =
        store->read_to_keep([](Db& db) { return db.one("SELECT COUNT(*) FROM notes"); });
    // The request's own write ended the fixed snapshot; this read starts a new one and can be kept
    // again.
    EXPECT_TRUE(third_count.has_value());
}

}  // namespace
}  // namespace quilby::server
