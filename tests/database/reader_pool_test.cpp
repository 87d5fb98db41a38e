// The reader pool under load: several threads query while the writer commits
// whole sales; under WAL no query sees part of a sale, and the pool keeps at most four idle
// connections.
#include "database/reader_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "commands/command_args.hpp"
#include "database/commands.hpp"
#include "store_support.hpp"
#include "support/sale_statements.hpp"

namespace quilby::test {
namespace {

using nlohmann::json;

// Passes the list through the argument parser for commands, so the sales are checked and converted
// like command input. A malformed list throws and does not yield an empty batch, which would make
// the test pass on nothing.
std::vector<database::StatementPair> to_pairs(const json& list) {
    auto pairs = args::statement_pairs(json{{"statements", list}}, "db_tx", "statements");
    if (!pairs) throw std::runtime_error(pairs.error());
    return *pairs;
}

TEST(ReaderPool, ConcurrentQueriesNeverSeeHalfASale) {
    OpenStore store;
    // The seed goes in before any reader starts, since the readers compare against the row
    // shift-1. Without that row the subquery would give null and each reading would count as a
    // failure.
    ASSERT_TRUE(database::db_batch(store.state(), to_pairs(sale_seed_statements())));

    constexpr int SALES = 150;
    constexpr int READERS = 8;
    std::atomic<bool> done{false};
    std::atomic<int> in_flight{0}, peak{0}, queries{0}, failures{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < READERS; ++r) {
        readers.emplace_back([&] {
            // Kept per thread: a later query of the same reader may see the same number of sales
            // or more, but never fewer.
            long long last_sales = 0;
            while (!done.load()) {
                const int now = ++in_flight;
                // Raises peak to now unless it is already higher. With peak 3 and now 5, a thread
                // that stores 4 in between makes the exchange fail and reload p as 4, and the loop
                // tries again; had it stored 6, the loop would end.
                for (int p = peak.load(); now > p && !peak.compare_exchange_weak(p, now);) {
                }
                // One statement, so one snapshot of the three tables.
                auto rows = database::db_query(
                    store.state(),
                    "SELECT (SELECT count(*) FROM transactions) AS sales, "
                    "(SELECT count(*) FROM transaction_items) AS lines, "
                    "(SELECT count(*) FROM sync_changelog) AS outbox, "
                    "(SELECT total_transactions FROM shifts WHERE id = 'shift-1') AS shift",
                    json::array());
                --in_flight;
                ++queries;
                // A failed query is counted and skipped, so the code below reads only a reply with
                // exactly one row.
                if (!rows || rows->size() != 1) {
                    ++failures;
                    continue;
                }
                const json& row = (*rows)[0];
                const long long sales = row["sales"];
                // Each sale adds fixed numbers of lines and outbox rows and one to the shift's
                // counter. Any other ratio means that a query saw a sale partly written.
                if (row["lines"] != sales * SALE_LINES ||
                    row["outbox"] != sales * SALE_OUTBOX_ROWS || row["shift"] != sales ||
                    sales < last_sales) {
                    ++failures;
                }
                last_sales = sales;
            }
        });
    }
    for (int i = 0; i < SALES; ++i) {
        auto sale = database::db_batch(
            store.state(), to_pairs(sale_statements("txn-" + std::to_string(i), 1000 + i)));
        ASSERT_TRUE(sale.has_value()) << sale.error();
    }
    // The flag has to be set before the joins, because the readers loop until they see it.
    done = true;
    for (auto& t : readers) t.join();

    EXPECT_EQ(failures.load(), 0);
    // These two lower bounds guard against an empty success: with too few queries, or none
    // overlapping, zero failures would prove nothing.
    EXPECT_GT(queries.load(), SALES);
    EXPECT_GT(peak.load(), 1) << "the queries never overlapped";
    const std::size_t idle = database::idle_reader_count(store.state());
    // All leases have ended by now, so at least one connection is idle, and the cap holds although
    // up to eight queries may have overlapped.
    EXPECT_GE(idle, 1u);
    EXPECT_LE(idle, database::MAX_IDLE_READERS);
    EXPECT_EQ(scalar_int(store.db_path(), "SELECT count(*) FROM transactions"), SALES);
}

}  // namespace
}  // namespace quilby::test
