// Equipment and its maintenance logs over real HTTP: the next maintenance date from the logs,
// the supervisor's own PIN (one confirmation per log, throttled), and an item deleted with its
// logs.
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// Drives the equipment and maintenance endpoints against a TestServer that each test gets fresh,
// because the fixture is built anew per test. The helpers chain: item() creates an item and gives
// its id, log() adds a maintenance log under that id, and confirm() needs the ids of both. read()
// fetches the item again, so derived values such as next_maintenance are checked as the server
// reports them and not from the answer to the write. The helpers send the owner's token and the
// KSP outlet header; one test swaps in a cashier.
class Equipment : public ::testing::Test {
  protected:
    TestServer srv;
    // Members are initialised in declaration order, so srv must stay above the logins, and the
    // logins above the token and id strings read from them.
    json owner_login = srv.login("owner@kopisenja.test", "senja-owner-2024");
    json manager_login = srv.login("manager@kopisenja.test", "senja-manager-2024");
    std::string owner = owner_login["access_token"];
    std::string pusat = srv.outlet_id("KSP");
    std::string manager_id = manager_login["user"]["id"];
    Headers at_pusat{{"X-Outlet-ID", pusat}};

    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. After a
    // failed creation the test goes on, and value() gives an empty id if the answer is an object
    // without one.
    std::string item(const std::string& name = "Mesin Espresso") {
        const auto made =
            srv.post("/api/v1/equipment", {{"name", name}, {"brand", "Rancilio"}}, owner, at_pusat);
        EXPECT_EQ(made.status, 201) << made.raw;
        return made.body.value("id", "");
    }
    std::string url(const std::string& id, const std::string& rest = "") {
        return "/api/v1/equipment/" + id + "/maintenance" + rest;
    }
    // Starts from a valid body and lays the given fields over it, so a test names just what
    // matters to it. A default is replaced when the same key is given.
    json log(const std::string& id, const json& fields = json::object()) {
        json body = {{"description", "Descaling"}, {"performed_by", "Teknisi Budi"}};
        body.update(fields);
        const auto made = srv.post(url(id), body, owner, at_pusat);
        EXPECT_EQ(made.status, 201) << made.raw;
        return made.body;
    }
    json read(const std::string& id) {
        return srv.get("/api/v1/equipment/" + id, owner, at_pusat).body;
    }
    // Returns the whole answer without checking it, since the tests expect 200, 409, 422 and 429
    // from this same call.
    Answer confirm(const std::string& id, const std::string& log_id, const std::string& pin,
                   const std::string& user) {
        return srv.post(url(id, "/" + log_id + "/confirm"), {{"pin", pin}, {"user_id", user}},
                        owner, at_pusat);
    }
};

TEST_F(Equipment, NextMaintenanceIsTheDueDateOfTheLatestLogThatHasOne) {
    const std::string id = item();
    EXPECT_EQ(read(id)["next_maintenance"], nullptr);
    const json first = log(id, {{"performed_at", "2030-01-10"},
                                {"next_due", "2030-04-10"},
                                {"cost", 250000},
                                {"maintenance_type", "repair"}});
    EXPECT_EQ(first["cost"], 250000);
    EXPECT_EQ(first["supervisor_confirmed"], false);
    log(id, {{"performed_at", "2030-03-01"}, {"next_due", "2030-06-01"}});
    EXPECT_EQ(read(id)["next_maintenance"], "2030-06-01");

    // A later log without a due date keeps the last one; an older log's date does not win.
    const json plain = log(id, {{"performed_at", "2030-03-15"}});
    EXPECT_EQ(plain["next_due"], nullptr);
    // The 2029 log is added last and has the furthest due date, yet 2030-06-01 stays. Logs
    // therefore rank by performed_at, neither by order of insertion nor by the largest next_due.
    log(id, {{"performed_at", "2029-12-01"}, {"next_due", "2030-12-31"}});
    EXPECT_EQ(read(id)["next_maintenance"], "2030-06-01");

    const auto logs = srv.get(url(id), owner, at_pusat);
    ASSERT_TRUE(logs.body.is_array()) << logs.raw;
    ASSERT_EQ(logs.body.size(), 4u);
    EXPECT_EQ(logs.body[0]["performed_at"], "2030-03-15");  // newest first
    const auto listed = srv.get("/api/v1/equipment?outlet_id=" + pusat, owner, at_pusat);
    EXPECT_EQ(listed.body["data"][0]["next_maintenance"], "2030-06-01");
}

TEST_F(Equipment, ALogNeedsItsWorkAndTakesWholeRupiahAndRealDates) {
    const std::string id = item();
    // Each case spoils one field of an otherwise valid body. Missing work or performer gives 422;
    // a value of the wrong type or range, such as a fraction, a negative, a text cost or 30
    // February, gives 400.
    const std::vector<std::pair<json, int>> cases = {
        {{{"description", ""}}, 422}, {{{"performed_by", nullptr}}, 422},
        {{{"cost", 1500.5}}, 400},    {{{"cost", -1}}, 400},
        {{{"cost", "150000"}}, 400},  {{{"next_due", "2030-02-30"}}, 400},
    };
    for (const auto& [change, status] : cases) {
        json body = {{"description", "Servis"}, {"performed_by", "Budi"}};
        body.update(change);
        EXPECT_EQ(srv.post(url(id), body, owner, at_pusat).status, status) << change;
    }
    // None of the refused bodies may have left a log behind.
    EXPECT_EQ(srv.get(url(id), owner, at_pusat).body.size(), 0u);
}

TEST_F(Equipment, ASupervisorConfirmsOnceWithTheirOwnPin) {
    const std::string id = item();
    const std::string log_id = log(id)["id"];

    // The owner's PIN is not the manager's; a user of another organisation is no supervisor.
    const auto wrong = confirm(id, log_id, "135790", manager_id);
    EXPECT_EQ(wrong.status, 422);
    EXPECT_EQ(wrong.body["error"], "PIN salah");
    // The PIN is one already refused for the manager; here the user id belongs to a newly
    // registered organisation, and the answer is 422 as well.
    const json other = srv.register_org("Toko Lain", "lain@toko.test");
    EXPECT_EQ(confirm(id, log_id, "135790", other["user"]["id"]).status, 422);

    const auto right = confirm(id, log_id, "864200", manager_id);
    ASSERT_EQ(right.status, 200) << right.raw;
    EXPECT_EQ(right.body["supervisor_confirmed"], true);
    EXPECT_EQ(right.body["supervisor_name"], manager_login["user"]["name"]);
    EXPECT_FALSE(right.body["supervisor_confirmed_at"].get<std::string>().empty());
    // The same correct PIN sent again gets 409, so a confirmation cannot be repeated or
    // overwritten.
    EXPECT_EQ(confirm(id, log_id, "864200", manager_id).status, 409);
    EXPECT_EQ(srv.get(url(id), owner, at_pusat).body[0]["supervisor_name"],
              right.body["supervisor_name"]);
}

TEST_F(Equipment, WrongSupervisorPinsLockThatSupervisorOut) {
    const std::string id = item();
    const std::string log_id = log(id)["id"];
    // All five wrong attempts still answer 422; the sixth request meets the lock, even with the
    // PIN that is right.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(confirm(id, log_id, "000000", manager_id).status, 422);
    // Even the right PIN waits out the lock-out.
    EXPECT_EQ(confirm(id, log_id, "864200", manager_id).status, 429);
    srv.advance_clock(16 * 60);
    EXPECT_EQ(confirm(id, log_id, "864200", manager_id).status, 200);
}

TEST_F(Equipment, DeletingAnItemDeletesItsLogs) {
    const std::string id = item(), kept = item("Grinder");
    log(id);
    log(id);
    log(kept);
    ASSERT_EQ(srv.del("/api/v1/equipment/" + id, owner, at_pusat).status, 200);
    // Starting at -1 makes both checks below fail if the query fails or gives no row, so an unread
    // count cannot pass as zero.
    int64_t all = -1, of_deleted = -1;
    srv.server().services().store.read([&](Db& db) -> Result<void> {
        // The comparison counts 1 for a matching row and 0 otherwise, so SUM counts the deleted
        // item's logs. SUM over an empty table is NULL, which COALESCE turns into 0.
        auto row = db.one(
            "SELECT COUNT(*), COALESCE(SUM(equipment_id = ?), 0) FROM equipment_maintenance_logs",
            {id});
        // The first test is for a query that succeeded, the second for a row being there.
        if (row && *row) {
            all = (*row)->integer(0);
            of_deleted = (*row)->integer(1);
        }
        return {};
    });
    // Three logs were written and the one of the kept item remains, so the deletion did not reach
    // beyond its own item.
    EXPECT_EQ(all, 1);
    EXPECT_EQ(of_deleted, 0);
    EXPECT_EQ(srv.get(url(id), owner, at_pusat).status, 404);
}

TEST_F(Equipment, AnotherOutletsLogsAreOutOfACashiersReach) {
    const std::string utara = srv.outlet_id("KSU");
    const auto made = srv.post("/api/v1/equipment", {{"name", "Kulkas"}, {"category", "storage"}},
                               owner, {{"X-Outlet-ID", utara}});
    ASSERT_EQ(made.status, 201);
    const std::string id = made.body["id"];
    const std::string cashier = srv.cashier_token();
    // The item belongs to KSU while the cashier asks from KSP. The answer is 404 and not 403, the
    // same as for an item that does not exist.
    EXPECT_EQ(srv.get(url(id), cashier, at_pusat).status, 404);
    EXPECT_EQ(
        srv.post(url(id), {{"description", "x"}, {"performed_by", "y"}}, cashier, at_pusat).status,
        404);
}

}  // namespace
}  // namespace quilby::server::testing
