// The promotions page's side of the service: its checks, codes, changes of single keys,
// approval, the feed to the devices, deletion and the usage history.
#include "server/customers/customers_fixture.hpp"

namespace quilby::server::testing {
namespace {

using Promotions = CustomersFixture;

// A body that passes the checks as it stands for a value from above 0 up to 100. Tests change or
// add single keys, so a refusal can be traced to the key they touched. The start date lies well in
// the past, and promo_code, max_discount and end_date are left out.
json percentage(const std::string& name, double value) {
    return {{"name", name},
            {"discount_type", "percentage"},
            {"discount_value", value},
            {"min_purchase", 0},
            {"start_date", "2020-01-01"},
            {"applies_to", "all"},
            {"target_ids", json::array()},
            {"is_active", true},
            {"priority", 0}};
}

TEST_F(Promotions, TheEditorsChecksAreRepeatedAndAPercentageStopsAt100) {
    struct Case {
        json changes;
        const char* error;
    };
    // Each case breaks one rule and names the exact message expected. 101 is the first whole
    // percentage above the limit, a null get_qty counts as missing, and a bundle needs two
    // variants as well as a price above 0.
    const std::vector<Case> cases = {
        {{{"name", "  "}}, "Nama promosi wajib diisi"},
        {{{"discount_value", 0}}, "Nilai diskon harus lebih dari 0"},
        {{{"discount_value", 101}}, "Persentase diskon tidak boleh lebih dari 100"},
        {{{"discount_type", "fixed_amount"}, {"discount_value", -5}},
         "Nilai diskon harus lebih dari 0"},
        {{{"discount_type", "buy_x_get_y"}, {"buy_qty", 0}, {"get_qty", 1}},
         "Buy qty harus lebih dari 0"},
        {{{"discount_type", "buy_x_get_y"}, {"buy_qty", 2}, {"get_qty", nullptr}},
         "Get qty harus lebih dari 0"},
        {{{"discount_type", "bundle"}, {"bundle_variant_ids", {"v1"}}, {"bundle_price", 10000}},
         "Bundle membutuhkan minimal 2 produk"},
        {{{"discount_type", "bundle"}, {"bundle_variant_ids", {"v1", "v2"}}, {"bundle_price", 0}},
         "Harga bundle harus lebih dari 0"},
    };
    for (const auto& c : cases) {
        json body = percentage("Promo Uji", 10);
        // Overwrites the keys given and keeps the rest of the base body, so the other fields stay
        // valid.
        body.update(c.changes);
        const auto r = srv.post("/api/v1/promotions", body, owner);
        EXPECT_EQ(r.status, 422) << c.changes.dump() << " " << r.raw;
        EXPECT_EQ(r.body["error"], c.error) << c.changes.dump();
    }
    // The same kind of body with 150 is fine as a fixed amount; the limit of 100 belongs to
    // percentages.
    json fixed = percentage("Potong 150%", 150);
    fixed["discount_type"] = "fixed_amount";
    EXPECT_EQ(srv.post("/api/v1/promotions", fixed, owner).status, 201);
    // The refused bodies that kept this name must not have been stored. The fixed one has another
    // name, so it doesn't count here.
    EXPECT_EQ(srv.get("/api/v1/promotions?search=Promo%20Uji", owner).body["total"], 0);
}

TEST_F(Promotions, CodesAreUpperCaseAndBelongToOnePromotion) {
    json body = percentage("Kode Kecil", 10);
    // Spaces around the code are cut and the letters raised before it is stored, so " hemat5 " and
    // "Hemat5" below are the same code and the second one conflicts.
    body["promo_code"] = " hemat5 ";
    const auto made = srv.post("/api/v1/promotions", body, owner);
    ASSERT_EQ(made.status, 201) << made.raw;
    EXPECT_EQ(made.body["promo_code"], "HEMAT5");
    body["name"] = "Kode Sama";
    body["promo_code"] = "Hemat5";
    EXPECT_EQ(srv.post("/api/v1/promotions", body, owner).status, 409);
    // The seeded "SENJA10" is taken too; an edit may keep its own code.
    EXPECT_EQ(srv.put("/api/v1/promotions/" + made.body["id"].get<std::string>(),
                      {{"promo_code", "senja10"}}, owner)
                  .status,
              409);
    // The check for a taken code has to leave out the promotion being edited; otherwise sending
    // its unchanged code along with a new name would give 409.
    EXPECT_EQ(srv.put("/api/v1/promotions/" + made.body["id"].get<std::string>(),
                      {{"promo_code", "HEMAT5"}, {"name", "Kode Kecil 2"}}, owner)
                  .status,
              200);
    // The lower-case term finds the upper-case code, and the new name shows that the accepted edit
    // was saved.
    const auto found = srv.get("/api/v1/promotions?search=hemat5", owner);
    ASSERT_EQ(found.body["total"], 1) << found.raw;
    EXPECT_EQ(found.body["data"][0]["name"], "Kode Kecil 2");
}

TEST_F(Promotions, TheToggleChangesOnlyIsActiveAndReachesTheDevices) {
    // The optional keys are filled on purpose: an update that reset what it was not sent would
    // lose max_discount, end_date or target_ids, and the comparison below would show it.
    json body = percentage("Akhir Pekan", 15);
    body["max_discount"] = 50000;
    body["end_date"] = "2030-12-31";
    body["target_ids"] = {"cat-1"};
    body["applies_to"] = "category";
    const auto made = srv.post("/api/v1/promotions", body, owner);
    ASSERT_EQ(made.status, 201) << made.raw;
    const std::string id = made.body["id"];

    // The cashier needs the gate's approval for the toggle.
    EXPECT_EQ(srv.put("/api/v1/promotions/" + id, {{"is_active", false}}, cashier).status, 403);
    const auto off = srv.put("/api/v1/promotions/" + id, {{"is_active", false}}, owner);
    ASSERT_EQ(off.status, 200) << off.raw;
    // The whole answer is compared with the one from the creation. updated_at is removed from both
    // sides because the edit may change it.
    json expected = made.body;
    expected["is_active"] = false;
    expected.erase("updated_at");
    json got = off.body;
    got.erase("updated_at");
    EXPECT_EQ(got, expected);

    // The total of 1 also relies on the demo data having no inactive promotion.
    const auto inactive = srv.get("/api/v1/promotions?is_active=false&per_page=100", owner);
    ASSERT_EQ(inactive.body["total"], 1) << inactive.raw;
    EXPECT_EQ(srv.get("/api/v1/promotions?is_active=true", owner).body["total"], 2);  // seeded

    // One entry for the creation and one for the owner's toggle; the cashier's refused attempt
    // leaves none. The toggle sits at index 1, with is_active as the number 0 and not false. It
    // also carries max_discount, which the request did not send, so the device gets more than the
    // changed key.
    const auto feed = pulled("promotions", id);
    ASSERT_EQ(feed.size(), 2u);
    EXPECT_EQ(feed[1]["change_data"]["is_active"], 0);
    EXPECT_EQ(feed[1]["change_data"]["max_discount"], 50000);
}

TEST_F(Promotions, DeletingKeepsTheUsageHistoryUnderThePromotionsName) {
    const std::string buyer = new_customer({{"name", "Joko"}, {"phone", "0813000333"}});
    json body = percentage("Promo Hapus", 10);
    body["promo_code"] = "HAPUS10";
    const auto made = srv.post("/api/v1/promotions", body, owner);
    ASSERT_EQ(made.status, 201) << made.raw;
    const std::string id = made.body["id"];
    // One sale has a customer and one has none, so the history must also list a use that can't be
    // joined to a customer.
    const std::string s1 = sale(buyer, 90000), s2 = sale("", 50000);
    // The cashier records both uses without an approval, while the deletion below needs the owner.
    // Two sales bring current_usage to 2.
    for (const auto& s : {s1, s2})
        ASSERT_EQ(srv.post("/api/v1/promotions/record-usage",
                           {{"transaction_id", s},
                            {"promos", {{{"promotion_id", id}, {"discount", 9000}}}}},
                           cashier, at)
                      .status,
                  200);
    EXPECT_EQ(srv.get("/api/v1/promotions?search=HAPUS", owner).body["data"][0]["current_usage"],
              2);

    EXPECT_EQ(srv.del("/api/v1/promotions/" + id, cashier).status, 403);
    ASSERT_EQ(srv.del("/api/v1/promotions/" + id, owner).status, 200);
    EXPECT_EQ(srv.get("/api/v1/promotions?search=HAPUS", owner).body["total"], 0);
    // The creation is in the feed too, so the deletion is looked for at the end. The check for an
    // empty feed comes first because back() on an empty vector is undefined.
    const auto feed = pulled("promotions", id);
    ASSERT_FALSE(feed.empty());
    EXPECT_EQ(feed.back()["operation"], "delete");

    // Both uses are still found by the promotion's id after it has gone from the list, with its
    // name, code and discount type.
    const auto all = srv.get("/api/v1/promotions/usage-history?promotion_id=" + id, owner);
    ASSERT_EQ(all.body["total"], 2) << all.raw;
    // The order of the two uses is left open, so the one with the customer is picked by its sale
    // id.
    const json& use =
        all.body["data"][0]["transaction_id"] == s1 ? all.body["data"][0] : all.body["data"][1];
    EXPECT_EQ(use["promotion_name"], "Promo Hapus");
    EXPECT_EQ(use["promo_code"], "HAPUS10");
    EXPECT_EQ(use["discount_type"], "percentage");
    EXPECT_EQ(use["customer_name"], "Joko");
    EXPECT_EQ(use["customer_phone"], "0813000333");
    EXPECT_EQ(use["transaction_number"], "TRX-KSP-" + s1);
    EXPECT_EQ(use["discount_applied"], 9000);
    EXPECT_TRUE(use["cashier_name"].is_string());
    EXPECT_TRUE(use["created_at"].is_string());

    // Customer name, sale number, cashier name and promotion are each tried as a search term. joko
    // and hapus are in lower case, so the search must ignore case.
    for (const std::string& term : {std::string("joko"), std::string("TRX-KSP-") + s1,
                                    use["cashier_name"].get<std::string>(), std::string("hapus")}) {
        std::string query;
        // Spaces are the one character escaped for the URL, which is enough for these terms; one
        // with & or % would need more.
        for (const char ch : term) query += ch == ' ' ? std::string("%20") : std::string(1, ch);
        const auto r = srv.get("/api/v1/promotions/usage-history?search=" + query, owner);
        // At least 1, since a term such as hapus fits both uses.
        EXPECT_GE(r.body["total"].get<int>(), 1) << term;
    }
    // The phone belongs to the buyer of the first sale alone, so here the total is exact.
    EXPECT_EQ(srv.get("/api/v1/promotions/usage-history?search=0813000333", owner).body["total"],
              1);
}

}  // namespace
}  // namespace quilby::server::testing
