// Payments recorded over REST: the page names each payment, so a request sent again (a lost
// answer, a second press) is the same payment.
#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

using Payments = SaleFixture;

TEST_F(Payments, APaymentSentAgainUnderItsIdIsRecordedOnce) {
    const json sale = open_sale(cashier);
    const std::string id = sale["id"];
    const int64_t half = sale["total"].get<int64_t>() / 2;
    const json part = {{"id", "split-1-4f2a"},
                       {"transaction_id", id},
                       {"method", "cash"},
                       {"amount", half},
                       {"received_amount", half + 5000}};
    const auto first = srv.post("/api/v1/payments", part, cashier, at);
    ASSERT_EQ(first.status, 201) << first.raw;
    EXPECT_EQ(first.body["id"], "split-1-4f2a");
    const auto again = srv.post("/api/v1/payments", part, cashier, at);
    EXPECT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body, first.body);

    const json other_sale = open_sale(cashier);
    json other_amount = part, elsewhere = part, odd_id = part;
    other_amount["amount"] = half - 1;
    elsewhere["transaction_id"] = other_sale["id"];
    odd_id["id"] = "../" + std::string(70, 'x');
    const std::vector<std::tuple<std::string, json, int>> refused = {
        {"the id with another amount", other_amount, 409},
        {"the id for another sale", elsewhere, 409},
        {"an id no page makes", odd_id, 422},
    };
    for (const auto& [name, body, status] : refused) {
        const auto a = srv.post("/api/v1/payments", body, cashier, at);
        EXPECT_EQ(a.status, status) << name << ": " << a.raw;
        EXPECT_TRUE(a.body["error"].is_string()) << name;
    }

    // One payment of half: the bill stays half paid, and the other half is taken as usual.
    const auto read = srv.get("/api/v1/transactions/" + id, cashier, at);
    ASSERT_EQ(read.body["payments"].size(), 1u) << read.raw;
    EXPECT_EQ(read.body["payments"][0]["amount"], half);
    json rest = {{"transaction_id", id},
                 {"method", "cash"},
                 {"amount", sale["total"].get<int64_t>() - half}};
    EXPECT_EQ(srv.post("/api/v1/payments", rest, cashier, at).status, 201);
    EXPECT_EQ(srv.get("/api/v1/transactions/" + id, cashier, at).body["payments"].size(), 2u);
}

}  // namespace
}  // namespace quilby::server::testing
