// Customers as the back office adds and edits them, their list and their profile.
#include "server/customers/customers_fixture.hpp"

namespace quilby::server::testing {
namespace {

using Customers = CustomersFixture;

TEST_F(Customers, ANameOrAPhoneIsEnoughAndTheListFindsEitherInAnyCase) {
    // A name of spaces counts as empty, so this body has neither name nor phone and is refused.
    const auto nothing = srv.post("/api/v1/customers", {{"name", "  "}, {"phone", ""}}, cashier);
    EXPECT_EQ(nothing.status, 422);
    EXPECT_EQ(nothing.body["error"], "Nama atau telepon harus diisi");

    // The phone loses its surrounding spaces, and the name that was not sent comes back as null,
    // not as an empty string.
    const auto phone_only = srv.post("/api/v1/customers", {{"phone", " 0812999001 "}}, cashier);
    ASSERT_EQ(phone_only.status, 201) << phone_only.raw;
    EXPECT_TRUE(phone_only.body["name"].is_null());
    EXPECT_EQ(phone_only.body["phone"], "0812999001");
    EXPECT_EQ(phone_only.body["tier"], "bronze");
    EXPECT_EQ(phone_only.body["total_points"], 0);
    new_customer({{"name", "Sekar Ayu"}, {"email", "sekar@contoh.test"}});

    // The first term differs from the stored name in case, the second is the tail of the other
    // customer's phone. A total of exactly 1 shows that neither search brings in the other
    // customer.
    for (const char* term : {"sEKAR", "999001"}) {
        const auto found = srv.get(std::string("/api/v1/customers?search=") + term, cashier);
        ASSERT_EQ(found.body["total"], 1) << term << " " << found.raw;
    }
    // Devices see the new customer.
    EXPECT_EQ(pulled("customers", phone_only.body["id"]).size(), 1u);

    struct Bad {
        json body;
    };
    // Both bodies have a usable name, so the 422 must come from the unknown gender or from the
    // day-first date; 1990-05-17 is the order accepted in the next test.
    for (const auto& b : {Bad{{{"name", "X"}, {"gender", "lainnya"}}},
                          Bad{{{"name", "X"}, {"birth_date", "31-12-1990"}}}})
        EXPECT_EQ(srv.post("/api/v1/customers", b.body, cashier).status, 422) << b.body.dump();
}

TEST_F(Customers, AnEditSetsWhatIsSentAndClearsABirthDateOrGenderLeftOut) {
    const std::string id = new_customer({{"name", "Rina"},
                                         {"phone", "0813000111"},
                                         {"email", "rina@contoh.test"},
                                         {"birth_date", "1990-05-17"},
                                         {"gender", "female"},
                                         {"address", "Jl. Mawar 1"}});
    // Two ways of clearing are tried at once: email is sent as an empty string, while birth_date
    // and gender are left out. The result is null for the three of them.
    const auto edited = srv.put("/api/v1/customers/" + id,
                                {{"name", "Rina Wati"},
                                 {"phone", "0813000111"},
                                 {"email", ""},
                                 {"address", "Jl. Mawar 1"},
                                 {"tier", "gold"}},
                                cashier);
    ASSERT_EQ(edited.status, 200) << edited.raw;
    EXPECT_EQ(edited.body["name"], "Rina Wati");
    EXPECT_TRUE(edited.body["email"].is_null());
    EXPECT_TRUE(edited.body["birth_date"].is_null());
    EXPECT_TRUE(edited.body["gender"].is_null());
    EXPECT_EQ(edited.body["address"], "Jl. Mawar 1");
    EXPECT_EQ(edited.body["tier"], "gold");

    // Clearing both name and phone is refused and changes nothing.
    const auto emptied = srv.put("/api/v1/customers/" + id, {{"name", ""}, {"phone", ""}}, cashier);
    EXPECT_EQ(emptied.status, 422);
    EXPECT_EQ(customer_row(id)["name"], "Rina Wati");
    EXPECT_EQ(srv.put("/api/v1/customers/unknown", {{"name", "X"}}, cashier).status, 404);
    // One change for the creation and one for the accepted edit. The refused edit must not reach
    // the feed, or this would be 3.
    EXPECT_EQ(pulled("customers", id).size(), 2u);
}

TEST_F(Customers, TheProfileCountsOnlyCompletedSales) {
    const std::string id = new_customer({{"name", "Bagus"}, {"phone", "0813000222"}});
    // The two completed sales add up to 200000, an average of 100000. The voided and refunded ones
    // are larger on purpose: counted by mistake, they would move each total and put Kue on top of
    // the products.
    const std::string first = sale(id, 150000, "completed", {{"Kopi Susu", 3}, {"Roti", 1}});
    sale(id, 50000, "completed", {{"Kopi Susu", 1}});
    sale(id, 900000, "voided", {{"Kue", 9}});
    sale(id, 800000, "refunded", {{"Kue", 8}});
    // Books the points of the sales written above: 15 for 150000 and 5 for 50000, the balance of
    // 20 checked below.
    ASSERT_EQ(expire().status, 200);

    const auto r = srv.get("/api/v1/customers/" + id + "/profile", cashier);
    ASSERT_EQ(r.status, 200) << r.raw;
    const json& p = r.body;
    EXPECT_EQ(p["name"], "Bagus");
    EXPECT_EQ(p["stats"]["total_transactions"], 2);
    EXPECT_EQ(p["stats"]["total_spent"], 200000);
    EXPECT_EQ(p["stats"]["average_order"], 100000);
    // The value depends on the server's clock, so just its type is checked.
    EXPECT_TRUE(p["stats"]["days_since_last_visit"].is_number());
    ASSERT_EQ(p["recent_purchases"].size(), 2u);
    // The order of the two purchases is not part of this test, so the larger one is picked by its
    // id.
    const json& big = p["recent_purchases"][0]["id"] == first ? p["recent_purchases"][0]
                                                              : p["recent_purchases"][1];
    // Quantities are summed, not lines: 3 Kopi Susu and 1 Roti make 4.
    EXPECT_EQ(big["item_count"], 4);
    EXPECT_EQ(big["points_earned"], 15);  // Rp10.000 a point
    ASSERT_EQ(p["top_products"].size(), 2u);
    EXPECT_EQ(p["top_products"][0]["product_name"], "Kopi Susu");
    EXPECT_EQ(p["top_products"][0]["total_qty"], 4);
    EXPECT_EQ(p["loyalty"]["current_balance"], 20);
    EXPECT_EQ(p["loyalty"]["tier"], "bronze");
    EXPECT_EQ(p["loyalty"]["next_tier"], "silver");
    // Silver starts at 100 points, and 100 - 20 leaves 80.
    EXPECT_EQ(p["loyalty"]["points_to_next_tier"], 80);

    // The list's figures follow the same sales.
    const json row = customer_row(id);
    EXPECT_EQ(row["total_visits"], 2);
    EXPECT_EQ(row["total_spent"], 200000);
    EXPECT_EQ(row["total_points"], 20);
    EXPECT_EQ(srv.get("/api/v1/customers/unknown/profile", cashier).status, 404);
}

}  // namespace
}  // namespace quilby::server::testing
