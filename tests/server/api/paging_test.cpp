// Every list pages the same way: `page`/`per_page` or `limit`/`offset`, at most 500 a page.
#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

using Paging = SaleFixture;

TEST_F(Paging, AskingForMoreThan500AnswersPagesOf500) {
    // 600 rows are one full page of 500 plus a rest of 100, which makes a cut page and a short
    // last page both visible.
    std::vector<StoredSale> sales;
    for (int i = 0; i < 600; ++i)
        sales.push_back({pusat, "completed", 1000, "2026-01-05T03:00:00.000Z", ""});
    store_sales(sales);
    const std::string list = "/api/v1/transactions?outlet_id=" + pusat;

    // Too large a page size is cut to 500, not refused. The total still counts all 600 rows, and
    // the page count follows the cut size: 600 / 500 rounded up is 2.
    const auto wide = srv.get(list + "&per_page=600", owner);
    ASSERT_EQ(wide.status, 200) << wide.raw;
    EXPECT_EQ(wide.body["data"].size(), 500u);
    EXPECT_EQ(wide.body["per_page"], 500);
    EXPECT_EQ(wide.body["total"], 600);
    EXPECT_EQ(wide.body["total_pages"], 2);

    const auto exact = srv.get(list + "&per_page=500&page=2", owner);
    EXPECT_EQ(exact.body["data"].size(), 100u);
    EXPECT_EQ(exact.body["page"], 2);

    // The page number comes from the cut limit: 500 / 500 + 1 = 2. Worked out from the requested
    // 600 it would be 1.
    const auto by_limit = srv.get(list + "&limit=600&offset=500", owner);
    EXPECT_EQ(by_limit.body["per_page"], 500);
    EXPECT_EQ(by_limit.body["page"], 2);
    EXPECT_EQ(by_limit.body["data"].size(), 100u);

    // Zero, negative, fractional and non-numeric values answer 400, unlike values that are merely
    // too large.
    for (const auto* bad : {"&per_page=0", "&page=0", "&per_page=ten", "&limit=-1", "&page=1.5"})
        EXPECT_EQ(srv.get(list + bad, owner).status, 400) << bad;
}

TEST_F(Paging, EveryListTakesTheSameParameters) {
    // The leading & gives "?&outlet_id=...", so every path below can end in "?" and take further
    // parameters in the same way.
    const std::string outlet = "&outlet_id=" + pusat;
    for (const std::string& path : std::vector<std::string>{
             "/api/v1/transactions?" + outlet, "/api/v1/inventory?" + outlet,
             "/api/v1/tables?" + outlet, "/api/v1/products?", "/api/v1/categories?",
             "/api/v1/customers?", "/api/v1/wfm/employees?", "/api/v1/wfm/notifications?",
             "/api/v1/pin-approval?", "/api/v1/whatsapp/outbox?", "/api/v1/xendit-pos/payments?"}) {
        const auto wide = srv.get(path + "&per_page=600", owner, at);
        ASSERT_EQ(wide.status, 200) << path << " " << wide.raw;
        EXPECT_EQ(wide.body["per_page"], 500) << path;
        EXPECT_EQ(wide.body["page"], 1) << path;
        // The totals depend on what each list happens to hold, so only their type is checked.
        EXPECT_TRUE(wide.body["total"].is_number_integer()) << path;
        EXPECT_TRUE(wide.body["total_pages"].is_number_integer()) << path;
        const auto one = srv.get(path + "&limit=1", owner, at);
        EXPECT_EQ(one.body["per_page"], 1) << path;
        EXPECT_EQ(srv.get(path + "&per_page=x", owner, at).status, 400) << path;
    }
}

}  // namespace
}  // namespace quilby::server::testing
