/*
 * Gives customer, loyalty and promotion tests a running server, signed-in tokens and short calls
 * over its HTTP API. SetUp fills the shared ids and tokens that the helpers read, so it has to
 * pass first. Sales go straight into the database, which leaves their points to be booked by a
 * later request, usually expire(). history(), balance() and customer_row() then read the result as
 * the cashier, and pulled() shows what the registered device would receive.
 */
#pragma once
// The demo organisation with a device registered, customers made through the API, and
// completed sales of a customer written the way a pushed sale lands.
#include "server/harness.hpp"

namespace quilby::server::testing {

class CustomersFixture : public ::testing::Test {
  protected:
    TestServer srv;
    std::string owner, manager, cashier, org_id, cashier_id, pusat, device;
    Headers at;
    int sales_ = 0;

    static constexpr const char* OWNER_PIN = "135790";
    static constexpr const char* MANAGER_PIN = "864200";
    static constexpr const char* CASHIER_PIN = "112233";
    static constexpr const char* SECURITY_PIN = "246810";

    void SetUp() override {
        owner = srv.owner_token();
        manager = srv.manager_token();
        const json login = srv.login("kasir@kopisenja.test", "senja-kasir-2024");
        cashier = login["access_token"];
        org_id = login["user"]["org_id"];
        cashier_id = login["user"]["id"];
        pusat = srv.outlet_id("KSP");
        at = {{"X-Outlet-ID", pusat}};
        const auto reg = srv.post("/api/v1/sync/register", {{"device_name", "kasir-1"}}, cashier);
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with an empty
        // device id.
        ASSERT_EQ(reg.status, 201) << reg.raw;
        device = reg.body["device_id"];
    }

    std::string new_customer(const json& body) {
        const auto r = srv.post("/api/v1/customers", body, cashier);
        // EXPECT, because ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body.value("id", "");
    }

    // A sale of the customer at the main outlet, by the cashier; `items` are name and quantity.
    std::string sale(const std::string& customer, double total,
                     const std::string& status = "completed",
                     const std::vector<std::pair<std::string, int>>& items = {}) {
        const std::string id = "sale-" + std::to_string(++sales_);
        // The day stays one digit: sale 1 falls on 2026-03-02, sale 8 on 03-09 and sale 9 back on
        // 03-01.
        const std::string at_time = "2026-03-0" + std::to_string(1 + sales_ % 9) + "T03:00:00.000Z";
        srv.sql(
            "INSERT INTO transactions (id, org_id, outlet_id, user_id, customer_id, "
            "transaction_number, status, total, created_at, completed_at) VALUES (?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?)",
            {{id, org_id, pusat, cashier_id, customer.empty() ? SqlValue() : SqlValue(customer),
              "TRX-KSP-" + id, status, total, at_time, at_time}});
        // The line id joins sale and product name, so a name may appear once per sale.
        for (const auto& [name, qty] : items)
            srv.sql(
                "INSERT INTO transaction_items (id, transaction_id, product_name, quantity, "
                "unit_price, total, org_id, outlet_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {{id + "-" + name, id, name, qty, total / qty, total, org_id, pusat}});
        return id;
    }

    // The clock moves on past the sessions' lifetime: the cashier signs in again.
    void advance_days(int64_t days) {
        // The owner and manager tokens are not renewed here; a test that needs them after the jump
        // must sign in again.
        srv.advance_clock(days * 86'400);
        cashier = srv.login("kasir@kopisenja.test", "senja-kasir-2024")["access_token"];
    }
    Answer expire() { return srv.post("/api/v1/loyalty/expire", json::object(), cashier, at); }
    json history(const std::string& customer) {
        const auto r = srv.get("/api/v1/loyalty/history/" + customer + "?per_page=100", cashier);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["data"];
    }
    int64_t balance(const std::string& customer) {
        return srv.get("/api/v1/loyalty/balance/" + customer, cashier, at)
            .body["current_balance"]
            .get<int64_t>();
    }
    // Looks the customer up in the list, so tests see the list's own figures. A missing id fails
    // the test and returns null.
    json customer_row(const std::string& id) {
        const auto r = srv.get("/api/v1/customers?per_page=500", cashier);
        for (const auto& c : r.body["data"])
            if (c["id"] == id) return c;
        ADD_FAILURE() << "no customer " << id;
        return {};
    }
    // What the device pulls for one record.
    std::vector<json> pulled(const std::string& table, const std::string& id) {
        // Reading from 0 returns earlier changes too, so tests compare counts or look at the last
        // entry.
        const auto r = srv.get("/api/v1/sync/pull?device_id=" + device + "&since_hlc=0", cashier);
        std::vector<json> out;
        for (const auto& c : r.body["changes"])
            if (c["table_name"] == table && c["record_id"] == id) out.push_back(c);
        return out;
    }
};

}  // namespace quilby::server::testing
