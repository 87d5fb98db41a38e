// The orders page's history: scoped to the outlet, newest first, filtered, paged.
#include "sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

using TransactionList = SaleFixture;

// The order of the three sales matters: the open one is made first, so newest first puts it last,
// alone on the second page.
TEST_F(TransactionList, ListsTheOutletsSalesNewestFirstWithFiltersAndPages) {
    const json open = open_sale(cashier);
    const json paid = cash_sale(cashier);
    const json last = cash_sale(cashier);

    const auto all =
        srv.get("/api/v1/transactions?per_page=2&page=1&outlet_id=" + pusat, cashier, at);
    ASSERT_EQ(all.status, 200) << all.raw;
    EXPECT_EQ(all.body["total"], 3);
    // Three sales at two a page round up to two pages.
    EXPECT_EQ(all.body["total_pages"], 2);
    ASSERT_EQ(all.body["data"].size(), 2u);
    EXPECT_EQ(all.body["data"][0]["id"], last["id"]);
    EXPECT_EQ(all.body["data"][0]["payments"].size(), 1u);
    EXPECT_EQ(all.body["data"][0]["payments"][0]["method"], "cash");
    EXPECT_TRUE(all.body["data"][0]["user_name"].is_string());
    EXPECT_EQ(all.body["data"][0]["is_complimentary"], false);

    // Page two holds the 3 - 2 = 1 sale left over, and total order across pages shows in its being
    // the oldest.
    const auto second =
        srv.get("/api/v1/transactions?per_page=2&page=2&outlet_id=" + pusat, cashier, at);
    ASSERT_EQ(second.body["data"].size(), 1u);
    EXPECT_EQ(second.body["data"][0]["id"], open["id"]);

    // Only the two cash sales count as completed; the open one drops out of the total as well as
    // the rows.
    const auto completed =
        srv.get("/api/v1/transactions?status=completed&outlet_id=" + pusat, cashier, at);
    EXPECT_EQ(completed.body["total"], 2);

    // Taken from the server's reply, so the search is tried with a number it really issued.
    const std::string number = paid["transaction_number"];
    const auto found =
        srv.get("/api/v1/transactions?search=" + number + "&outlet_id=" + pusat, cashier, at);
    ASSERT_EQ(found.body["data"].size(), 1u) << found.raw;
    EXPECT_EQ(found.body["data"][0]["id"], paid["id"]);
    // A wildcard in the search is a character, not "anything".
    EXPECT_EQ(
        srv.get("/api/v1/transactions?search=%25&outlet_id=" + pusat, cashier, at).body["total"],
        0);
}

// The sale at the first outlet gives the list something to leak: the owner's 0 at the other outlet
// then proves the filter, not an empty database.
TEST_F(TransactionList, StaysInsideTheCallersOutletsAndOrganisation) {
    cash_sale(cashier);
    const std::string other = srv.outlet_id("KSU");
    // The demo cashier works at one outlet only.
    EXPECT_EQ(srv.get("/api/v1/transactions?outlet_id=" + other, cashier, {{"X-Outlet-ID", other}})
                  .status,
              403);
    EXPECT_EQ(srv.get("/api/v1/transactions?outlet_id=" + pusat, "").status, 401);
    // The owner may open this outlet, so the answer is 200 with no rows, where the cashier got
    // 403.
    const auto there =
        srv.get("/api/v1/transactions?outlet_id=" + other, owner, {{"X-Outlet-ID", other}});
    ASSERT_EQ(there.status, 200) << there.raw;
    EXPECT_EQ(there.body["total"], 0);
}

}  // namespace
}  // namespace quilby::server::testing
