#pragma once
// The demo organisation with products of a known cost stocked at its two outlets, the users'
// rights set per test, and readers of stock and of the journals a stock document booked.
#include "server/accounting/books_fixture.hpp"

namespace quilby::server::testing {

class StockFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        owner = srv.owner_token();
        manager = srv.manager_token();
        cashier = srv.cashier_token();
        pusat = srv.outlet_id("KSP");
        utara = srv.outlet_id("KSU");
    }

    // A new product with one variant of that cost, stocked as given at KSP and KSU.
    std::string product(const std::string& name, double cost, double at_pusat, double at_utara = 0,
                        const json& extra = json::object()) {
        json body = {{"name", name}, {"price", cost * 2}, {"cost", cost}};
        body.update(extra);
        const auto r = srv.post("/api/v1/products", body, owner);
        EXPECT_EQ(r.status, 201) << r.raw;
        const std::string variant = r.body["variants"][0].value("id", "");
        for (const auto& [outlet, qty] : {std::pair{pusat, at_pusat}, std::pair{utara, at_utara}})
            if (qty != 0) {
                const auto a = srv.post("/api/v1/inventory/adjust",
                                        {{"variant_id", variant},
                                         {"outlet_id", outlet},
                                         {"quantity", qty},
                                         {"movement_type", "purchase"}},
                                        owner);
                EXPECT_EQ(a.status, 200) << a.raw;
            }
        return variant;
    }

    json stock_row(const std::string& variant, const std::string& outlet) {
        const auto r =
            srv.get("/api/v1/inventory?outlet_id=" + outlet + "&variant_id=" + variant, owner);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["data"].empty() ? json() : r.body["data"][0];
    }
    double stock(const std::string& variant, const std::string& outlet) {
        const json row = stock_row(variant, outlet);
        return row.is_null() ? 0 : row["quantity"].get<double>();
    }
    // The row's history, oldest first, as "type quantity".
    std::vector<std::string> movements(const std::string& variant, const std::string& outlet) {
        const json row = stock_row(variant, outlet);
        const auto r =
            srv.get("/api/v1/inventory/" + row["id"].get<std::string>() + "/movements", owner);
        std::vector<std::string> out;
        for (const auto& m : r.body["data"])
            out.insert(out.begin(),
                       m["movement_type"].get<std::string>() + " " + m["quantity"].dump());
        return out;
    }

    // Who holds which rights: the stored list of a demo user.
    void permissions(const std::string& email, const json& list) {
        srv.sql("UPDATE users SET permissions = ? WHERE email = ?", {{list.dump(), email}});
    }

    // The entries of a source type (with their lines), oldest first.
    std::vector<json> journals(const std::string& source_type) {
        const auto r =
            srv.get("/api/v1/accounting/journals?per_page=500&source_type=" + source_type, owner);
        EXPECT_EQ(r.status, 200) << r.raw;
        std::vector<json> out;
        for (const auto& j : r.body["data"]) {
            const auto one =
                srv.get("/api/v1/accounting/journals/" + j["id"].get<std::string>(), owner);
            EXPECT_EQ(one.status, 200) << one.raw;
            out.insert(out.begin(), one.body);
        }
        return out;
    }
    static Lines lines_of(const json& journal) { return journal_lines(journal); }

    // Sign-ins outlast the months the clock is moved on.
    static ServerConfig long_sessions() {
        ServerConfig c = test_config();
        c.access_ttl_ms = 400LL * 24 * 60 * 60 * 1000;
        return c;
    }

    TestServer srv{long_sessions()};
    std::string owner, manager, cashier, pusat, utara;
    static constexpr const char* MANAGER = "manager@kopisenja.test";
};

}  // namespace quilby::server::testing
