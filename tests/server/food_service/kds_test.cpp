// The kitchen display's endpoints: the orders by status with their items and times, the day's
// figures, the cooks' steps and their refusals, and a cancel that takes the sale out of the day.
#include "server/food_service/food_fixture.hpp"

namespace quilby::server::testing {
namespace {

using Kitchen = FoodService;

// Keeps the order of the list, so one comparison checks both which orders are present and how they
// are sorted.
std::vector<std::string> transaction_ids(const json& orders) {
    std::vector<std::string> out;
    for (const auto& o : orders) out.push_back(o["transaction_id"]);
    return out;
}

// Time moves by advance_clock, so the elapsed seconds can be compared exactly: the first order is
// 90 + 15 = 105 seconds old at the first read, the second 15.
TEST_F(Kitchen, OrdersArriveWithTheirItemsTimesAndCounts) {
    const json first = send_order("1", {2, 1.5});
    srv.advance_clock(90);
    const json second = send_order("2");
    srv.advance_clock(15);

    const json active = kds_orders("pending,preparing");
    // Stops the test on a wrong count, since active[0] and active[1] are read below.
    ASSERT_EQ(active.size(), 2u);
    // Open orders oldest first.
    EXPECT_EQ(transaction_ids(active), (std::vector<std::string>{first["id"], second["id"]}));
    const json& o = active[0];
    EXPECT_EQ(o["status"], "pending");
    EXPECT_EQ(o["order_number"], first["transaction_number"]);
    EXPECT_EQ(o["table_number"], "1");
    EXPECT_EQ(o["source"], "pos");
    EXPECT_EQ(o["elapsed_sec"], 105);
    // Counts lines, not portions: the quantities 2 and 1.5 make two items.
    EXPECT_EQ(o["items_total"], 2);
    EXPECT_EQ(o["items_ready"], 0);
    ASSERT_EQ(o["items"].size(), 2u);
    EXPECT_EQ(o["items"][0]["quantity"], 2);
    EXPECT_EQ(o["items"][1]["quantity"], 1.5);
    EXPECT_EQ(o["items"][0]["status"], "pending");
    EXPECT_TRUE(o["items"][0]["product_name"].is_string());
    EXPECT_EQ(active[1]["elapsed_sec"], 15);

    // A later line joins the same order as pending, with its own clock.
    srv.advance_clock(30);
    // The new line goes through the sale's id, not the kitchen order's, and must land in the
    // kitchen order that already exists.
    ASSERT_EQ(srv.post("/api/v1/orders/" + second["id"].get<std::string>() + "/add-items",
                       {{"items", {{{"variant_id", variants[2]}, {"quantity", 1}}}}}, kasir, at)
                  .status,
              200);
    const json grown = kitchen_order_of(second["id"]);
    EXPECT_EQ(grown["items_total"], 2);
    // The clock has not moved since the line was added, so the line stands at 0 while its order
    // stands at 15 + 30 = 45.
    EXPECT_EQ(grown["items"][1]["elapsed_sec"], 0);
    EXPECT_EQ(grown["elapsed_sec"], 45);

    // A comma in the status means either of the two. An empty status does not filter, and an
    // unknown one matches nothing but still answers 200, which kds_orders checks.
    const struct {
        std::string status;
        size_t count;
    } tabs[] = {{"pending,preparing", 2}, {"ready", 0}, {"served", 0}, {"", 2}, {"nonsense", 0}};
    for (const auto& tab : tabs) EXPECT_EQ(kds_orders(tab.status).size(), tab.count) << tab.status;
    EXPECT_EQ(kds_orders("", "&limit=1").size(), 1u);
    // The orders page reads the newest first, with no status.
    const auto page = srv.get("/api/v1/kds/orders?limit=200&outlet_id=" + pusat, kasir, at);
    // This request leaves the status parameter out altogether. The same two orders come back with
    // the later one first, the reverse of the open-orders list above.
    EXPECT_EQ(page.body["total"], 2);
    EXPECT_EQ(page.body["data"][0]["transaction_id"], second["id"]);
}

TEST_F(Kitchen, ItemsMoveTheOrderAndAReadyOrderReadiesItsItems) {
    const json one = kitchen_order_of(send_order("1", {1, 1})["id"]);
    const std::string a = one["items"][0]["id"], b = one["items"][1]["id"];
    // Only one of the two items starts cooking, and that is enough to take the whole order from
    // pending to preparing.
    ASSERT_EQ(kds_put("items", a, "preparing").status, 200);
    EXPECT_EQ(kitchen_order_of(one["transaction_id"])["status"], "preparing");
    // The steps share one order and run in sequence, so each answer depends on the ones before.
    // Item a is already preparing, hence 409 for the repeat; pending and done are not accepted as
    // targets for an item, hence 422; an unknown item gives 404.
    const struct {
        std::string item;
        std::string status;
        int answer;
    } steps[] = {
        {a, "preparing", 409}, {a, "pending", 422}, {a, "ready", 200},
        {a, "ready", 409},     {b, "done", 422},    {"no-such-item", "ready", 404},
    };
    for (const auto& s : steps)
        EXPECT_EQ(kds_put("items", s.item, s.status).status, s.answer) << s.item << " " << s.status;
    // Item a is ready and b untouched: the refused steps changed nothing, and one ready item of
    // two does not finish the order.
    EXPECT_EQ(kitchen_order_of(one["transaction_id"])["items_ready"], 1);
    // The last item ready makes the order ready.
    ASSERT_EQ(kds_put("items", b, "ready").status, 200);
    EXPECT_EQ(kitchen_order_of(one["transaction_id"])["status"], "ready");

    const json two = kitchen_order_of(send_order("2", {1, 1})["id"]);
    // Goes straight from pending to ready without a preparing step; the order's status is then
    // carried down to both items.
    ASSERT_EQ(kds_put("orders", two["id"], "ready").status, 200);
    const json ready = kitchen_order_of(two["transaction_id"]);
    EXPECT_EQ(ready["items_ready"], 2);
    for (const auto& item : ready["items"]) EXPECT_EQ(item["status"], "ready");
    // The items were readied through the order, and a further ready on one of them is refused just
    // as if it had been set by itself.
    EXPECT_EQ(kds_put("items", ready["items"][0]["id"], "ready").status, 409);
}

TEST_F(Kitchen, OrderStepsGoForwardOnly) {
    const std::string id = kitchen_order_of(send_order("1")["id"])["id"];
    // Run in sequence on one order. A 422 marks a status that cannot be asked for at all, a 409
    // one that does not fit the present state: served is refused while the order is pending but
    // accepted once it is ready, and cancelled is refused after ready.
    const struct {
        std::string status;
        int answer;
    } steps[] = {
        {"served", 409},    {"pending", 422},   {"cooking", 422},
        {"preparing", 200}, {"preparing", 409}, {"ready", 200},
        {"cancelled", 409}, {"served", 200},    {"ready", 409},
    };
    for (const auto& s : steps) {
        const auto r = kds_put("orders", id, s.status);
        EXPECT_EQ(r.status, s.answer) << s.status << " " << r.raw;
    }
    // The refused ready at the end of the table must have left the order served.
    EXPECT_EQ(kds_orders("served").size(), 1u);
    // More food for a served order puts it back on the stove.
    const std::string txn = kds_orders("served")[0]["transaction_id"];
    ASSERT_EQ(srv.post("/api/v1/orders/" + txn + "/add-items",
                       {{"items", {{{"variant_id", variants[1]}, {"quantity", 1}}}}}, kasir, at)
                  .status,
              200);
    // The order returns to preparing, not pending. The item already served still counts as ready
    // and the new one does not, so the count stays at 1.
    EXPECT_EQ(kitchen_order_of(txn)["status"], "preparing");
    EXPECT_EQ(kitchen_order_of(txn)["items_ready"], 1);
}

TEST_F(Kitchen, CancellingVoidsTheUnpaidSaleAndFreesTheTable) {
    const json sent = send_order("1");
    const std::string txn = sent["id"];
    const std::string id = kitchen_order_of(txn)["id"];
    // One request on the kitchen order has to reach three records: the order itself, its sale and
    // the table. The checks below read each of them.
    ASSERT_EQ(kds_put("orders", id, "cancelled").status, 200);
    const auto sale = srv.get("/api/v1/transactions/" + txn, kasir, at);
    EXPECT_EQ(sale.body["status"], "voided");
    // The last feed entry is compared, because the sale's earlier states may precede it. Devices
    // learn of the void only if it is written to the feed as well as to the sale.
    EXPECT_EQ(pulled("transactions", txn).back()["change_data"]["status"], "voided");
    const json table = table_of("1");
    EXPECT_EQ(table["status"], "available");
    // Both fields must change together: an available table that still pointed to a transaction
    // would contradict itself.
    EXPECT_TRUE(table["current_transaction_id"].is_null());
    EXPECT_EQ(pulled("fnb_tables", table["id"]).back()["change_data"]["status"], "available");
    EXPECT_EQ(kds_orders("cancelled").size(), 1u);
    EXPECT_TRUE(kds_orders("pending,preparing").empty());

    // A paid order is not the kitchen's to void.
    const json paid = send_order("2");
    // Completing the sale leaves its kitchen order in place, so there is still something to try to
    // cancel.
    ASSERT_EQ(srv.post("/api/v1/transactions/" + paid["id"].get<std::string>() + "/complete",
                       json::object(), kasir, at)
                  .status,
              200);
    // The refusal must also leave the sale as it was, which the next check reads back as
    // completed.
    EXPECT_EQ(kds_put("orders", kitchen_order_of(paid["id"])["id"], "cancelled").status, 409);
    EXPECT_EQ(
        srv.get("/api/v1/transactions/" + paid["id"].get<std::string>(), kasir, at).body["status"],
        "completed");
}

TEST_F(Kitchen, TheSummaryCountsOpenOrdersAndTimesTodaysPreparation) {
    const std::string a = kitchen_order_of(send_order("1")["id"])["id"];
    const std::string b = kitchen_order_of(send_order("2")["id"])["id"];
    // This order is left pending to fill that count; the lookup's result is dropped, but it still
    // fails the test if the order is absent.
    kitchen_order_of(send_order("3")["id"]);
    srv.advance_clock(120);
    ASSERT_EQ(kds_put("orders", a, "ready").status, 200);
    srv.advance_clock(60);
    // Order b is started and readied at the same moment, 180 seconds after it was sent. This
    // separates time since arrival from time since the preparing step, which would be 0.
    ASSERT_EQ(kds_put("orders", b, "preparing").status, 200);
    ASSERT_EQ(kds_put("orders", b, "ready").status, 200);
    ASSERT_EQ(kds_put("orders", b, "served").status, 200);
    const auto summary = srv.get("/api/v1/kds/summary?outlet_id=" + pusat, kasir, at);
    ASSERT_EQ(summary.status, 200) << summary.raw;
    // Order a took 120 seconds and b 120 + 60 = 180, so the average is (120 + 180) / 2 = 150. The
    // third order is not ready and adds nothing to it, while b still counts after being served.
    // Comparing the whole body also catches a field added or lost.
    EXPECT_EQ(
        summary.body,
        (json{
            {"pending", 1}, {"preparing", 0}, {"ready", 1}, {"served", 1}, {"avg_prep_sec", 150}}));
}

TEST_F(Kitchen, AnotherOrganisationSeesAndMovesNothing) {
    const std::string id = kitchen_order_of(send_order("1")["id"])["id"];
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    // Naming a foreign outlet is answered with 403, whereas a foreign order's id in the path gives
    // 404, as though there were no such order.
    EXPECT_EQ(srv.get("/api/v1/kds/orders?outlet_id=" + pusat, other).status, 403);
    EXPECT_EQ(srv.put("/api/v1/kds/orders/" + id + "/status", {{"status", "ready"}}, other).status,
              404);
    // The cashier works at KSP only.
    EXPECT_EQ(srv.get("/api/v1/kds/orders?outlet_id=" + utara, kasir).status, 403);
}

}  // namespace
}  // namespace quilby::server::testing
