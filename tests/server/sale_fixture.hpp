/*
 * Starts a server for each test and prepares the tokens, outlet and product that sale tests share.
 * Sales come about in two ways: open_sale and cash_sale go through the HTTP API, while store_sales
 * inserts finished rows directly. The API helpers build on each other, cash_sale taking an open
 * sale through completion and then payment. All of them rely on the values that SetUp fills in, so
 * a derived fixture with its own SetUp must call this one first.
 */
#pragma once
// A server sale at the demo's main outlet, made the way the gateway checkout makes it.
#include "harness.hpp"

namespace quilby::server::testing {

class SaleFixture : public ::testing::Test {
  protected:
    TestServer srv;
    std::string owner, manager, cashier, pusat, variant;
    // Sent with staff requests to name the outlet they act for.
    Headers at;
    // Numbers the stored sales across calls, so a second store_sales in the same test does not
    // repeat an id.
    int stored_ = 0;

    void SetUp() override {
        owner = srv.owner_token();
        manager = srv.manager_token();
        cashier = srv.cashier_token();
        pusat = srv.outlet_id("KSP");
        at = {{"X-Outlet-ID", pusat}};
        const auto stock = srv.get("/api/v1/inventory?outlet_id=" + pusat, owner);
        ASSERT_EQ(stock.status, 200) << stock.raw;
        // Whichever variant the inventory lists first becomes the product of every sale; tests
        // should not count on a particular one.
        variant = stock.body["data"][0]["variant_id"];
    }
    // Sales written straight into the database, for times the clock has left behind.
    struct StoredSale {
        std::string outlet;
        std::string status;
        double total = 0;
        std::string created_at;
        std::string completed_at;  // empty: none
    };
    void store_sales(const std::vector<StoredSale>& sales) {
        // Stored sales are booked to the owner, whose user and organisation ids come from the
        // server.
        const json me = srv.get("/api/v1/users/me", owner).body;
        std::vector<SqlArgs> rows;
        for (const auto& sale : sales) {
            const std::string id = "stored-" + std::to_string(stored_++);
            // The values must keep the order of the nine columns named in the INSERT below. The
            // first sale gets the id "stored-0" and the number "TRX-stored-0".
            rows.push_back({id, me["org_id"].get<std::string>(), sale.outlet,
                            me["id"].get<std::string>(), "TRX-" + id, sale.status, sale.total,
                            sale.created_at,
                            sale.completed_at.empty() ? SqlValue() : SqlValue(sale.completed_at)});
        }
        // Only the transactions table is written: these sales have no items or payments, and
        // stock() does not change because of them.
        srv.sql(
            "INSERT INTO transactions (id, org_id, outlet_id, user_id, transaction_number, status, "
            "total, created_at, completed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            rows);
    }
    std::string pin_of(const std::string& role) {
        for (const auto& u : srv.demo()["users"])
            if (u["role_name"] == role) return u["pin"];
        // An unknown role gives an empty text, not a failure.
        return {};
    }
    double stock() {
        const auto r =
            srv.get("/api/v1/inventory?outlet_id=" + pusat + "&variant_id=" + variant, owner);
        // Asks the server on each call, so a test can compare the quantity before and after a
        // sale.
        return r.body["data"][0]["quantity"].get<double>();
    }
    // An open sale of `qty` of the variant; answers the transaction.
    json open_sale(const std::string& token, int qty = 2) {
        const auto t = srv.post("/api/v1/transactions", {{"order_type", "takeaway"}}, token, at);
        // EXPECT is used because ASSERT cannot return from a function that has a result; after a
        // failure the helper carries on with an empty id.
        EXPECT_EQ(t.status, 201) << t.raw;
        const std::string id = t.body.value("id", "");
        const auto i = srv.post("/api/v1/transactions/" + id + "/items",
                                {{"variant_id", variant}, {"quantity", qty}}, token, at);
        EXPECT_EQ(i.status, 201) << i.raw;
        // This is the answer to adding the item, not to creating the sale, so its total already
        // includes the item.
        return i.body;
    }
    // A sale completed and paid in cash.
    json cash_sale(const std::string& token) {
        // The sale is completed before the payment is posted. The returned JSON dates from before
        // both steps, so read the transaction again for its final status.
        const json t = open_sale(token);
        const std::string id = t["id"];
        EXPECT_EQ(
            srv.post("/api/v1/transactions/" + id + "/complete", json::object(), token, at).status,
            200);
        const auto p = srv.post(
            "/api/v1/payments",
            {{"transaction_id", id}, {"method", "cash"}, {"amount", t["total"]}}, token, at);
        EXPECT_EQ(p.status, 201) << p.raw;
        return t;
    }
};

}  // namespace quilby::server::testing
