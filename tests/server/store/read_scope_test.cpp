// A request's reads on one reader and one snapshot, and its own writes seen after them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

#include "store/store.hpp"

namespace quilby::server {
namespace {

// Checks which writes a read can see, with and without a Store::ReadScope on the calling thread.
// Each test has its own database with one table, and count() and add_note() go through the store's
// read and write. A write from a second thread stands for another request, and one on the test's
// thread for the request's own. Each thread is joined at once, so its write is over before the
// next count.
class ReadScopeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("quilby-read-scope-" + std::to_string(rd()) + std::to_string(rd()));
        auto opened = Store::open((dir_ / "server.db").string());
        ASSERT_TRUE(opened) << opened.error();
        store = std::move(*opened);
        ASSERT_TRUE(store->write([](Db& db) -> Result<void> {
            return db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY)");
        }));
    }
    void TearDown() override {
        // The store is closed before its directory is removed. The error_code form keeps a failed
        // removal from throwing.
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    int64_t count() {
        auto n = store->read([](Db& db) { return db.one("SELECT COUNT(*) FROM notes"); });
        // A failed read gives -1, which no real count can equal.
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
    // The request's own write ended the old snapshot, so the other thread's later note is seen
    // too.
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
    // The scope of the outer thread is still open here, but this thread counts its own new note.
    std::thread([&] {
        add_note();
        seen = count();
    }).join();
    EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace quilby::server
