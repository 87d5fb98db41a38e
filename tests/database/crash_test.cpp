// A sale survives a crash whole or not at all: a child process runs db_tx sales in a loop
// through the real dispatcher and is killed with SIGKILL at random moments; after each kill
// the file must pass PRAGMA integrity_check and hold only whole sales, including every sale
// the child reported as committed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include "commands/dispatch.hpp"
#include "store_support.hpp"
#include "support/sale_statements.hpp"

namespace quilby::test {
namespace {

using nlohmann::json;

constexpr const char* CHILD_DIR_ENV = "QUILBY_CRASH_CHILD_DIR";
constexpr int REPORT_FD = 3;  // the child writes the id of each committed sale here

// Helper mode, run only in the child that the crash test starts; its loop ends by SIGKILL.
TEST(DISABLED_CrashChild, RunsSalesUntilKilled) {
    const char* dir = std::getenv(CHILD_DIR_ENV);
    if (!dir) GTEST_SKIP() << "only run by the crash test";
    AppHandle app{std::filesystem::path(dir)};
    // The parent may time its kill from here.
    if (write(REPORT_FD, "open\n", 5) != 5) std::_Exit(5);
    auto init = dispatch_command("db_init", json::object(), app);
    if (!init || !init->has_value()) std::_Exit(2);
    auto seeded = dispatch_command("db_tx", {{"statements", sale_seed_statements()}}, app);
    if (!seeded || !seeded->has_value()) std::_Exit(3);
    // Unique across children even if a process id comes round again.
    const std::string prefix =
        "sale-" + std::to_string(std::random_device{}()) + "-" + std::to_string(getpid()) + "-";
    for (long long n = 0;; ++n) {
        const std::string id = prefix + std::to_string(n);
        // The request as the page sends it: JSON text in, decoded by the dispatcher.
        const json args = json::parse(json{{"statements", sale_statements(id, n)}}.dump());
        auto sold = dispatch_command("db_tx", args, app);
        if (!sold || !sold->has_value()) std::_Exit(4);
        const std::string line = id + "\n";
        if (write(REPORT_FD, line.data(), line.size()) < 0) std::_Exit(5);
    }
}

struct Child {
    pid_t pid;
    int report;  // read end
};

Child start_child(const std::filesystem::path& data_dir) {
    // Everything the child needs is made before the fork; after it only system calls run.
    std::vector<std::string> env_text = {std::string(CHILD_DIR_ENV) + "=" + data_dir.string()};
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    char arg0[] = "test_database";
    char filter[] = "--gtest_filter=DISABLED_CrashChild.RunsSalesUntilKilled";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char* argv[] = {arg0, filter, disabled, nullptr};

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        // The report end goes to REPORT_FD without close-on-exec.
        if (fds[1] == REPORT_FD) {
            fcntl(REPORT_FD, F_SETFD, 0);
        } else {
            dup2(fds[1], REPORT_FD);
        }
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execve("/proc/self/exe", argv, env.data());
        _exit(127);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// Reads the child's report lines until one starts with `prefix` (true) or the pipe ends (false).
bool wait_for_line(int fd, std::string_view prefix, std::string& seen) {
    for (;;) {
        for (std::size_t at = 0, end; (end = seen.find('\n', at)) != std::string::npos;
             at = end + 1) {
            if (seen.compare(at, prefix.size(), prefix) == 0) return true;
        }
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<std::size_t>(n));
    }
}

// The ids of the sales the child reported, after it has ended.
std::vector<std::string> read_reports(int fd, std::string all) {
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        all.append(buf, static_cast<std::size_t>(n));
    close(fd);
    std::vector<std::string> ids;
    for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1) {
        if (all.compare(at, 5, "sale-") == 0) ids.push_back(all.substr(at, end - at));
    }
    return ids;  // a line cut by the kill has no newline and is left out
}

// Every stored sale is whole; answers "" when it holds, else what is wrong.
std::string check_whole_sales(const std::filesystem::path& db) {
    if (scalar_text(db, "PRAGMA integrity_check") != "ok") return "integrity_check failed";
    const long long sales = scalar_int(db, "SELECT count(*) FROM transactions");
    // Per sale: its outbox rows (found by record id or by the transaction id inside) and lines.
    const long long broken = scalar_int(
        db,
        "WITH o AS (SELECT CASE table_name WHEN 'transactions' THEN record_id "
        "                  ELSE json_extract(change_data, '$.transaction_id') END AS t, count(*) "
        "AS n "
        "           FROM sync_changelog GROUP BY t), "
        "     i AS (SELECT transaction_id AS t, count(*) AS n FROM transaction_items GROUP BY "
        "transaction_id) "
        "SELECT count(*) FROM transactions x LEFT JOIN o ON o.t = x.id LEFT JOIN i ON i.t = x.id "
        "WHERE ifnull(o.n, 0) != 11 OR ifnull(i.n, 0) != 5");
    if (broken) return std::to_string(broken) + " sales are not whole";
    if (scalar_int(db, "SELECT count(*) FROM sync_changelog") != sales * SALE_OUTBOX_ROWS)
        return "stray outbox rows";
    if (scalar_int(db, "SELECT count(*) FROM transaction_items") != sales * SALE_LINES)
        return "stray lines";
    if (scalar_int(
            db, "SELECT ifnull((SELECT total_transactions FROM shifts WHERE id = 'shift-1'), 0)") !=
        sales)
        return "shift total differs";
    // Line i of every sale sold i + 1 of var-<i+1> from a stock of one billion.
    if (scalar_int(
            db,
            "SELECT count(*) FROM inventory_items WHERE quantity != 1000000000 - "
            "CAST(substr(variant_id, 5) AS INTEGER) * (SELECT count(*) FROM transactions)")) {
        return "stock differs from the sales";
    }
    return "";
}

// How many of the reported sales the file does not hold.
std::size_t missing_sales(const std::filesystem::path& db, const std::set<std::string>& reported) {
    const std::string all = scalar_text(db, "SELECT group_concat(id, char(10)) FROM transactions");
    std::set<std::string> stored;
    for (std::size_t at = 0; at <= all.size();) {
        const std::size_t end = std::min(all.find('\n', at), all.size());
        stored.insert(all.substr(at, end - at));
        at = end + 1;
    }
    std::size_t missing = 0;
    for (const std::string& id : reported) missing += stored.count(id) ? 0 : 1;
    return missing;
}

TEST(CrashSafety, SigkillDuringSalesLeavesOnlyWholeSales) {
    TempDir temp;
    const auto data_dir = temp.path() / "id.quilby.pos";
    const auto db = data_dir / "quilby.db";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    constexpr int KILLS = 60;
    std::set<std::string> reported;
    const auto started = std::chrono::steady_clock::now();

    for (int round = 0; round < KILLS; ++round) {
        // Once the child has committed its first sale, kill it at a random moment of its loop
        // (a sale takes about a millisecond on the build machine).
        Child child = start_child(data_dir);
        std::string seen;
        const bool selling = wait_for_line(child.report, "sale-", seen);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15'000)(random)));
        kill(child.pid, SIGKILL);
        int status = 0;
        waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself with status " << status;
        ASSERT_TRUE(selling) << "the child ended before its first sale";
        const auto ids = read_reports(child.report, std::move(seen));
        reported.insert(ids.begin(), ids.end());

        if (!std::filesystem::exists(db)) continue;  // killed before the file was made
        if (scalar_int(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'transactions'") == 0)
            continue;
        ASSERT_EQ(check_whole_sales(db), "") << "after round " << round;
        ASSERT_EQ(missing_sales(db, reported), 0u)
            << "a committed sale is gone after round " << round;
    }
    // A last opening completes whatever the kills interrupted.
    AppHandle app(data_dir);
    ASSERT_TRUE(dispatch_command("db_init", json::object(), app)->has_value());
    EXPECT_EQ(scalar_text(db, "SELECT group_concat(version) FROM schema_versions"), "1,2,3,4");
    ASSERT_EQ(check_whole_sales(db), "");
    EXPECT_EQ(missing_sales(db, reported), 0u);
    const auto took = std::chrono::steady_clock::now() - started;
    RecordProperty("sales", static_cast<int>(reported.size()));
    std::cout << "[ crash    ] " << KILLS << " kills during sales, " << reported.size()
              << " sales reported, "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

}  // namespace
}  // namespace quilby::test

namespace quilby::test {
namespace {

// The tables a file holds at each version: the runner's own table at 0, the nineteen of
// migration 1 at 1 and 2, twenty-five from 3 on.
int tables_at(long long version) { return version == 0 ? 1 : version < 3 ? 19 : 25; }

TEST(CrashSafety, SigkillDuringTheFirstOpeningLeavesAWholeVersion) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    constexpr int ROUNDS = 20;
    int partly_migrated = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        TempDir temp;
        const auto data_dir = temp.path() / "id.quilby.pos";
        const auto db = data_dir / "quilby.db";
        Child child = start_child(data_dir);
        // Kill while the child runs db_init on the new file (about 20 ms on the build machine).
        std::string seen;
        ASSERT_TRUE(wait_for_line(child.report, "open", seen));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 25'000)(random)));
        kill(child.pid, SIGKILL);
        int status = 0;
        waitpid(child.pid, &status, 0);
        close(child.report);
        if (std::filesystem::exists(db) &&
            scalar_int(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'schema_versions'")) {
            ASSERT_EQ(scalar_text(db, "PRAGMA integrity_check"), "ok");
            const long long version = scalar_int(db, "SELECT count(*) FROM schema_versions");
            ASSERT_EQ(scalar_int(db,
                                 "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name "
                                 "NOT LIKE 'sqlite_%'"),
                      tables_at(version))
                << "a migration was cut off half-way at version " << version;
            if (version < 4) ++partly_migrated;
        }
        AppHandle app(data_dir);
        auto reopened = dispatch_command("db_init", json::object(), app);
        ASSERT_TRUE(reopened->has_value()) << reopened->error();
        ASSERT_EQ(scalar_text(db, "SELECT group_concat(version) FROM schema_versions"), "1,2,3,4");
    }
    std::cout << "[ crash    ] " << ROUNDS << " kills while opening, " << partly_migrated
              << " left the file before version 4\n";
}

}  // namespace
}  // namespace quilby::test
