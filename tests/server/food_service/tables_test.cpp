// The tables page's endpoints over real HTTP: the form's checks, what an occupied table tells,
// the summary, merging, splitting and moving a running order, and that each change reaches the
// devices' feed.
#include "server/food_service/food_fixture.hpp"

namespace quilby::server::testing {
namespace {

using Tables = FoodService;

// Checks what the form cleans up, then one refusal for each bad field, then that a table number is
// unique within its outlet, both on creating and on editing.
TEST_F(Tables, TheFormIsCheckedAndANumberServesOneTableOfTheOutlet) {
    // Three values are there for a reason: the spaces around 7 have to be trimmed, the empty
    // section has to be stored as null, and a capacity of 0 has to be allowed.
    const json good = {{"table_number", " 7 "}, {"section", ""},     {"location", "vip"},
                       {"capacity", 0},         {"shape", "circle"}, {"notes", "Dekat jendela"}};
    const auto made = srv.post("/api/v1/tables", good, kasir, at);
    ASSERT_EQ(made.status, 201) << made.raw;
    EXPECT_EQ(made.body["table_number"], "7");
    EXPECT_TRUE(made.body["section"].is_null());
    EXPECT_EQ(made.body["capacity"], 0);
    EXPECT_EQ(made.body["status"], "available");
    EXPECT_EQ(pulled("fnb_tables", made.body["id"]).front()["operation"], "insert");

    // The status tells the kinds of mistake apart: 400 for a value of the wrong type (a string or
    // a fraction as capacity, a number as table number), 422 for the right type with a bad value,
    // and 409 for a number already in use.
    const struct {
        json change;
        int status;
    } refused[] = {
        {{{"table_number", "  "}}, 422}, {{{"location", "rooftop"}}, 422},
        {{{"shape", "oval"}}, 422},      {{{"capacity", "4"}}, 400},
        {{{"capacity", 2.5}}, 400},      {{{"capacity", -1}}, 422},
        {{{"table_number", "1"}}, 409},  {{{"table_number", 12}}, 400},
    };
    for (const auto& c : refused) {
        // The body starts from `good`, whose number 7 is taken by now. A bad location still has to
        // give 422 and not 409, so the form's checks come before the one for duplicates.
        json body = good;
        body.update(c.change);
        const auto r = srv.post("/api/v1/tables", body, kasir, at);
        EXPECT_EQ(r.status, c.status) << c.change.dump() << " " << r.raw;
        EXPECT_TRUE(r.body.contains("error")) << r.raw;
    }
    // The same number at the other outlet is another table.
    const auto elsewhere =
        srv.post("/api/v1/tables", {{"table_number", "1"}}, owner, {{"X-Outlet-ID", utara}});
    EXPECT_EQ(elsewhere.status, 201) << elsewhere.raw;

    json edit = good;
    edit["table_number"] = "7A";
    // An explicit null clears the notes.
    edit["notes"] = nullptr;
    const auto edited =
        srv.put("/api/v1/tables/" + made.body["id"].get<std::string>(), edit, kasir, at);
    ASSERT_EQ(edited.status, 200) << edited.raw;
    EXPECT_EQ(edited.body["table_number"], "7A");
    EXPECT_TRUE(edited.body["notes"].is_null());
    // Renaming to a number that another table of the outlet holds is refused just like creating
    // one.
    edit["table_number"] = "2";
    EXPECT_EQ(
        srv.put("/api/v1/tables/" + made.body["id"].get<std::string>(), edit, kasir, at).status,
        409);
}

// A table with a running order cannot be deleted, while a free one can, and the devices are told
// of it.
TEST_F(Tables, OnlyAFreeTableIsDeletedAndItsSalesKeepItsNumber) {
    const json order = send_order("1");
    EXPECT_EQ(srv.del("/api/v1/tables/" + table_id("1"), kasir, at).status, 409);

    const std::string three = table_id("3");
    const auto gone = srv.del("/api/v1/tables/" + three, kasir, at);
    ASSERT_EQ(gone.status, 200) << gone.raw;
    // The feed keeps an entry for the deleted table; without it a device would go on showing the
    // table.
    EXPECT_EQ(pulled("fnb_tables", three).back()["operation"], "delete");
    EXPECT_EQ(srv.del("/api/v1/tables/" + three, kasir, at).status, 404);
    const auto sale = srv.get("/api/v1/transactions/" + order["id"].get<std::string>(), kasir, at);
    EXPECT_EQ(sale.body["table_number"], "1");
}

// With an order on table 2, checks what the table list adds to an occupied table, how the filters
// treat it, and how the summary counts it.
TEST_F(Tables, AnOccupiedTableTellsItsOrderCashierAndMinutes) {
    const json order = send_order("2", {2});
    // 47 * 60 + 30 seconds is 47.5 minutes; the expected 47 shows that part minutes are dropped,
    // not rounded up.
    srv.advance_clock(47 * 60 + 30);
    const json t = table_of("2");
    EXPECT_EQ(t["status"], "occupied");
    EXPECT_EQ(t["current_transaction_id"], order["id"]);
    EXPECT_EQ(t["transaction_number"], order["transaction_number"]);
    EXPECT_EQ(t["transaction_total"], order["total"]);
    EXPECT_EQ(t["occupied_by_name"], "Dewi Lestari");
    EXPECT_EQ(t["occupied_duration_min"], 47);
    // A free table does not have these keys at all, so the check is for absence rather than for
    // null.
    EXPECT_FALSE(table_of("1").contains("transaction_number"));

    // Both spellings of "tables that can take an order", and the page's filters.
    for (const std::string q : {"&status=for_order", "&for_order=true"}) {
        std::vector<std::string> numbers;
        for (const auto& row : tables(q + "&is_active=true"))
            numbers.push_back(row["table_number"]);
        // Table 2 has the running order, which leaves 1 and 3; both spellings have to give the
        // same list in the same order.
        EXPECT_EQ(numbers, (std::vector<std::string>{"1", "3"})) << q;
    }
    EXPECT_EQ(tables("&location=outdoor").size(), 1u);
    EXPECT_EQ(tables("&search=2").size(), 1u);
    // %25 reaches the server as a plain '%'. It has to be searched for as that character; taken as
    // a pattern's wildcard it would match all the tables.
    EXPECT_EQ(tables("&search=%25").size(), 0u);

    // Reserving table 3 gives each of the three tables a different status, so a count put under
    // the wrong key shows up in the summary.
    ASSERT_EQ(
        srv.put("/api/v1/tables/" + table_id("3") + "/status", {{"status", "reserved"}}, kasir, at)
            .status,
        200);
    const auto summary = srv.get("/api/v1/tables/summary?outlet_id=" + pusat, kasir, at);
    ASSERT_EQ(summary.status, 200) << summary.raw;
    // The whole body is compared, so an added or missing key fails as well as a wrong count.
    EXPECT_EQ(
        summary.body,
        (json{{"total", 3}, {"available", 1}, {"occupied", 1}, {"reserved", 1}, {"cleaning", 0}}));
}

TEST_F(Tables, StatusMovesFreelyButNotFromUnderAnUnpaidOrder) {
    const std::string one = table_id("1");
    // Each status is set from the one before it, so "occupied" set by hand, with no order behind
    // it, can be left again. "available" comes last so the table can take the order sent below.
    for (const char* status : {"cleaning", "reserved", "occupied", "available"}) {
        const auto r =
            srv.put("/api/v1/tables/" + one + "/status", {{"status", status}}, kasir, at);
        EXPECT_EQ(r.status, 200) << status << " " << r.raw;
    }
    EXPECT_EQ(
        srv.put("/api/v1/tables/" + one + "/status", {{"status", "broken"}}, kasir, at).status,
        422);
    send_order("1");
    // The same request passed in the loop above; the unpaid order is the only difference.
    EXPECT_EQ(
        srv.put("/api/v1/tables/" + one + "/status", {{"status", "available"}}, kasir, at).status,
        409);
}

// Merges three tables with table 1 as the main one, checks the links in both directions, then
// splits the group through one of its secondaries.
TEST_F(Tables, MergeMarksTheOthersAndSplitClearsTheWholeGroup) {
    const json order = send_order("1");
    const std::string one = table_id("1"), two = table_id("2"), three = table_id("3");
    // The first id becomes the main table; the order of the ids matters.
    const auto merged =
        srv.post("/api/v1/tables/merge", {{"table_ids", {one, two, three}}}, kasir, at);
    ASSERT_EQ(merged.status, 200) << merged.raw;
    // The main table lists all its secondaries, while each secondary lists only the main one. That
    // is how a split can find the whole group from any member.
    EXPECT_EQ(table_of("1")["merged_with"], json::array({two, three}));
    EXPECT_EQ(table_of("1")["current_transaction_id"], order["id"]);
    for (const char* n : {"2", "3"}) {
        const json t = table_of(n);
        EXPECT_EQ(t["merged_with"], json::array({one})) << n;
        EXPECT_EQ(t["notes"], "Digabung ke meja utama") << n;
        EXPECT_EQ(t["status"], "occupied") << n;
    }
    EXPECT_EQ(pulled("fnb_tables", two).back()["change_data"]["notes"], "Digabung ke meja utama");
    // Neither table is free to start a new group while both belong to this one.
    EXPECT_EQ(srv.post("/api/v1/tables/merge", {{"table_ids", {two, three}}}, kasir, at).status,
              409);

    // Split named by a secondary table undoes the whole group.
    const auto split = srv.post("/api/v1/tables/" + three + "/split", json::object(), kasir, at);
    ASSERT_EQ(split.status, 200) << split.raw;
    for (const char* n : {"1", "2", "3"}) {
        const json t = table_of(n);
        EXPECT_EQ(t["merged_with"], json::array()) << n;
        EXPECT_TRUE(t["notes"].is_null()) << n;
    }
    // Table 1 still has its unpaid order and stays occupied. Table 2 was occupied only through the
    // merge, so it becomes free.
    EXPECT_EQ(table_of("1")["status"], "occupied");
    EXPECT_EQ(table_of("2")["status"], "available");
    // The first split already took table 2 out of its group, so there is nothing left to undo.
    EXPECT_EQ(srv.post("/api/v1/tables/" + two + "/split", json::object(), kasir, at).status, 409);
}

TEST_F(Tables, MergeAndTransferRefuseTheSameTableAndAnotherOutletsTable) {
    const auto other =
        srv.post("/api/v1/tables", {{"table_number", "U1"}}, owner, {{"X-Outlet-ID", utara}});
    ASSERT_EQ(other.status, 201);
    const std::string theirs = other.body["id"], one = table_id("1"), two = table_id("2");
    // Table 1 has no order while these run, which the last transfer case needs. The statuses split
    // into 422 for a request that makes no sense, 404 for an unknown id, and 409 for tables in the
    // wrong state. The single id is wrapped in json::array because a bare `{one}` can be read as a
    // plain string.
    const struct {
        std::string path;
        json body;
        int status;
    } cases[] = {
        {"/api/v1/tables/merge", {{"table_ids", json::array({one})}}, 422},
        {"/api/v1/tables/merge", {{"table_ids", {one, one}}}, 422},
        {"/api/v1/tables/merge", {{"table_ids", {one, theirs}}}, 422},
        {"/api/v1/tables/merge", {{"table_ids", {one, "no-such-table"}}}, 404},
        {"/api/v1/tables/merge", {{"table_ids", "1,2"}}, 422},
        {"/api/v1/tables/transfer", {{"from_table_id", one}, {"to_table_id", one}}, 422},
        {"/api/v1/tables/transfer", {{"from_table_id", one}, {"to_table_id", theirs}}, 422},
        {"/api/v1/tables/transfer", {{"from_table_id", one}}, 422},
        // Nothing runs on table 1 yet.
        {"/api/v1/tables/transfer", {{"from_table_id", one}, {"to_table_id", two}}, 409},
    };
    for (const auto& c : cases) {
        // Sent as the owner, who could create a table at the other outlet, so the 422 for mixing
        // outlets is not a matter of missing rights.
        const auto r = srv.post(c.path, c.body, owner, at);
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.body.dump() << " " << r.raw;
        EXPECT_TRUE(r.body.contains("error")) << r.raw;
    }
    // A table whose own order is unpaid cannot join another as a secondary.
    send_order("2");
    // Table 1 is the main table here and is free; the refusal comes from the order on table 2,
    // which would otherwise end up hidden behind another table.
    EXPECT_EQ(srv.post("/api/v1/tables/merge", {{"table_ids", {one, two}}}, kasir, at).status, 409);
}

// Moves an order from table 1 to table 3 and checks each place that names the table: both tables,
// the sale, the devices' feed and the kitchen order.
TEST_F(Tables, TransferMovesTheRunningOrderAndItsGuests) {
    const json order = send_order("1");
    const std::string id = order["id"];
    const auto moved =
        srv.post("/api/v1/tables/transfer",
                 {{"from_table_id", table_id("1")}, {"to_table_id", table_id("3")}}, kasir, at);
    ASSERT_EQ(moved.status, 200) << moved.raw;
    const json from = table_of("1"), to = table_of("3");
    // The old table goes to cleaning, not straight to available, since guests have been sitting
    // there.
    EXPECT_EQ(from["status"], "cleaning");
    EXPECT_TRUE(from["current_transaction_id"].is_null());
    EXPECT_EQ(to["status"], "occupied");
    EXPECT_EQ(to["current_transaction_id"], id);
    // Nobody was entered at table 3, so the guest count and the cashier's name have to come over
    // with the order.
    EXPECT_EQ(to["guest_count"], 2);
    EXPECT_EQ(to["occupied_by_name"], "Dewi Lestari");
    const auto sale = srv.get("/api/v1/transactions/" + id, kasir, at);
    EXPECT_EQ(sale.body["table_number"], "3");
    EXPECT_EQ(pulled("transactions", id).back()["change_data"]["table_id"], to["id"]);
    EXPECT_EQ(kitchen_order_of(id)["table_number"], "3");
    // The order now lives at table 3, so paying it frees that one.
    ASSERT_EQ(
        srv.post("/api/v1/transactions/" + id + "/complete", json::object(), kasir, at).status,
        200);
    // If the sale still pointed at table 1, paying would leave table 3 occupied with no order to
    // close it.
    EXPECT_EQ(table_of("3")["status"], "cleaning");
}

// Each round ends with a paid order, which leaves table 2 in cleaning. The second round sets its
// status from there, and after the loop the table is still in cleaning, which the last request
// relies on.
TEST_F(Tables, AHandSeatedOrReservedTableTakesAnOrder) {
    for (const char* status : {"occupied", "reserved"}) {
        const std::string two = table_id("2");
        ASSERT_EQ(
            srv.put("/api/v1/tables/" + two + "/status", {{"status", status}}, kasir, at).status,
            200);
        const json order = send_order("2");
        EXPECT_EQ(table_of("2")["current_transaction_id"], order["id"]) << status;
        ASSERT_EQ(srv.post("/api/v1/transactions/" + order["id"].get<std::string>() + "/complete",
                           json::object(), kasir, at)
                      .status,
                  200);
    }
    // Waiting for cleaning it does not.
    const auto refused = srv.post(
        "/api/v1/orders/send-to-kitchen",
        {{"table_id", table_id("2")}, {"items", {{{"variant_id", variants[0]}, {"quantity", 1}}}}},
        kasir, at);
    // A table in cleaning refuses the order with 409, although the items are of the usual kind.
    EXPECT_EQ(refused.status, 409);
}

}  // namespace
}  // namespace quilby::server::testing
