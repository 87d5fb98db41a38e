// Stock transfers over real HTTP: both outlets' stock over the whole path, the receipt's clamp
// and its loss journal, who may approve, send and receive, retries that book once, the
// direction of the list, and the event every change publishes.
#include <regex>
#include <set>

#include "server/catalogue/stock_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Drives transfers between the two demo outlets through the HTTP API and checks stock, loss
// journals, access and events at each step. A transfer goes from draft to approved, in transit,
// and received in full or in part; it leaves the sender's stock on dispatch and enters the
// receiver's on receipt. draft() and in_transit() bring one to a given step, act() and receive()
// move it further, and line() picks a variant out of an answer. The steps must come in that order,
// as one taken too early or twice is refused.
class Transfers : public StockFixture {
  protected:
    void SetUp() override {
        StockFixture::SetUp();
        // 20 at KSP at 5,000 (the outlet's own cost), 5 at KSU; 6 at KSP at 1,000.
        a = product("Transfer A", 4000, 20, 5);
        b = product("Transfer B", 1000, 6);
        // A costs 4,000 as a product but 5,000 at KSP, so a wrong choice of cost shows: 10 sent
        // would be worth 40,000 instead of 50,000. The organisation id is copied from the outlet's
        // own row.
        srv.sql(
            "INSERT INTO outlet_products (id, outlet_id, variant_id, cost_override, org_id) "
            "SELECT 'op-ta', ?, ?, 5000, org_id FROM outlets WHERE id = ?",
            {{pusat, a, pusat}});
    }

    Answer create(const json& body, const std::string& token) {
        return srv.post("/api/v1/inventory/transfers", body, token);
    }
    // A draft KSP → KSU of 10 A and 2 B.
    std::string draft(const std::string& token = {}) {
        // Both lines matter later: a receipt has to name A and B, which is why receive() takes two
        // quantities.
        const auto r = create({{"from_outlet_id", pusat},
                               {"to_outlet_id", utara},
                               {"notes", "Stock Lebaran"},
                               {"expected_delivery", "2030-01-05"},
                               {"items",
                                {{{"variant_id", a}, {"quantity_sent", 10}},
                                 {{"variant_id", b}, {"quantity_sent", 2}}}}},
                              token.empty() ? owner : token);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body.value("id", "");
    }
    Answer act(const std::string& id, const std::string& action, const std::string& token,
               const json& body = json::object()) {
        return srv.post("/api/v1/inventory/transfers/" + id + "/" + action, body, token);
    }
    // Approval has to come before dispatch, which a draft refuses. On return, 10 A and 2 B have
    // already left KSP and have not reached KSU.
    std::string in_transit() {
        const std::string id = draft();
        EXPECT_EQ(act(id, "approve", owner).status, 200);
        EXPECT_EQ(act(id, "dispatch", owner).status, 200);
        return id;
    }
    // Reports what arrived for both lines of draft(). A transfer with other lines needs act() with
    // a body of its own.
    Answer receive(const std::string& id, double got_a, double got_b,
                   const std::string& token = {}) {
        return act(id, "receive", token.empty() ? owner : token,
                   {{"items",
                     {{{"variant_id", a}, {"quantity_received", got_a}},
                      {{"variant_id", b}, {"quantity_received", got_b}}}}});
    }
    // Works on the detail answer and on the answers of the steps alike, as they hold the same list
    // of items; null when the variant has no line.
    json line(const json& detail, const std::string& variant) {
        for (const auto& i : detail["items"])
            if (i["variant_id"] == variant) return i;
        return nullptr;
    }

    std::string a, b;
};

TEST_F(Transfers, StockOfBothOutletsOverTheWholePath) {
    const std::string id = draft();
    auto d = srv.get("/api/v1/inventory/transfers/" + id, owner).body;
    EXPECT_EQ(d["transfer"]["status"], "draft");
    // The code is given out on approval, so a draft has an empty one.
    EXPECT_EQ(d["transfer"]["code"], "");
    EXPECT_EQ(d["transfer"]["from_outlet_name"], "Kopi Senja Pusat");
    EXPECT_EQ(d["transfer"]["to_outlet_name"], "Kopi Senja Utara");
    EXPECT_EQ(d["transfer"]["expected_delivery"], "2030-01-05");
    EXPECT_EQ(line(d, a)["product_name"], "Transfer A");
    EXPECT_EQ(line(d, a)["quantity_sent"], 10);
    // Null means not yet received; a receipt of nothing would be 0.
    EXPECT_TRUE(line(d, a)["quantity_received"].is_null());

    const auto approved = act(id, "approve", owner);
    ASSERT_EQ(approved.status, 200) << approved.raw;
    EXPECT_EQ(approved.body["transfer"]["status"], "approved");
    EXPECT_TRUE(std::regex_match(approved.body["transfer"]["code"].get<std::string>(),
                                 std::regex(R"(TRF-KSP-\d{8}-001)")))
        << approved.body["transfer"]["code"];
    EXPECT_FALSE(approved.body["transfer"]["approved_at"].is_null());
    // Approval moves no stock.
    EXPECT_EQ(stock(a, pusat), 20);

    const auto sent = act(id, "dispatch", owner);
    ASSERT_EQ(sent.status, 200) << sent.raw;
    EXPECT_EQ(sent.body["transfer"]["status"], "in_transit");
    // 10 × 5,000 (the sender's own cost) + 2 × 1,000.
    EXPECT_EQ(sent.body["total_value"], 52000);
    EXPECT_EQ(sent.body["transfer"]["total_value"], 52000);
    EXPECT_EQ(line(sent.body, a)["unit_cost"], 5000);
    EXPECT_EQ(line(sent.body, a)["line_value"], 50000);
    EXPECT_EQ(stock(a, pusat), 10);
    EXPECT_EQ(stock(b, pusat), 4);
    // While the goods travel they are in neither outlet's stock: KSP is down by 10 and KSU still
    // has its own 5.
    EXPECT_EQ(stock(a, utara), 5);
    EXPECT_EQ(movements(a, pusat).back(), "transfer_out -10");

    // 8 of 10 A at 5,000 arrive, and both B: a loss of 10,000.
    const auto got = receive(id, 8, 2);
    ASSERT_EQ(got.status, 200) << got.raw;
    // The missing 2 are valued at the sender's 5,000, the cost shown on the line at dispatch.
    EXPECT_EQ(got.body["loss_value"], 10000);
    EXPECT_EQ(got.body["transfer"]["status"], "partially_received");
    EXPECT_EQ(line(got.body, a)["quantity_received"], 8);
    EXPECT_EQ(line(got.body, a)["lost_qty"], 2);
    EXPECT_EQ(line(got.body, b)["lost_qty"], 0);
    EXPECT_EQ(stock(a, utara), 13);
    EXPECT_EQ(stock(b, utara), 2);
    EXPECT_EQ(stock(a, pusat), 10);
    EXPECT_EQ(movements(a, utara).back(), "transfer_in 8");

    const auto booked = journals("stock_transfer");
    // The single entry comes from the loss at receipt. Moving the goods between outlets books none
    // of this type, and the loss falls on the sender, KSP.
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0]["source_id"], id);
    EXPECT_EQ(booked[0]["outlet_id"], pusat);
    EXPECT_EQ(lines_of(booked[0]), (Lines{{"5100", {10000, 0}}, {"1400", {0, 10000}}}));

    // A retried receipt is refused and books nothing more.
    EXPECT_EQ(receive(id, 8, 2).status, 409);
    EXPECT_EQ(journals("stock_transfer").size(), 1u);
    EXPECT_EQ(stock(a, utara), 13);
}

// Each case sends 10 A. An entry of 12 is cut to 10, and −1 is raised to 0, so the whole 50,000 is
// lost; 9.5 loses 0.5 × 5,000 = 2,500.
TEST_F(Transfers, WhatArrivesIsHeldBetweenNothingAndWhatWasSent) {
    struct Case {
        double entered, stored;
        std::string status;
        double loss;
    };
    const std::vector<Case> cases = {
        {12, 10, "received", 0},
        {10, 10, "received", 0},
        {9.5, 9.5, "partially_received", 2500},
        {-1, 0, "partially_received", 50000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        // KSU keeps what each case delivers, so the check uses the growth and not a fixed stock.
        const double before = stock(a, utara);
        const std::string id = in_transit();
        const auto r = receive(id, c.entered, 2);
        ASSERT_EQ(r.status, 200) << r.raw;
        EXPECT_EQ(line(r.body, a)["quantity_received"].get<double>(), c.stored);
        EXPECT_EQ(r.body["transfer"]["status"], c.status);
        EXPECT_EQ(r.body["loss_value"].get<double>(), c.loss);
        EXPECT_EQ(stock(a, utara), before + c.stored);
        // Puts back the 10 A that were sent. B is not refilled: its 6 are used up after three
        // cases, so the fourth dispatch is expected to succeed with none left at KSP.
        ASSERT_EQ(srv.post("/api/v1/inventory/adjust",
                           {{"variant_id", a}, {"outlet_id", pusat}, {"quantity", 10}}, owner)
                      .status,
                  200);
    }
    // Only the short receipts booked a loss.
    EXPECT_EQ(journals("stock_transfer").size(), 2u);
}

TEST_F(Transfers, OnlyAnOwnerApprovesAndEachOutletDoesItsOwnPart) {
    const std::string id = draft();
    // A cashier, and a manager who holds every permission, are not owners.
    EXPECT_EQ(act(id, "approve", cashier).status, 403);
    // Even "admin.all" does not help here, so approval depends on the role and not on the stored
    // permissions.
    permissions(MANAGER, {"admin.all"});
    EXPECT_EQ(act(id, "approve", manager).status, 403);
    ASSERT_EQ(act(id, "approve", owner).status, 200);
    EXPECT_EQ(act(id, "approve", owner).status, 409);

    // The cashier works at KSP only: it may send from there but not receive at KSU.
    ASSERT_EQ(act(id, "dispatch", cashier).status, 200);
    // Refused for the outlet, not the step: the same receipt succeeds for the manager right after.
    // The stock check in between shows that the refusal moved nothing.
    EXPECT_EQ(receive(id, 10, 2, cashier).status, 403);
    EXPECT_EQ(stock(a, utara), 5);
    ASSERT_EQ(receive(id, 10, 2, manager).status, 200);

    // Back from KSU: the cashier may neither create nor send it.
    const json back = {{"from_outlet_id", utara},
                       {"to_outlet_id", pusat},
                       {"items", {{{"variant_id", a}, {"quantity_sent", 1}}}}};
    EXPECT_EQ(create(back, cashier).status, 403);
    const auto made = create(back, manager);
    ASSERT_EQ(made.status, 201) << made.raw;
    const std::string returned = made.body["id"];
    ASSERT_EQ(act(returned, "approve", owner).status, 200);
    // Dispatch belongs to the sending outlet, now KSU, so the cashier is refused although the
    // goods are bound for KSP.
    EXPECT_EQ(act(returned, "dispatch", cashier).status, 403);
    ASSERT_EQ(act(returned, "dispatch", manager).status, 200);
    // The refusal is 422 and not 403: the cashier may receive at KSP, but the body names B, which
    // this transfer does not carry. The transfer stays open for the correct receipt below.
    EXPECT_EQ(receive(returned, 1, 0, cashier).status, 422);  // no such line as B
    const auto home = act(returned, "receive", cashier,
                          {{"items", {{{"variant_id", a}, {"quantity_received", 1}}}}});
    EXPECT_EQ(home.status, 200) << home.raw;
}

TEST_F(Transfers, TheBodiesAndTheStepsAreChecked) {
    const json one = {{{"variant_id", a}, {"quantity_sent", 1}}};
    // Most rows are 422: no sender, the same outlet twice, no items, a quantity of 0, or one
    // variant on two lines. An outlet or variant that does not exist gives 404, and a date that
    // cannot be read gives 400.
    const std::vector<std::pair<json, int>> cases = {
        {{{"to_outlet_id", utara}, {"items", one}}, 422},
        {{{"from_outlet_id", pusat}, {"to_outlet_id", pusat}, {"items", one}}, 422},
        {{{"from_outlet_id", pusat}, {"to_outlet_id", utara}, {"items", json::array()}}, 422},
        {{{"from_outlet_id", pusat},
          {"to_outlet_id", utara},
          {"items", {{{"variant_id", a}, {"quantity_sent", 0}}}}},
         422},
        {{{"from_outlet_id", pusat},
          {"to_outlet_id", utara},
          {"items",
           {{{"variant_id", a}, {"quantity_sent", 1}}, {{"variant_id", a}, {"quantity_sent", 2}}}}},
         422},
        {{{"from_outlet_id", pusat}, {"to_outlet_id", "elsewhere"}, {"items", one}}, 404},
        {{{"from_outlet_id", pusat},
          {"to_outlet_id", utara},
          {"items", {{{"variant_id", "nope"}, {"quantity_sent", 1}}}}},
         404},
        {{{"from_outlet_id", pusat},
          {"to_outlet_id", utara},
          {"expected_delivery", "besok"},
          {"items", one}},
         400},
    };
    for (const auto& [body, status] : cases) EXPECT_EQ(create(body, owner).status, status) << body;

    const std::string id = draft();
    // A draft can be neither sent nor received; both refusals leave it a draft, so it can still be
    // cancelled below.
    EXPECT_EQ(act(id, "dispatch", owner).status, 409);
    EXPECT_EQ(receive(id, 10, 2).status, 409);
    // A reason that is too short is refused before the state changes.
    EXPECT_EQ(act(id, "cancel", owner, {{"reason", "ab"}}).status, 422);
    const auto cancelled = act(id, "cancel", owner, {{"reason", "salah outlet"}});
    ASSERT_EQ(cancelled.status, 200) << cancelled.raw;
    EXPECT_EQ(cancelled.body["transfer"]["status"], "cancelled");
    EXPECT_EQ(cancelled.body["transfer"]["cancel_reason"], "salah outlet");
    EXPECT_EQ(act(id, "approve", owner).status, 409);
    // Once on the way it can no longer be cancelled.
    const std::string moving = in_transit();
    EXPECT_EQ(act(moving, "cancel", owner, {{"reason", "salah outlet"}}).status, 409);
    // A receipt has to cover the whole transfer: leaving B out is refused and not taken as none
    // received.
    EXPECT_EQ(
        act(moving, "receive", owner, {{"items", {{{"variant_id", a}, {"quantity_received", 1}}}}})
            .status,
        422);
}

TEST_F(Transfers, TheListTakesItsDirectionFromTheOutlet) {
    const std::string out = draft();
    const auto made = create({{"from_outlet_id", utara},
                              {"to_outlet_id", pusat},
                              {"items", {{{"variant_id", a}, {"quantity_sent", 1}}}}},
                             owner);
    ASSERT_EQ(made.status, 201);
    const std::string in = made.body["id"];
    // Returns a set, because the test is about which transfers are listed and not about their
    // order.
    auto ids = [&](const std::string& query, const std::string& token = {}) {
        std::set<std::string> found;
        const auto r =
            srv.get("/api/v1/inventory/transfers" + query, token.empty() ? owner : token);
        EXPECT_EQ(r.status, 200) << r.raw;
        for (const auto& t : r.body["data"]) found.insert(t["id"]);
        return found;
    };
    const std::string at = "?outlet_id=" + pusat;
    EXPECT_EQ(ids(at), (std::set<std::string>{out, in}));
    EXPECT_EQ(ids(at + "&direction=outgoing"), (std::set<std::string>{out}));
    EXPECT_EQ(ids(at + "&direction=incoming"), (std::set<std::string>{in}));
    // The same transfer is incoming for KSP and outgoing for KSU, so the direction has meaning
    // only relative to the outlet asked for.
    EXPECT_EQ(ids("?outlet_id=" + utara + "&direction=outgoing"), (std::set<std::string>{in}));
    EXPECT_EQ(ids(at + "&status=draft"), (std::set<std::string>{out, in}));
    // Both are still drafts, so another status gives an empty list and not an error.
    EXPECT_EQ(ids(at + "&status=approved"), (std::set<std::string>{}));
    // Outlet-less: the outlets the user may see.
    EXPECT_EQ(ids("?direction=incoming"), (std::set<std::string>{out, in}));
    EXPECT_EQ(srv.get("/api/v1/inventory/transfers?direction=sideways", owner).status, 400);
}

TEST_F(Transfers, EveryChangeIsAnnouncedToTheOrganisation) {
    WsClient ws;
    // 101 is the status of a successful WebSocket upgrade. The client connects before the first
    // change, so that the event for the draft is not missed.
    ASSERT_EQ(ws.connect(srv.port(), owner), 101);
    // The event must equal this object exactly: it says that something changed and carries neither
    // an id nor a status.
    const auto announced = [&] {
        const auto event = ws.next_of("stock_transfer.changed");
        return event.has_value() && *event == json{{"type", "stock_transfer.changed"}};
    };
    const std::string id = draft();
    EXPECT_TRUE(announced());
    ASSERT_EQ(act(id, "approve", owner).status, 200);
    EXPECT_TRUE(announced());
    ASSERT_EQ(act(id, "dispatch", owner).status, 200);
    EXPECT_TRUE(announced());
    ASSERT_EQ(receive(id, 10, 2).status, 200);
    EXPECT_TRUE(announced());
    // A refused step is no change.
    EXPECT_EQ(receive(id, 10, 2).status, 409);
    // announced() has already taken one event for each of the four steps, so one arriving now
    // could only come from the refused receipt.
    EXPECT_FALSE(ws.next_of("stock_transfer.changed", 300).has_value());
}

}  // namespace
}  // namespace quilby::server::testing
