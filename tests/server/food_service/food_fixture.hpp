/*
 * Backs the food-service tests with a running test server and the HTTP calls they share. SetUp
 * must succeed first: it fetches the tokens, the outlet ids and at least three variant ids, and
 * the helpers then build their requests from these. A test usually sends an order for a table
 * number, looks up the resulting kitchen order by its transaction id and moves it with a status
 * request. The read helpers ask the server again on each call, so they show the state after the
 * latest step. Most helpers record a failure on an unexpected status themselves, while kds_put
 * hands the answer back for the test to judge.
 */
#pragma once
// The demo outlet "KSP" with its three tables, the cashier and the owner, and the requests the
// food-service tests repeat: tables by number, kitchen orders, the guest side's controls.
#include "server/harness.hpp"

namespace quilby::server::testing {

class FoodService : public ::testing::Test {
  protected:
    void SetUp() override {
        kasir = srv.cashier_token();
        owner = srv.owner_token();
        pusat = srv.outlet_id("KSP");
        utara = srv.outlet_id("KSU");
        // Sent along with the cashier's calls so that they name the outlet in a header as well as
        // in the query.
        at = {{"X-Outlet-ID", pusat}};
        const auto stock = srv.get("/api/v1/inventory?per_page=5&outlet_id=" + pusat, kasir, at);
        ASSERT_EQ(stock.status, 200) << stock.raw;
        for (const auto& row : stock.body["data"]) variants.push_back(row["variant_id"]);
        // The tests index variants[0] to variants[2] directly, so a shorter list has to stop the
        // test here instead of reading past the end.
        ASSERT_GE(variants.size(), 3u);
    }

    json tables(const std::string& query = "") {
        const auto r = srv.get("/api/v1/tables?outlet_id=" + pusat + query, kasir, at);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["data"];
    }
    // Fetches the whole list anew, so the status and current transaction are those of this moment.
    // An unknown number records a failure and gives a null value; table_id would then throw when
    // it turns the null id into a string.
    json table_of(const std::string& number) {
        for (const auto& t : tables())
            if (t["table_number"] == number) return t;
        ADD_FAILURE() << "no table " << number;
        return {};
    }
    std::string table_id(const std::string& number) { return table_of(number)["id"]; }

    // A dine-in order on the table, one line per quantity given, sent by the cashier.
    json send_order(const std::string& number, const std::vector<double>& quantities = {1}) {
        // Starts as an explicit array, so that an empty quantity list would go out as [] and not
        // as null.
        json items = json::array();
        // Pairs quantity i with variant i: {2, 1.5} orders 2 of variants[0] and 1.5 of
        // variants[1]. There must not be more quantities than variants.
        for (size_t i = 0; i < quantities.size(); ++i)
            items.push_back({{"variant_id", variants[i]}, {"quantity", quantities[i]}});
        const auto r = srv.post(
            "/api/v1/orders/send-to-kitchen",
            {{"table_id", table_id(number)}, {"guest_count", 2}, {"items", items}}, kasir, at);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body;
    }
    json kds_orders(const std::string& status, const std::string& extra = "") {
        const auto r = srv.get(
            "/api/v1/kds/orders?outlet_id=" + pusat + "&status=" + status + extra, kasir, at);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["data"];
    }
    // The empty status lists orders in any state, so a served or cancelled order is still found by
    // its sale.
    json kitchen_order_of(const std::string& transaction_id) {
        for (const auto& o : kds_orders(""))
            if (o["transaction_id"] == transaction_id) return o;
        ADD_FAILURE() << "no kitchen order for " << transaction_id;
        return {};
    }
    // Leaves the status unchecked, because many tests expect a refusal such as 409 or 422 here.
    Answer kds_put(const std::string& what, const std::string& id, const std::string& status) {
        return srv.put("/api/v1/kds/" + what + "/" + id + "/status", {{"status", status}}, kasir,
                       at);
    }

    // A fresh QR link on the table; answers its token.
    std::string qr_token(const std::string& number) {
        const auto r = srv.post("/api/v1/tables/" + table_id(number) + "/qr/generate",
                                json::object(), kasir, at);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["token"];
    }
    // A guest opens a session on the link and orders one line.
    json guest_order(const std::string& token, double quantity = 1) {
        // The session's id is what ties the order to the table; the order request itself names no
        // table.
        const auto session =
            srv.post("/api/v1/test/qr/sessions",
                     {{"token", token}, {"guest_name", "Rina"}, {"guest_count", 3}});
        EXPECT_EQ(session.status, 201) << session.raw;
        const auto order =
            srv.post("/api/v1/test/qr/orders",
                     {{"session_id", session.body["session_id"]},
                      {"items", {{{"variant_id", variants[0]}, {"quantity", quantity}}}}});
        EXPECT_EQ(order.status, 201) << order.raw;
        return order.body;
    }
    // The change feed's entries for one record, as a device pulls them.
    std::vector<json> pulled(const std::string& table, const std::string& id) {
        // Registers one device on the first call and keeps it for the rest of the test, so later
        // calls pull as the same device.
        if (device.empty()) {
            const auto reg = srv.post("/api/v1/sync/register", {{"device_name", "meja"}}, kasir);
            EXPECT_EQ(reg.status, 201) << reg.raw;
            device = reg.body["device_id"];
        }
        // since_hlc=0 asks from the start of the feed each time, so a second call returns the
        // earlier entries too. The filter below keeps the feed's order, which lets tests take
        // back() as the latest change.
        const auto r = srv.get("/api/v1/sync/pull?device_id=" + device + "&since_hlc=0", kasir);
        std::vector<json> out;
        for (const auto& c : r.body["changes"])
            if (c["table_name"] == table && c["record_id"] == id) out.push_back(c);
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so server, clock shifts and orders do
    // not carry over from one test to the next.
    TestServer srv;
    std::string kasir, owner, pusat, utara, device;
    Headers at;
    std::vector<std::string> variants;
};

}  // namespace quilby::server::testing
