// The cashier's server side over real HTTP: shifts and their cash figures, kitchen orders and
// their completion (online and pushed), promotions, customer credit, invoices, loyalty and
// the WhatsApp receipt outbox.
#include "harness.hpp"

namespace quilby::server::testing {
namespace {

// Runs the cashier's requests against a TestServer and reads their effects back through the same
// HTTP API. SetUp signs in the cashier, registers a device and gathers the ids the tests build
// their requests from. A test then acts in one of two ways: it calls an endpoint directly, or it
// pushes change records as the registered device would, often built by `sale`. The effects are
// read from stock, tables and the sync feed. GoogleTest builds a new fixture for each test, so
// server, tokens and clock start afresh and no test sees another's sales.
class Cashier : public ::testing::Test {
  protected:
    // The order matters: the cashier's token is needed for registering the device and listing
    // stock, and the outlet id must be known before the header and the inventory query are built
    // from it. A failed ASSERT here is fatal, so GoogleTest skips the test body instead of running
    // it with half the ids missing.
    void SetUp() override {
        const json login = srv.login("kasir@kopisenja.test", "senja-kasir-2024");
        kasir = login["access_token"];
        org_id = login["user"]["org_id"];
        user_id = login["user"]["id"];
        owner = srv.owner_token();
        pusat = srv.outlet_id("KSP");
        at = {{"X-Outlet-ID", pusat}};
        const auto reg = srv.post("/api/v1/sync/register", {{"device_name", "kasir-1"}}, kasir);
        ASSERT_EQ(reg.status, 201) << reg.raw;
        device = reg.body["device_id"];
        const auto stock = srv.get("/api/v1/inventory?per_page=5&outlet_id=" + pusat, kasir, at);
        ASSERT_EQ(stock.status, 200) << stock.raw;
        // Keeps the order the server lists them in, five at most. Tests use `variants[0]` and
        // `variants[1]`, so the outlet must stock at least two variants.
        for (const auto& row : stock.body["data"]) variants.push_back(row["variant_id"]);
        const auto customers = srv.get("/api/v1/customers?per_page=100", kasir);
        // Keyed by name so that tests can look a customer up with `at`, which throws for a name
        // that is not there. Of two customers with one name, the later in the list would win.
        for (const auto& c : customers.body["data"]) customer_ids[c["name"]] = c["id"];
    }

    // Asks the server anew on each call, so a value taken before an action can be compared with
    // one taken after it. The variant must have a stock row at the outlet, since the first row is
    // read directly.
    double stock_of(const std::string& variant) {
        const auto r =
            srv.get("/api/v1/inventory?variant_id=" + variant + "&outlet_id=" + pusat, kasir, at);
        return r.body["data"][0]["quantity"].get<double>();
    }
    // Table numbers are compared as strings. For an unknown number the test is marked as failed
    // but goes on, with a null value in place of the table.
    json table_of(const std::string& number) {
        const auto r = srv.get("/api/v1/tables?outlet_id=" + pusat, kasir, at);
        for (const auto& t : r.body["data"])
            if (t["table_number"] == number) return t;
        ADD_FAILURE() << "no table " << number;
        return {};
    }
    // Sends the changes in one request under the fixture's device id. Callers look at `conflicts`
    // as well as the status, because that is where a refused change is reported.
    Answer push(const json& changes) {
        return srv.post("/api/v1/sync/push", {{"device_id", device}, {"changes", changes}}, kasir);
    }
    // A sale as the device's writers push it: the sale, then one payment.
    json sale(const std::string& id, double total, const std::string& method,
              const std::string& customer = "") {
        // Both records share one timestamp, and each further sale gets a higher one: the first is
        // stamped 2, the next 3. Tests that write their own changes use fixed values such as 50 or
        // 99 and leave this counter alone.
        const int64_t hlc = ++clock;
        // The transaction stands before the payment that refers to it. The payment's id and the
        // transaction number are both derived from `id`, so ids must differ within a test. With no
        // customer given, `customer_id` is sent as null rather than as an empty string.
        return json::array({{{"table_name", "transactions"},
                             {"record_id", id},
                             {"operation", "insert"},
                             {"hlc_timestamp", hlc},
                             {"change_data",
                              {{"id", id},
                               {"org_id", org_id},
                               {"outlet_id", pusat},
                               {"user_id", user_id},
                               {"customer_id", customer.empty() ? json() : json(customer)},
                               {"transaction_number", "TRX-KSP-" + id},
                               {"status", "completed"},
                               {"subtotal", total},
                               {"total", total},
                               {"created_at", srv_now()},
                               {"completed_at", srv_now()}}}},
                            {{"table_name", "payments"},
                             {"record_id", id + "-pay"},
                             {"operation", "insert"},
                             {"hlc_timestamp", hlc},
                             {"change_data",
                              {{"id", id + "-pay"},
                               {"transaction_id", id},
                               {"method", method},
                               {"amount", total},
                               {"status", "completed"},
                               {"created_at", srv_now()}}}}});
    }
    // Takes the time from the server, so pushed sales are dated by the same clock the server works
    // with. The fixed date stands in when the answer has no `now`.
    std::string srv_now() {
        return srv.get("/api/v1/test/clock").body.value("now", "2026-01-01T00:00:00.000Z");
    }
    // Orders a single line of `variants[0]`, the variant whose stock the callers then watch. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the caller gets the error body.
    json send_order(const std::string& table_id, double qty) {
        const auto r = srv.post("/api/v1/orders/send-to-kitchen",
                                {{"outlet_id", pusat},
                                 {"table_id", table_id},
                                 {"guest_count", 2},
                                 {"order_type", "dine_in"},
                                 {"items", {{{"variant_id", variants[0]}, {"quantity", qty}}}}},
                                kasir, at);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body;
    }
    // Reads the feed from its beginning and keeps the entries for one record in feed order. A
    // record that changed several times can appear several times, so `front()` is its earliest
    // entry and `back()` its latest.
    std::vector<json> pulled(const std::string& table, const std::string& id) {
        const auto r = srv.get("/api/v1/sync/pull?device_id=" + device + "&since_hlc=0", kasir);
        std::vector<json> out;
        for (const auto& c : r.body["changes"])
            if (c["table_name"] == table && c["record_id"] == id) out.push_back(c);
        return out;
    }

    TestServer srv;
    std::string kasir, owner, org_id, user_id, pusat, device;
    // Names the outlet a request is made for; passed along with the calls that work on one outlet.
    Headers at;
    std::vector<std::string> variants;
    std::map<std::string, std::string> customer_ids;
    int64_t clock = 1;
};

// Expected cash is the opening cash plus what was paid in cash: 200000 + 30000 + 12000 = 242000.
// Counting 241000 at the close therefore leaves a difference of -1000.
TEST_F(Cashier, ShiftCloseExpectsOpeningCashPlusCashSalesOnly) {
    auto opened = srv.post("/api/v1/shifts/open", {{"outlet_id", pusat}, {"opening_cash", 200000}},
                           kasir, at);
    ASSERT_EQ(opened.status, 201) << opened.raw;
    // A second opening is refused while a shift is open. Its opening cash of 1 must not replace
    // the first figure, which the expected cash at the close would show.
    EXPECT_EQ(
        srv.post("/api/v1/shifts/open", {{"outlet_id", pusat}, {"opening_cash", 1}}, kasir, at)
            .status,
        409);
    // Moves the server's clock on so that the sales are dated after the opening of the shift.
    srv.advance_clock(60);
    // Two of the four sales are paid in cash. The card and QR sales count towards transactions and
    // revenue but must stay out of the cash figures.
    for (const auto& [id, total, method] :
         {std::tuple{"s1", 30000.0, "cash"}, std::tuple{"s2", 45000.0, "edc_debit"},
          std::tuple{"s3", 12000.0, "cash"}, std::tuple{"s4", 20000.0, "qris_toko"}}) {
        const auto r = push(sale(id, total, method));
        ASSERT_EQ(r.status, 200) << r.raw;
        ASSERT_TRUE(r.body["conflicts"].empty()) << r.raw;
    }
    const auto current = srv.get("/api/v1/shifts/current", kasir, at);
    ASSERT_EQ(current.status, 200);
    EXPECT_EQ(current.body["shift"]["total_transactions"], 4);
    // All four sales: 30000 + 45000 + 12000 + 20000. The cash part below it is 30000 + 12000.
    EXPECT_EQ(current.body["shift"]["total_revenue"], 107000);
    EXPECT_EQ(current.body["shift"]["cash_revenue"], 42000);

    const auto closed = srv.post("/api/v1/shifts/close", {{"closing_cash", 241000}}, kasir, at);
    ASSERT_EQ(closed.status, 200) << closed.raw;
    EXPECT_EQ(closed.body["shift"]["status"], "closed");
    EXPECT_EQ(closed.body["shift"]["expected_cash"], 242000);
    EXPECT_EQ(closed.body["shift"]["cash_difference"], -1000);
    // The feed holds two entries for the shift, one for its opening and one for its close, so
    // devices hear of both.
    EXPECT_EQ(pulled("shifts", closed.body["shift"]["id"]).size(), 2u);
    EXPECT_TRUE(srv.get("/api/v1/shifts/current", kasir, at).body["shift"].is_null());
}

// Follows one order from sending to completion. Sending takes the table but no stock; completing
// takes the stock and leaves the table to be cleaned; completing again is refused and changes
// nothing.
TEST_F(Cashier, KitchenOrderIsPendingForItsTableAndCompletesOnce) {
    const json table = table_of("1");
    // Read before the order is sent, so the same figure can show both that sending leaves the
    // stock alone and that completing lowers it by the two ordered.
    const double before = stock_of(variants[0]);
    const json order = send_order(table["id"], 2);
    EXPECT_EQ(order["status"], "pending");
    EXPECT_EQ(order["table_id"], table["id"]);
    EXPECT_GT(order["total"].get<double>(), 0);
    EXPECT_EQ(table_of("1")["status"], "occupied");
    // The table is taken: not offered again, and a second order on it is refused.
    const auto free =
        srv.get("/api/v1/tables?status=for_order&is_active=true&outlet_id=" + pusat, kasir, at);
    for (const auto& t : free.body["data"]) EXPECT_NE(t["id"], table["id"]);
    // Orders a different variant, and still gets 409: what counts is the table, not what is
    // ordered.
    const auto again = srv.post(
        "/api/v1/orders/send-to-kitchen",
        {{"table_id", table["id"]}, {"items", {{{"variant_id", variants[1]}, {"quantity", 1}}}}},
        kasir, at);
    EXPECT_EQ(again.status, 409);

    const std::string id = order["id"];
    const auto feed = pulled("transactions", id);
    ASSERT_FALSE(feed.empty());
    // The earliest entry shows that devices hear of the order while it is still pending, not just
    // once it is sold.
    EXPECT_EQ(feed.front()["change_data"]["status"], "pending");
    EXPECT_EQ(stock_of(variants[0]), before);  // nothing sold yet

    const auto read = srv.get("/api/v1/transactions/" + id, kasir, at);
    ASSERT_EQ(read.status, 200);
    ASSERT_EQ(read.body["items"].size(), 1u);
    EXPECT_TRUE(read.body["hlc_timestamp"].is_number_integer());
    EXPECT_EQ(read.body["user_name"], "Dewi Lestari") << read.raw;

    const auto done =
        srv.post("/api/v1/transactions/" + id + "/complete", json::object(), kasir, at);
    ASSERT_EQ(done.status, 200) << done.raw;
    EXPECT_EQ(done.body["status"], "completed");
    EXPECT_EQ(stock_of(variants[0]), before - 2);
    EXPECT_EQ(table_of("1")["status"], "cleaning");
    EXPECT_EQ(pulled("transactions", id).back()["change_data"]["status"], "completed");

    // The second completion must fail without selling again, hence the stock check after the
    // status.
    const auto twice =
        srv.post("/api/v1/transactions/" + id + "/complete", json::object(), kasir, at);
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(stock_of(variants[0]), before - 2);
}

// The same completion as above, but arriving as a device's change. Stock may be read after the
// order is sent, because a pending order has not touched it.
TEST_F(Cashier, PushedCompletionOfAKitchenOrderSellsItOnce) {
    const json order = send_order(table_of("2")["id"], 1);
    const std::string id = order["id"];
    const double before = stock_of(variants[0]);
    // Carries just the fields that change, and no stock delta. The server has to take the quantity
    // to sell from the order it already holds.
    const json change = {
        {"table_name", "transactions"},
        {"record_id", id},
        {"operation", "update"},
        {"hlc_timestamp", 99},
        {"change_data",
         {{"id", id}, {"status", "completed"}, {"completed_at", "2026-01-01T10:00:00.000Z"}}}};
    for (int i = 0; i < 2; ++i) {  // a resend is the same change
        const auto r = push(json::array({change}));
        ASSERT_EQ(r.status, 200) << r.raw;
        EXPECT_TRUE(r.body["conflicts"].empty()) << r.raw;
    }
    // One less after two pushes: the resend is accepted without a conflict, yet sells nothing
    // more.
    EXPECT_EQ(stock_of(variants[0]), before - 1);
    EXPECT_EQ(srv.get("/api/v1/transactions/" + id, kasir, at).body["status"], "completed");
    EXPECT_EQ(table_of("2")["status"], "cleaning");
}

// Voiding is final whichever way the completion arrives: the endpoint answers 409, and a push gets
// a conflict.
TEST_F(Cashier, VoidedKitchenOrderCannotBeCompleted) {
    const json order = send_order(table_of("3")["id"], 1);
    const std::string id = order["id"];
    const auto v = push(json::array(
        {{{"table_name", "transactions"},
          {"record_id", id},
          {"operation", "update"},
          {"hlc_timestamp", 50},
          {"change_data", {{"id", id}, {"status", "voided"}, {"void_reason", "Tamu batal"}}}}}));
    ASSERT_TRUE(v.body["conflicts"].empty()) << v.raw;
    // Taken after the voiding, so the last check measures the two attempts at completion and
    // nothing else.
    const double before = stock_of(variants[0]);
    const auto r = srv.post("/api/v1/transactions/" + id + "/complete", json::object(), kasir, at);
    EXPECT_EQ(r.status, 409) << r.raw;
    EXPECT_NE(r.body["error"].get<std::string>().find("voided"), std::string::npos);
    // Timestamp 51 is later than the voiding's 50, so being newer is not enough to bring a voided
    // order back.
    const auto pushed =
        push(json::array({{{"table_name", "transactions"},
                           {"record_id", id},
                           {"operation", "update"},
                           {"hlc_timestamp", 51},
                           {"change_data", {{"id", id}, {"status", "completed"}}}}}));
    EXPECT_EQ(pushed.body["conflicts"].size(), 1u) << pushed.raw;
    EXPECT_EQ(stock_of(variants[0]), before);
}

TEST_F(Cashier, PromotionCodes) {
    const json items = {{{"variant_id", variants[0]},
                         {"product_id", "p"},
                         {"category_id", ""},
                         {"qty", 2},
                         {"unit_price", 25000},
                         {"line_total", 50000}}};
    struct Case {
        const char* code;
        int status;
        double discount;
    };
    // The code is typed in lower case here and in capitals further down, and both are accepted. It
    // takes 5000 off 50000; an unknown code gets 422 with an error text.
    for (const auto& c : {Case{"senja10", 200, 5000}, Case{"BUKANKODE", 422, 0}}) {
        const auto r = srv.post("/api/v1/promotions/apply",
                                {{"items", items},
                                 {"subtotal", 50000},
                                 {"customer_id", nullptr},
                                 {"promo_code", c.code}},
                                kasir);
        EXPECT_EQ(r.status, c.status) << c.code << " " << r.raw;
        if (c.status == 200) {
            EXPECT_EQ(r.body["total_discount"].get<double>(), c.discount + 0) << r.raw;
        } else {
            EXPECT_TRUE(r.body["error"].is_string());
        }
    }
    // Below the minimum purchase the code is refused with the reason.
    const auto small = srv.post("/api/v1/promotions/apply",
                                {{"items",
                                  {{{"variant_id", variants[0]},
                                    {"qty", 1},
                                    {"unit_price", 20000},
                                    {"line_total", 20000}}}},
                                 {"subtotal", 20000},
                                 {"promo_code", "SENJA10"}},
                                kasir);
    EXPECT_EQ(small.status, 422);

    // The promotions in this answer are handed on unchanged to the usage call, as a till would do
    // after the sale.
    const auto applied =
        srv.post("/api/v1/promotions/apply",
                 {{"items", items}, {"subtotal", 50000}, {"promo_code", "SENJA10"}}, kasir);
    // The sale is pushed first, since the usage refers to it by id. Its total is the 50000 less
    // the discount of 5000.
    ASSERT_TRUE(push(sale("promo-sale", 45000, "cash")).body["conflicts"].empty());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(srv.post("/api/v1/promotions/record-usage",
                           {{"transaction_id", "promo-sale"},
                            {"customer_id", nullptr},
                            {"promos", applied.body["promos"]}},
                           kasir)
                      .status,
                  200);
    // Looks at the promotion's own feed entries: had the repeated call counted, there would be a
    // second entry or a usage of 2.
    const auto feed = pulled("promotions", applied.body["promos"][0]["id"]);
    ASSERT_EQ(feed.size(), 1u);  // the resend counted nothing
    EXPECT_EQ(feed[0]["change_data"]["current_usage"], 1);
}

// After a credit sale of 400000 against a limit of 500000, 100000 is left. A sale of 100001 is one
// too many and must leave the balance where it was.
TEST_F(Cashier, CreditWithinTheLimitGetsAnInvoiceAndBeyondItIsRefused) {
    const std::string andi = customer_ids.at("Andi Saputra");  // limit 500,000
    const auto credit = srv.get("/api/v1/customers/" + andi + "/credit", kasir, at);
    EXPECT_EQ(credit.body["credit_limit"], 500000);
    EXPECT_EQ(credit.body["credit_status"], "active");

    auto first = push(sale("credit-1", 400000, "credit", andi));
    EXPECT_TRUE(first.body["conflicts"].empty()) << first.raw;
    auto over = push(sale("credit-2", 100001, "credit", andi));
    ASSERT_EQ(over.body["conflicts"].size(), 1u) << over.raw;
    // The conflict names the payment, not the sale it belongs to: it is paying on credit that is
    // refused.
    EXPECT_EQ(over.body["conflicts"][0]["table_name"], "payments");
    EXPECT_EQ(
        srv.get("/api/v1/customers/" + andi + "/credit", kasir, at).body["outstanding_balance"],
        400000);

    const auto inv =
        srv.post("/api/v1/invoices/from-transaction",
                 {{"transaction_id", "credit-1"}, {"payment_terms", "Net14"}}, kasir, at);
    ASSERT_EQ(inv.status, 201) << inv.raw;
    EXPECT_EQ(inv.body["invoice_number"].get<std::string>().rfind("INV-", 0), 0u);
    EXPECT_EQ(inv.body["total"], 400000);
    // Asking again for the same sale answers with the invoice already made, so a repeated request
    // does not use up a second number.
    const auto same =
        srv.post("/api/v1/invoices/from-transaction",
                 {{"transaction_id", "credit-1"}, {"payment_terms", "Net14"}}, kasir, at);
    EXPECT_EQ(same.body["invoice_number"], inv.body["invoice_number"]);
}

// The customer starts with 120 points, and a sale of 55000 earns 5, as the remaining 5000 is not
// enough for another point.
TEST_F(Cashier, LoyaltyRedeemStopsAtTheBalance) {
    const std::string andi = customer_ids.at("Andi Saputra");  // 120 points
    ASSERT_TRUE(push(sale("loyal-1", 55000, "cash", andi)).body["conflicts"].empty());
    const auto bal = srv.get("/api/v1/loyalty/balance/" + andi, kasir, at);
    EXPECT_EQ(bal.body["current_balance"], 125);  // 5 earned at Rp10,000 a point
    struct Case {
        int points, status, balance;
    };
    // The cases share one balance, so their order matters. One point too many and zero points are
    // refused first and must leave 125; then 25 are redeemed, leaving 100. The PIN goes with all
    // of them, so the refusals turn on the points.
    for (const auto& c : {Case{126, 422, 125}, Case{0, 422, 125}, Case{25, 200, 100}}) {
        const auto r = srv.post("/api/v1/loyalty/redeem",
                                {{"customer_id", andi},
                                 {"points", c.points},
                                 {"description", "x"},
                                 {"approver_pin", "864200"}},  // the manager's
                                kasir, at);
        EXPECT_EQ(r.status, c.status) << c.points << " " << r.raw;
        EXPECT_EQ(srv.get("/api/v1/loyalty/balance/" + andi, kasir, at).body["current_balance"],
                  c.balance);
    }
}

// The message is looked for in the outbox, read with the owner's token, and must carry the
// customer's phone number and the transaction number that `sale` derives from the id.
TEST_F(Cashier, WhatsAppReceiptIsKeptInTheOutbox) {
    const std::string andi = customer_ids.at("Andi Saputra");
    ASSERT_TRUE(push(sale("wa-1", 30000, "cash", andi)).body["conflicts"].empty());
    const auto r = srv.post("/api/v1/whatsapp/send/receipt",
                            {{"transaction_id", "wa-1"}, {"customer_id", andi}}, kasir, at);
    ASSERT_EQ(r.status, 201) << r.raw;
    const auto box = srv.get("/api/v1/whatsapp/outbox", owner);
    ASSERT_EQ(box.body["data"].size(), 1u);
    EXPECT_EQ(box.body["data"][0]["phone"], "081234560001");
    EXPECT_NE(box.body["data"][0]["message"].get<std::string>().find("TRX-KSP-wa-1"),
              std::string::npos);
}

}  // namespace
}  // namespace quilby::server::testing
