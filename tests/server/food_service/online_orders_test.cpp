// Online orders over real HTTP: the platforms' orders arriving through the test control, the
// list's filters, the steps and their refusals, the kitchen order and the sale an accepted order
// makes, the sale's end when the order completes or is cancelled, and a manual order's money.
#include <set>

#include "api/cashier_common.hpp"
#include "server/food_service/food_fixture.hpp"
#include "server/food_service/stream_client.hpp"

namespace quilby::server::testing {
namespace {

// Adds the steps of an online order to the shared fixture. An order comes in through inject, is
// accepted, rejected or cancelled through step, and is moved along the kitchen and delivery states
// through move. Both return the raw answer, so a test can check refusals too. Once accepted, the
// order carries a transaction_id, which leads to its sale and its kitchen order.
class OnlineOrders : public FoodService {
  protected:
    // The outlet and platform are written over whatever extra holds, so an injected order belongs
    // to the fixture's main outlet. The request carries no token, as it stands for the platform
    // and not for a user.
    json inject(const std::string& platform, json extra = json::object()) {
        extra["outlet_id"] = pusat;
        extra["platform"] = platform;
        const auto r = srv.post("/api/v1/test/online-orders", extra);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body;
    }
    // The default body is a null value, which is replaced by an empty object so that the request
    // still sends a JSON object.
    Answer step(const std::string& id, const std::string& action, const json& body = {}) {
        return srv.post("/api/v1/online-orders/" + id + "/" + action,
                        body.is_null() ? json::object() : body, kasir, at);
    }
    Answer move(const std::string& id, const std::string& status) {
        return srv.put("/api/v1/online-orders/" + id + "/status", {{"status", status}}, kasir, at);
    }
    // Reads the order afresh; a value returned by inject dates from before acceptance and does not
    // show the later transaction_id.
    json order(const std::string& id) {
        const auto r = srv.get("/api/v1/online-orders/" + id, kasir, at);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    json sale(const std::string& id) {
        const auto r = srv.get("/api/v1/transactions/" + id, owner, at);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    // Asks for a large page so that the variant is found among the rows. A missing row records a
    // failure and gives -1.
    double stock_of(const std::string& variant) {
        const auto r = srv.get("/api/v1/inventory?per_page=500&outlet_id=" + pusat, kasir, at);
        for (const auto& row : r.body["data"])
            if (row["variant_id"] == variant) return row["quantity"].get<double>();
        ADD_FAILURE() << "no stock row for " << variant;
        return -1;
    }
};

TEST_F(OnlineOrders, AnInjectedOrderArrivesNewWithItsMoneyFilled) {
    const json o = inject("grabfood", {{"items", {{{"variant_id", variants[0]}, {"quantity", 2}}}},
                                       {"commission_rate", 25}});
    EXPECT_EQ(o["status"], "new");
    EXPECT_EQ(o["platform"], "grabfood");
    EXPECT_TRUE(o["order_number"].get<std::string>().starts_with("ONL-"));
    ASSERT_EQ(o["items"].size(), 1u);
    // The line total is taken from the answer, because the price belongs to the outlet's data and
    // is not set by this test. The other amounts are derived from it.
    const int64_t subtotal = o["items"][0]["total"];
    EXPECT_EQ(o["subtotal"], subtotal);
    // Adding 50 before the division by 100 rounds half up in whole numbers: a subtotal of 10002 at
    // 25% gives (250050 + 50) / 100 = 2501, from 2500.5.
    EXPECT_EQ(o["commission_amount"], (subtotal * 25 + 50) / 100);
    // The net is the subtotal less the commission. Fees and discount enter the customer's total
    // below instead, and the commission does not touch that total.
    EXPECT_EQ(o["net_revenue"], subtotal - o["commission_amount"].get<int64_t>());
    EXPECT_EQ(o["total"], subtotal + o["delivery_fee"].get<int64_t>() +
                              o["platform_fee"].get<int64_t>() -
                              o["discount_amount"].get<int64_t>());
    // A manual order has its own endpoint, so the platform control refuses that name, along with
    // an unknown platform and an empty one.
    for (const char* p : {"manual", "tokopedia", ""})
        EXPECT_EQ(
            srv.post("/api/v1/test/online-orders", {{"outlet_id", pusat}, {"platform", p}}).status,
            422)
            << p;
}

TEST_F(OnlineOrders, EmptyFiltersAreNoFiltersAndTheSummaryCountsEachStatus) {
    const json a = inject("gofood", {{"customer_name", "Sari Wijaya"}});
    const json b = inject("shopeefood");
    // One order stays new and the other becomes accepted, so the status filter and the summary
    // have two states to tell apart.
    ASSERT_EQ(step(b["id"], "accept").status, 200);
    // Collects the ids into a set, so these checks depend on which orders match and not on how the
    // list is sorted.
    const auto ids = [&](const std::string& query) {
        const auto r = srv.get("/api/v1/online-orders?outlet_id=" + pusat + query, kasir, at);
        EXPECT_EQ(r.status, 200) << r.raw;
        std::set<std::string> out;
        for (const auto& o : r.body["data"]) out.insert(o["id"]);
        return out;
    };
    const std::set<std::string> both{a["id"], b["id"]};
    EXPECT_EQ(ids("&status=&platform=&search="), both);
    // The filters left empty must not narrow the result, while the one with a value still does.
    EXPECT_EQ(ids("&status=new&platform=&search="), std::set<std::string>{a["id"]});
    EXPECT_EQ(ids("&status=&platform=shopeefood"), std::set<std::string>{b["id"]});
    // The search looks at the customer's name and ignores case: wijaya finds Sari Wijaya.
    EXPECT_EQ(ids("&search=wijaya"), std::set<std::string>{a["id"]});
    // A value that would change the SQL is only a value.
    EXPECT_TRUE(ids("&status=new'%20OR%20'1'='1").empty());

    const auto sum = srv.get("/api/v1/online-orders/summary?outlet_id=" + pusat, kasir, at);
    ASSERT_EQ(sum.status, 200) << sum.raw;
    EXPECT_EQ(sum.body["total"], 2);
    EXPECT_EQ(sum.body["new"], 1);
    EXPECT_EQ(sum.body["accepted"], 1);
    // A status without orders is reported as 0.
    EXPECT_EQ(sum.body["cancelled"], 0);
    const auto list = srv.get("/api/v1/online-orders?outlet_id=" + pusat, kasir, at);
    // The list gives a count in place of the lines themselves. Neither inject call named items, so
    // the two come from the test control.
    EXPECT_EQ(list.body["data"][0]["item_count"], 2);
    EXPECT_FALSE(list.body["data"][0].contains("items"));
}

TEST_F(OnlineOrders, AcceptingSendsThePlatformsPaidSaleToTheKitchen) {
    StreamClient stream;
    // Opened before the order is accepted, so that the kitchen event is not missed.
    ASSERT_EQ(stream.open(srv.port(), "/api/v1/kds/stream?outlet_id=" + pusat,
                          {{"Authorization", "Bearer " + kasir}}),
              200);
    // The order names no commission rate; the 20% expected in the sale's notes is what it gets
    // without one.
    const json o = inject("gofood", {{"items", {{{"variant_id", variants[1]}, {"quantity", 3}}}},
                                     {"customer_name", "Rudi"}});
    const auto accepted = step(o["id"], "accept");
    ASSERT_EQ(accepted.status, 200) << accepted.raw;
    EXPECT_EQ(accepted.body["status"], "accepted");
    // Acceptance records both the time and the person, here the cashier whose token made the
    // request.
    EXPECT_FALSE(accepted.body["accepted_at"].is_null());
    EXPECT_EQ(accepted.body["accepted_by_name"], "Dewi Lestari");
    const std::string txn = accepted.body["transaction_id"];

    const json s = sale(txn);
    // The sale is still pending although it already has its payment: the platform has taken the
    // money, but the sale is completed only when the order is.
    EXPECT_EQ(s["status"], "pending");
    EXPECT_EQ(s["source"], "online");
    EXPECT_EQ(s["order_type"], "delivery");
    // The sale holds the food alone: its total equals the order's subtotal, with no delivery or
    // platform fee, and no tax is added.
    EXPECT_EQ(s["total"], o["subtotal"]);
    EXPECT_EQ(s["tax_amount"], 0);
    ASSERT_EQ(s["payments"].size(), 1u);
    // The payment method is the platform's name, for the full amount of the sale.
    EXPECT_EQ(s["payments"][0]["method"], "gofood");
    EXPECT_EQ(s["payments"][0]["amount"], o["subtotal"]);
    // The orders page splits these notes at " | ".
    const std::string notes = s["notes"];
    // The commission and net shown here are the order's own amounts, run through rupiah_text, so
    // the notes cannot drift from the order. The customer's name comes last.
    EXPECT_EQ(notes, "[GoFood] " + o["order_number"].get<std::string>() +
                         " | Komisi 20%: " + rupiah_text(o["commission_amount"].get<double>()) +
                         " | Net: " + rupiah_text(o["net_revenue"].get<double>()) + " | Rudi");
    ASSERT_EQ(s["items"].size(), 1u);
    EXPECT_EQ(s["items"][0]["unit_price"], o["items"][0]["unit_price"]);
    EXPECT_EQ(s["items"][0]["quantity"], 3);

    // The kitchen order hangs on the same transaction id, so an online order reaches the cooks the
    // way a dine-in one does.
    const json kitchen = kitchen_order_of(txn);
    EXPECT_EQ(kitchen["source"], "online");
    EXPECT_EQ(kitchen["items"].size(), 1u);
    // Waits for this kitchen order's id rather than for some event, so the check below reads text
    // that is certain to include its announcement.
    const std::string& text = stream.read_until([&](const std::string& t) {
        return t.find(kitchen["id"].get<std::string>()) != std::string::npos;
    });
    EXPECT_NE(text.find("event: kds.order.created"), std::string::npos) << text;
    // The sale made by acceptance must also be in the change feed, so that devices receive it.
    EXPECT_FALSE(pulled("transactions", txn).empty());
}

TEST_F(OnlineOrders, EachStepStampsItsTimeAndOtherStepsAreRefused) {
    const json o = inject("gofood", {{"items", {{{"variant_id", variants[2]}, {"quantity", 1}}}}});
    const std::string id = o["id"];
    // From new only acceptance or rejection; every other step is a conflict.
    for (const auto& st : {"preparing", "ready", "picked_up", "completed", "new", "cancelled"})
        EXPECT_EQ(move(id, st).status, 409) << st;
    // A new order is turned down with reject, not cancel; cancelling is for one that has been
    // accepted.
    EXPECT_EQ(step(id, "cancel").status, 409);
    // An unknown status is a bad value, 422, while a known one that does not fit the present state
    // is a conflict, 409.
    EXPECT_EQ(move(id, "somewhere").status, 422);
    ASSERT_EQ(step(id, "accept").status, 200);
    // A second acceptance must be refused, since accepting creates a sale.
    EXPECT_EQ(step(id, "accept").status, 409);
    EXPECT_EQ(step(id, "reject", {{"reason", "habis"}}).status, 409);
    EXPECT_EQ(move(id, "ready").status, 409);  // not cooking yet
    // Walks the steps in their required sequence and pairs each status with the time field it must
    // fill.
    for (const auto& [status, stamp] :
         {std::pair{"preparing", "preparing_at"}, std::pair{"ready", "ready_at"},
          std::pair{"picked_up", "picked_up_at"}}) {
        const auto r = move(id, status);
        ASSERT_EQ(r.status, 200) << r.raw;
        EXPECT_EQ(r.body["status"], status);
        EXPECT_FALSE(r.body[stamp].is_null()) << stamp;
    }
    // Steps do not run backwards: an order already picked up cannot return to cooking.
    EXPECT_EQ(move(id, "preparing").status, 409);

    // Read just before completion, when the order has already been accepted and picked up, so the
    // fall of 1 checked below belongs to the completing step.
    const double before = stock_of(variants[2]);
    const auto done = move(id, "completed");
    ASSERT_EQ(done.status, 200) << done.raw;
    EXPECT_FALSE(done.body["completed_at"].is_null());
    // Completed is final. Naming completed itself in the list also shows that a repeat is refused,
    // so the sale cannot be completed twice.
    for (const auto& st : {"preparing", "ready", "picked_up", "completed", "cancelled"})
        EXPECT_EQ(move(id, st).status, 409) << st;
    EXPECT_EQ(step(id, "cancel").status, 409);

    // The sale completed: stock left, the books hold it with the platform's money in 1104.
    const std::string txn = done.body["transaction_id"];
    EXPECT_EQ(sale(txn)["status"], "completed");
    EXPECT_DOUBLE_EQ(stock_of(variants[2]), before - 1);
    // The report covers one account, so finding the sale's number in the raw text shows that the
    // sale was posted there.
    const auto ledger =
        srv.get("/api/v1/accounting/reports/general-ledger?account_code=1104", owner, at);
    ASSERT_EQ(ledger.status, 200) << ledger.raw;
    EXPECT_NE(ledger.raw.find(sale(txn)["transaction_number"].get<std::string>()),
              std::string::npos)
        << ledger.raw;
}

TEST_F(OnlineOrders, PickupOrdersCompleteFromReady) {
    // The order type decides the last step: a pickup order has no courier, so ready leads directly
    // to completed.
    const json o = inject("shopeefood", {{"order_type", "pickup"}});
    ASSERT_EQ(step(o["id"], "accept").status, 200);
    // The sale has its own word for the type: a pickup order becomes a takeaway sale, where a
    // delivery order stays delivery.
    EXPECT_EQ(sale(order(o["id"])["transaction_id"])["order_type"], "takeaway");
    ASSERT_EQ(move(o["id"], "preparing").status, 200);
    ASSERT_EQ(move(o["id"], "ready").status, 200);
    const auto done = move(o["id"], "completed");
    ASSERT_EQ(done.status, 200) << done.raw;
    // The skipped step leaves its time empty instead of being filled in on completion.
    EXPECT_TRUE(done.body["picked_up_at"].is_null());
}

TEST_F(OnlineOrders, RejectionNeedsAReasonAndMakesNoSale) {
    const json o = inject("gofood");
    // A reason made of spaces counts as no reason. Both refusals must leave the order new, or the
    // proper rejection after them would fail.
    for (const json& body : {json::object(), json{{"reason", "   "}}})
        EXPECT_EQ(step(o["id"], "reject", body).status, 422) << body;
    const auto r = step(o["id"], "reject", {{"reason", "Bahan habis"}});
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["status"], "rejected");
    EXPECT_EQ(r.body["reject_reason"], "Bahan habis");
    EXPECT_FALSE(r.body["rejected_at"].is_null());
    // The sale is made on acceptance, so a rejected order has none to void, and acceptance is
    // refused from here on.
    EXPECT_TRUE(r.body["transaction_id"].is_null());
    EXPECT_EQ(step(o["id"], "accept").status, 409);
}

TEST_F(OnlineOrders, CancellingVoidsTheSaleAndTheKitchenDropsIt) {
    // A threshold that would ask a PIN of a cashier's void: the platform's cancellation is not
    // the cashier's correction of taken money.
    ASSERT_EQ(
        srv.put("/api/v1/settings/void-approval-threshold", {{"void_approval_threshold", 1}}, owner)
            .status,
        200);
    const json o = inject("grabfood");
    ASSERT_EQ(step(o["id"], "accept").status, 200);
    // Moved on to preparing first, to show that an order can be cancelled while it is being
    // cooked.
    ASSERT_EQ(move(o["id"], "preparing").status, 200);
    // The cashier sends no PIN, and with the threshold at 1 the cancellation must still go
    // through.
    const auto r = step(o["id"], "cancel", {{"reason", "Dibatalkan kasir"}});
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["status"], "cancelled");
    EXPECT_EQ(r.body["cancel_reason"], "Dibatalkan kasir");
    EXPECT_FALSE(r.body["cancelled_at"].is_null());
    // Cancelling has to reach the sale, its payment and the kitchen order together; a payment left
    // standing would count money for a voided sale.
    const json s = sale(r.body["transaction_id"]);
    EXPECT_EQ(s["status"], "voided");
    EXPECT_EQ(s["payments"][0]["status"], "voided");
    EXPECT_EQ(kitchen_order_of(r.body["transaction_id"])["status"], "cancelled");
    // Cancelled is final as well: the kitchen steps that were open before are now conflicts.
    EXPECT_EQ(move(o["id"], "ready").status, 409);

    // Cancelling without a reason records the plain one; an order the kitchen voided first
    // still cancels.
    const json k = inject("gofood");
    ASSERT_EQ(step(k["id"], "accept").status, 200);
    // The order is read again because k was taken before acceptance and has no transaction id yet.
    const json ticket = kitchen_order_of(order(k["id"])["transaction_id"]);
    // This voids the sale from the kitchen side. The online order's own cancel then meets a sale
    // that is already voided and must still answer 200.
    ASSERT_EQ(kds_put("orders", ticket["id"], "cancelled").status, 200);
    const auto again = step(k["id"], "cancel");
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["cancel_reason"], "Dibatalkan");
}

TEST_F(OnlineOrders, AManualOrderComputesItsMoneyAndRoundsTheCommissionHalfUp) {
    // The template for this test: the loops below change copies of it. Its line has a typed name
    // and price and no variant, which a manual order allows.
    const json body = {
        {"platform", "gofood"},
        {"order_type", "delivery"},
        {"customer_name", "Sinta"},
        {"delivery_fee", 8000},
        {"commission_rate", 12.5},
        {"items", {{{"product_name", "Nasi Goreng"}, {"quantity", 1}, {"unit_price", 10001}}}}};
    const auto r = srv.post("/api/v1/online-orders", body, kasir, at);
    ASSERT_EQ(r.status, 201) << r.raw;
    EXPECT_EQ(r.body["status"], "new");
    EXPECT_EQ(r.body["subtotal"], 10001);
    EXPECT_EQ(r.body["commission_amount"], 1250);  // 1,250.125
    // 10001 - 1250 = 8751, with the delivery fee left out.
    EXPECT_EQ(r.body["net_revenue"], 8751);
    // 10001 + 8000 = 18001: the customer pays the delivery fee on top, and the commission does not
    // show in the total.
    EXPECT_EQ(r.body["total"], 18001);
    EXPECT_EQ(r.body["items"][0]["variant_id"], nullptr);

    // The first three land exactly on a half: 4 at 12.5% is 0.5 and becomes 1, 1000 at 20.05% is
    // 200.5 and becomes 201, 3 at 50% is 1.5 and becomes 2. The last two are the ends of the
    // range, 0% and 100%.
    const struct {
        double subtotal, rate;
        int64_t commission;
    } halves[] = {{4, 12.5, 1}, {1000, 20.05, 201}, {3, 50, 2}, {10001, 0, 0}, {999, 100, 999}};
    for (const auto& h : halves) {
        json b = body;
        b["commission_rate"] = h.rate;
        // The quantity is 1, so the unit price is also the subtotal on which the commission is
        // reckoned.
        b["items"][0]["unit_price"] = h.subtotal;
        const auto m = srv.post("/api/v1/online-orders", b, kasir, at);
        ASSERT_EQ(m.status, 201) << m.raw;
        EXPECT_EQ(m.body["commission_amount"], h.commission) << h.subtotal << " at " << h.rate;
    }

    // A free-typed line reaches the kitchen under its own name and price.
    const auto accepted = step(r.body["id"], "accept");
    ASSERT_EQ(accepted.status, 200) << accepted.raw;
    // With no variant to look up, the sale's line must take its name and price from the order.
    const json s = sale(accepted.body["transaction_id"]);
    EXPECT_EQ(s["items"][0]["product_name"], "Nasi Goreng");
    EXPECT_EQ(s["items"][0]["unit_price"], 10001);

    // Each patch spoils one thing in an otherwise valid order, so the 422 can be traced to it. A
    // quantity of 1.5 is refused here, although an order sent from the till may hold one.
    const struct {
        json patch;
    } wrong[] = {
        {{{"platform", "tokopedia"}}},
        {{{"order_type", "dine_in"}}},
        {{{"commission_rate", 101}}},
        {{{"delivery_fee", -1}}},
        {{{"items", json::array()}}},
        {{{"items", {{{"product_name", ""}, {"quantity", 1}, {"unit_price", 1}}}}}},
        {{{"items", {{{"product_name", "A"}, {"quantity", 0}, {"unit_price", 1}}}}}},
        {{{"items", {{{"product_name", "A"}, {"quantity", 1.5}, {"unit_price", 1}}}}}},
        {{{"items",
           {{{"product_name", "A"}, {"quantity", 1}, {"unit_price", 1}, {"variant_id", "x"}}}}}},
    };
    for (const auto& w : wrong) {
        json b = body;
        // The update replaces top-level keys whole, so a patch with items swaps the entire list
        // and leaves the other fields valid.
        b.update(w.patch);
        EXPECT_EQ(srv.post("/api/v1/online-orders", b, kasir, at).status, 422) << w.patch;
    }
    // The cashier works at one outlet only.
    json elsewhere = body;
    elsewhere["outlet_id"] = utara;
    // The outlet header is left out, so the outlet named in the body is what the request is judged
    // by.
    EXPECT_EQ(srv.post("/api/v1/online-orders", elsewhere, kasir).status, 403);
}

TEST_F(OnlineOrders, OrdersOfAnotherOutletOrOrganisationAreOutOfReach) {
    // Posted directly, because inject would put the order in the fixture's main outlet.
    const auto r =
        srv.post("/api/v1/test/online-orders", {{"outlet_id", utara}, {"platform", "gofood"}});
    ASSERT_EQ(r.status, 201) << r.raw;
    const std::string id = r.body["id"];
    // The header names the cashier's own outlet, yet the order's outlet decides: reading and
    // accepting are both refused with 403.
    EXPECT_EQ(srv.get("/api/v1/online-orders/" + id, kasir, at).status, 403);
    EXPECT_EQ(step(id, "accept").status, 403);
    EXPECT_EQ(srv.get("/api/v1/online-orders?outlet_id=" + utara, kasir).status, 403);
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    // For another organisation the order answers 404, not the 403 given to a colleague from a
    // different outlet, and the same holds for accepting it.
    EXPECT_EQ(srv.get("/api/v1/online-orders/" + id, other).status, 404);
    EXPECT_EQ(srv.post("/api/v1/online-orders/" + id + "/accept", json::object(), other).status,
              404);
}

}  // namespace
}  // namespace quilby::server::testing
