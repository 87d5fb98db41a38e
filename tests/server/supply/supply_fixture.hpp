/*
 * Puts the test clock at a known instant before the base fixture signs in, then drives the
 * material and purchase-order routes over HTTP. SetUp fills at_pusat, org_id and security_pin,
 * which the helpers read later, so no helper that needs them works before it has run. Results feed
 * one another: ids from supplier() and material() go into order(), and the id of that order goes
 * into step() or release(). Helpers that prepare or read data check the status and return the
 * body, while adjust() and step() hand back the whole answer so that a test can expect a refusal.
 */
#pragma once
// The demo organisation with suppliers and raw materials at its first outlet, purchase orders
// made as the pages make them, and readers of a material's stock and history.
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "server/catalogue/stock_fixture.hpp"

namespace quilby::server::testing {

class SupplyFixture : public StockFixture {
  protected:
    // A failed clock call returns from here before the base set-up, and GoogleTest then skips the
    // test body.
    void SetUp() override {
        // 10:00 WIB on 1 March, before anyone signs in.
        ASSERT_EQ(srv.post("/api/v1/test/clock/set", {{"now", *parse_iso("2029-03-01T03:00:00Z")}})
                      .status,
                  200);
        StockFixture::SetUp();
        at_pusat = {{"X-Outlet-ID", pusat}};
        org_id = srv.login("owner@kopisenja.test", "senja-owner-2024")["user"]["org_id"];
        security_pin = srv.demo()["organization"]["security_pin"];
    }

    // Suppliers have no write route of this domain: straight into the table.
    std::string supplier(const std::string& name, const std::string& phone = "0812-3456-7890",
                         const std::string& outlet = {}) {
        const std::string id = random_uuid();
        // Values bind in the order of the question marks, and an empty outlet falls back to pusat.
        // The fixed timestamps lie two months before the fixture's clock.
        srv.sql(
            "INSERT INTO suppliers (id, org_id, outlet_id, name, phone, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, '2029-01-01T00:00:00Z', '2029-01-01T00:00:00Z')",
            {{id, org_id, outlet.empty() ? pusat : outlet, name, phone}});
        return id;
    }

    json material(const std::string& name, const std::string& unit, double cost, double opening = 0,
                  const json& extra = json::object()) {
        json body = {
            {"name", name}, {"unit", unit}, {"cost_per_unit", cost}, {"current_stock", opening}};
        // Merged last, so a key in extra replaces the default of the same name.
        body.update(extra);
        const auto r = srv.post("/api/v1/ingredients", body, owner, at_pusat);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body;
    }
    json material_row(const std::string& id) {
        const auto r = srv.get("/api/v1/ingredients/" + id, owner);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    double stock(const std::string& id) { return material_row(id)["current_stock"]; }

    // The material's movements, newest first.
    json history(const std::string& id) {
        // Reads one page of at most 100 movements, so a longer history would come back cut off.
        const auto r = srv.get(
            "/api/v1/ingredient-movements?per_page=100&outlet_id=" + pusat + "&ingredient_id=" + id,
            owner);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["data"];
    }

    // The status is left to the caller; an empty token means the owner.
    Answer adjust(const std::string& id, const json& body, const std::string& token = {}) {
        return srv.post("/api/v1/ingredients/" + id + "/adjust", body,
                        token.empty() ? owner : token, at_pusat);
    }

    struct Line {
        std::string material;
        double quantity;
        std::string unit;
        double unit_cost;
    };
    // A draft order with its lines, made by `token` at KSP.
    json order(const std::string& supplier_id, const std::vector<Line>& lines,
               const std::string& token, const json& extra = json::object()) {
        json body = {{"supplier_id", supplier_id}, {"order_date", "2029-03-01"}};
        body.update(extra);
        const auto r = srv.post("/api/v1/purchase-orders", body, token, at_pusat);
        EXPECT_EQ(r.status, 201) << r.raw;
        // A refused order without an id gives an empty string here instead of a type exception, so
        // the test goes on and reports failed expectations.
        const std::string id = r.body.value("id", "");
        for (const auto& l : lines) {
            const auto a = srv.post("/api/v1/purchase-orders/" + id + "/items",
                                    {{"ingredient_id", l.material},
                                     {"quantity", l.quantity},
                                     {"unit", l.unit},
                                     {"unit_cost", l.unit_cost}},
                                    token, at_pusat);
            EXPECT_EQ(a.status, 200) << a.raw;
        }
        // Read afresh, because the answer to the first post was made before the order had lines.
        return read_order(id);
    }
    json read_order(const std::string& id) {
        const auto r = srv.get("/api/v1/purchase-orders/" + id, owner);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    Answer step(const std::string& id, const std::string& action, const std::string& token,
                const json& body = json::object()) {
        return srv.post("/api/v1/purchase-orders/" + id + "/" + action, body, token, at_pusat);
    }
    int verify_pin(const std::string& pin, const std::string& token,
                   const json& extra = json::object()) {
        json body = {{"pin", pin}};
        body.update(extra);
        return srv.post("/api/v1/verify-owner-pin", body, token).status;
    }
    // Draft to ordered, the PIN checked by the one who approves.
    void release(const std::string& id, const std::string& token) {
        // All three calls use one token, and a failure stops the later ones. ASSERT leaves only
        // this helper, so the calling test runs on.
        ASSERT_EQ(verify_pin(security_pin, token), 200);
        ASSERT_EQ(step(id, "approve", token).status, 200);
        ASSERT_EQ(step(id, "order", token).status, 200);
    }

    Headers at_pusat;
    std::string org_id, security_pin;
};

}  // namespace quilby::server::testing
