// Operational supplies over real HTTP: the signed adjustment, an edit that sends back a stale
// stock, the low-stock flag and supplier name of a read, and who reaches which outlet's items.
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// Exercises the supplies endpoints on a fresh TestServer with two outlets, KSP and KSU. make()
// creates an item as the owner in a chosen outlet, adjust() changes its stock by a signed amount,
// and read() fetches it again with a chosen token. Stock has its own path: adjustments move it,
// while a PUT of the record leaves it alone. Outlet access is tested by pairing a token with an
// outlet header, and supplier rows are written straight to the database.
class Supplies : public ::testing::Test {
  protected:
    TestServer srv;
    std::string owner = srv.owner_token(), cashier = srv.cashier_token();
    std::string pusat = srv.outlet_id("KSP"), utara = srv.outlet_id("KSU");
    // The outlet may be empty: the header is then sent without a value, which the owner's
    // all-outlets list below relies on.
    Headers at(const std::string& outlet) { return {{"X-Outlet-ID", outlet}}; }

    json make(const json& body, const std::string& outlet) {
        const auto made = srv.post("/api/v1/supplies", body, owner, at(outlet));
        EXPECT_EQ(made.status, 201) << made.raw;
        return made.body;
    }
    json read(const std::string& id, const std::string& token) {
        return srv.get("/api/v1/supplies/" + id, token, at(pusat)).body;
    }
    // Takes json rather than a number so that a test can also send text or null as the quantity.
    Answer adjust(const std::string& id, const json& quantity) {
        return srv.post("/api/v1/supplies/" + id + "/adjust", {{"quantity", quantity}}, owner,
                        at(pusat));
    }
};

TEST_F(Supplies, StockMovesOnlyByTheSignedAdjustment) {
    const json cup = make({{"name", "Cup 12oz"},
                           {"unit", "pack"},
                           {"current_stock", 10},
                           {"min_stock", 4},
                           {"cost_per_unit", 35000}},
                          pusat);
    const std::string id = cup["id"];
    EXPECT_EQ(cup["category"], "general");
    EXPECT_EQ(cup["is_low_stock"], false);

    ASSERT_EQ(adjust(id, 5).status, 200);
    // The amounts add to what is there: 10 + 5 = 15, then 15 - 12 = 3.
    const auto taken = adjust(id, -12);
    ASSERT_EQ(taken.status, 200) << taken.raw;
    EXPECT_EQ(taken.body["current_stock"], 3);
    EXPECT_EQ(taken.body["is_low_stock"], true);  // below the minimum of 4

    // Zero, a number written as text and null are refused with 400, and the read after the loop
    // shows the stock still at 3.
    for (const json& wrong : {json(0), json("5"), json(nullptr)})
        EXPECT_EQ(adjust(id, wrong).status, 400) << wrong;
    EXPECT_EQ(read(id, owner)["current_stock"], 3);

    // The page sends back the whole record it read before the adjustments: its stock is ignored.
    json edited = cup;
    edited["name"] = "Cup 12oz Kraft";
    // The record was copied when the stock was 10 and it is now 3. If the PUT wrote this field,
    // both adjustments would be undone.
    edited["current_stock"] = 10;
    const auto put = srv.put("/api/v1/supplies/" + id, edited, owner, at(pusat));
    ASSERT_EQ(put.status, 200) << put.raw;
    EXPECT_EQ(put.body["name"], "Cup 12oz Kraft");
    EXPECT_EQ(put.body["current_stock"], 3);
}

TEST_F(Supplies, ReadsNameTheSupplierAndListsFilterByOutletCategoryAndText) {
    const std::string org = srv.get("/api/v1/users/me", owner).body["org_id"];
    // The supplier must be in the table before the item is made, because the answer to the
    // creation already carries its name.
    srv.sql(
        "INSERT INTO suppliers (id, org_id, outlet_id, name, created_at, updated_at) VALUES "
        "('sup-1', ?, ?, 'CV Kemasan Jaya', 'x', 'x')",
        {{org, pusat}});

    const json bag = make({{"name", "Kantong Plastik"},
                           {"category", "packaging"},
                           {"supplier_id", "sup-1"},
                           {"location", "Gudang belakang"}},
                          pusat);
    EXPECT_EQ(bag["supplier_name"], "CV Kemasan Jaya");
    make({{"name", "Sabun Cuci"}, {"category", "cleaning"}}, pusat);
    make({{"name", "Tisu Meja"}, {"category", "packaging"}}, utara);

    // Returns the names in the order of the answer. Vectors are equal only with the same order, so
    // the expectations below fix the sequence as well as the members.
    const auto names = [&](const std::string& query, const std::string& token,
                           const std::string& outlet) {
        const auto list = srv.get("/api/v1/supplies?" + query, token, at(outlet));
        EXPECT_EQ(list.status, 200) << list.raw;
        std::vector<std::string> out;
        for (const auto& r : list.body["data"]) out.push_back(r["name"]);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names("outlet_id=" + pusat, owner, pusat), (V{"Kantong Plastik", "Sabun Cuci"}));
    EXPECT_EQ(names("outlet_id=" + pusat + "&category=packaging", owner, pusat),
              (V{"Kantong Plastik"}));
    // The word stands only in the item's location, not in its name, so this shows that the search
    // covers the location too.
    EXPECT_EQ(names("outlet_id=" + pusat + "&search=belakang", owner, pusat),
              (V{"Kantong Plastik"}));
    // The all-outlets view of the owner covers both outlets.
    EXPECT_EQ(names("category=packaging", owner, ""), (V{"Kantong Plastik", "Tisu Meja"}));

    // Deleting the supplier leaves the item without one.
    srv.sql("DELETE FROM suppliers WHERE id = 'sup-1'");
    // Both are read afresh after the deletion: the item itself survives and the reference is null,
    // not a dangling id.
    EXPECT_EQ(read(bag["id"], owner)["supplier_id"], nullptr);
    EXPECT_EQ(read(bag["id"], owner)["supplier_name"], nullptr);
}

TEST_F(Supplies, AnotherOutletsItemIsOutOfACashiersReach) {
    const std::string id = make({{"name", "Spidol"}, {"category", "office"}}, utara)["id"];
    // A single item of another outlet is reported as absent with 404, while naming that outlet for
    // the list further down is refused with 403.
    EXPECT_EQ(srv.get("/api/v1/supplies/" + id, cashier, at(pusat)).status, 404);
    EXPECT_EQ(srv.post("/api/v1/supplies/" + id + "/adjust", {{"quantity", 1}}, cashier, at(pusat))
                  .status,
              404);
    EXPECT_EQ(srv.get("/api/v1/supplies?outlet_id=" + utara, cashier, at(utara)).status, 403);
}

}  // namespace
}  // namespace quilby::server::testing
