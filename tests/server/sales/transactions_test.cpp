// The orders page's history: scoped to the outlet, newest first, filtered, paged.
#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

using TransactionList = SaleFixture;

// The sales are made in the order open, paid, last, and the pages must show the reverse. With two
// to a page, page 1 holds last and paid, and page 2 holds only open. The total of 3 depends on the
// main outlet having no other sales when the test starts, so a sale added before these lines would
// shift the counts and the pages.
TEST_F(TransactionList, ListsTheOutletsSalesNewestFirstWithFiltersAndPages) {
    const json open = open_sale(cashier);
    const json paid = cash_sale(cashier);
    const json last = cash_sale(cashier);

    const auto all =
        srv.get("/api/v1/transactions?per_page=2&page=1&outlet_id=" + pusat, cashier, at);
    ASSERT_EQ(all.status, 200) << all.raw;
    EXPECT_EQ(all.body["total"], 3);
    // Pages round up: 3 sales at 2 a page make 2 pages, the second one part full.
    EXPECT_EQ(all.body["total_pages"], 2);
    ASSERT_EQ(all.body["data"].size(), 2u);
    EXPECT_EQ(all.body["data"][0]["id"], last["id"]);
    EXPECT_EQ(all.body["data"][0]["payments"].size(), 1u);
    EXPECT_EQ(all.body["data"][0]["payments"][0]["method"], "cash");
    EXPECT_TRUE(all.body["data"][0]["user_name"].is_string());
    EXPECT_EQ(all.body["data"][0]["is_complimentary"], false);

    const auto second =
        srv.get("/api/v1/transactions?per_page=2&page=2&outlet_id=" + pusat, cashier, at);
    ASSERT_EQ(second.body["data"].size(), 1u);
    EXPECT_EQ(second.body["data"][0]["id"], open["id"]);

    // The status filter changes the total as well as the rows: the open sale drops out and the two
    // cash sales remain.
    const auto completed =
        srv.get("/api/v1/transactions?status=completed&outlet_id=" + pusat, cashier, at);
    EXPECT_EQ(completed.body["total"], 2);

    // The number goes into the query as it is, without percent-encoding, so this works only while
    // transaction numbers hold no characters special to a URL.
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

// `from`/`to` are calendar days where each sale's outlet is: a sale's day is when it was
// completed, else when it was opened.
TEST_F(TransactionList, FromAndToAreDaysInEachSalesOutletZone) {
    const std::string utara = srv.outlet_id("KSU");
    // This puts the second outlet at UTC+9, two hours ahead of the main one. Its sale at 15:30 UTC
    // is then on the 5th locally, while Jakarta's clock would still show 22:30 on the 4th, so
    // using one zone for both outlets would misplace it.
    srv.sql("UPDATE outlets SET timezone = 'Asia/Jayapura' WHERE id = ?", {{utara}});
    // The totals are powers of two, so a sum tells exactly which sales were listed: 30 can only be
    // 2 + 4 + 8 + 16. A new row needs the next free power, 64, to keep that true. Sale 8 was
    // opened at 23:00 WIB on the 4th and completed at 09:00 WIB on the 5th, so it shows completion
    // winning over opening. Sale 4 counts by its opening, 17:00 WIB on the 5th.
    store_sales({
        {pusat, "completed", 1, "2026-01-04T16:00:00.000Z",
         "2026-01-04T16:59:00.000Z"},  // 23:59 WIB
        {pusat, "completed", 2, "2026-01-04T17:00:00.000Z",
         "2026-01-04T17:01:00.000Z"},  // 00:01 WIB
        {pusat, "pending", 4, "2026-01-05T10:00:00.000Z", ""},
        {pusat, "completed", 8, "2026-01-04T16:00:00.000Z", "2026-01-05T02:00:00.000Z"},
        {utara, "completed", 16, "2026-01-04T15:30:00.000Z",
         "2026-01-04T15:30:00.000Z"},  // 00:30 WIT
        {pusat, "voided", 32, "2026-01-03T05:00:00.000Z", ""},
    });
    // Adds up the totals of the sales a query lists. The page size of 100 keeps them all on one
    // page, since rows on a second page would be missing from the sum. The status check is an
    // EXPECT because ASSERT can't be used in a function that returns a value.
    const auto totals = [&](const std::string& query) {
        const auto list = srv.get("/api/v1/transactions?per_page=100" + query, owner);
        EXPECT_EQ(list.status, 200) << query << " " << list.raw;
        int sum = 0;
        for (const auto& t : list.body["data"]) sum += t["total"].get<int>();
        return sum;
    };
    EXPECT_EQ(totals("&from=2026-01-05&to=2026-01-05"), 2 + 4 + 8 + 16);
    EXPECT_EQ(totals("&from=2026-01-04&to=2026-01-04"), 1);
    EXPECT_EQ(totals("&from=2026-01-05&to=2026-01-05&outlet_id=" + pusat), 2 + 4 + 8);
    EXPECT_EQ(totals("&from=2026-01-05&to=2026-01-05&status=completed"), 2 + 8 + 16);
    // Either bound may stand alone and leaves the other side open: `from` alone drops only sale 32
    // of the 3rd, and `to` alone keeps 1 and 32.
    EXPECT_EQ(totals("&from=2026-01-04"), 1 + 2 + 4 + 8 + 16);
    EXPECT_EQ(totals("&to=2026-01-04"), 1 + 32);
    EXPECT_EQ(totals("&from=2026-01-03&to=2026-01-05"), 63);

    // Text that is no calendar date gets 400: the wrong field order, a day February lacks, a word.
    // Two real dates in the wrong order get 422 instead.
    for (const auto* bad : {"&from=05-01-2026", "&to=2026-02-30", "&from=kemarin"})
        EXPECT_EQ(srv.get(std::string("/api/v1/transactions?") + bad, owner).status, 400) << bad;
    const auto backwards = srv.get("/api/v1/transactions?from=2026-01-05&to=2026-01-04", owner);
    EXPECT_EQ(backwards.status, 422);
    EXPECT_TRUE(backwards.body["error"].is_string());
}

// The one sale is made at the main outlet so that the owner's total of 0 at the other outlet
// proves the list is scoped. Without it an empty database would give the same answer.
TEST_F(TransactionList, StaysInsideTheCallersOutletsAndOrganisation) {
    cash_sale(cashier);
    const std::string other = srv.outlet_id("KSU");
    // The demo cashier works at one outlet only.
    EXPECT_EQ(srv.get("/api/v1/transactions?outlet_id=" + other, cashier, {{"X-Outlet-ID", other}})
                  .status,
              403);
    EXPECT_EQ(srv.get("/api/v1/transactions?outlet_id=" + pusat, "").status, 401);
    const auto there =
        srv.get("/api/v1/transactions?outlet_id=" + other, owner, {{"X-Outlet-ID", other}});
    ASSERT_EQ(there.status, 200) << there.raw;
    EXPECT_EQ(there.body["total"], 0);
}

// Every route that reaches one sale: another organisation's sale, or one at an outlet the
// caller lacks, does not exist for them; kitchen orders, where the cashier names the outlet,
// refuse the outlet instead.
TEST_F(TransactionList, EverySaleRouteKeepsToTheCallersOrganisationAndOutlets) {
    // The sale sits at the outlet the cashier lacks, and the owner makes it because the cashier
    // can't act there. It has to stay pending through the whole loop, since every request below is
    // meant to be refused.
    const std::string utara = srv.outlet_id("KSU");
    const auto made = srv.post("/api/v1/transactions", {{"order_type", "takeaway"}}, owner,
                               {{"X-Outlet-ID", utara}});
    ASSERT_EQ(made.status, 201) << made.raw;
    const std::string id = made.body["id"];
    const std::string stranger =
        srv.register_org("Toko Sebelah", "owner@sebelah.test")["access_token"];
    // Our owner's PIN, which means nothing in another organisation.
    const std::string owner_pin = pin_of("Owner");

    struct Case {
        bhttp::verb verb;
        std::string path;
        json body;
        int outlet_status;  // the demo cashier, who works at the other outlet only
        std::string missing = "Transaksi tidak ditemukan";
        bool stranger_reaches_it = true;  // past the route's own checks, for another organisation
    };
    // Most rows leave the last two fields to their defaults. The plain read overrides `missing`
    // because that route words its 404 differently. The complimentary row turns the stranger's
    // turn off, as the PIN it carries is not one of that organisation's.
    const std::vector<Case> cases = {
        {bhttp::verb::get, "/transactions/" + id, nullptr, 404, "Data tidak ditemukan"},
        {bhttp::verb::post,
         "/transactions/" + id + "/items",
         {{"variant_id", variant}, {"quantity", 1}},
         403},
        {bhttp::verb::post, "/transactions/" + id + "/complete", json::object(), 403},
        {bhttp::verb::post,
         "/orders/" + id + "/add-items",
         {{"items", {{{"variant_id", variant}, {"quantity", 1}}}}},
         403},
        {bhttp::verb::post,
         "/payments",
         {{"transaction_id", id}, {"method", "cash"}, {"amount", 1000}},
         404},
        {bhttp::verb::post, "/transactions/" + id + "/void", {{"reason", "salah input"}}, 404},
        {bhttp::verb::post, "/whatsapp/send/receipt", {{"transaction_id", id}}, 404},
        {bhttp::verb::post, "/transactions/" + id + "/refund", {{"reason", "salah input"}}, 404},
        {bhttp::verb::post,
         "/transactions/" + id + "/complimentary",
         {{"comp_category", "family"}, {"approver_pin", owner_pin}},
         404,
         "Transaksi tidak ditemukan",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A null body means no body is sent at all, as for the GET. The `json::object()` of the
        // complete route is not null, so that route does receive an empty JSON object.
        const std::optional<json> body =
            c.body.is_null() ? std::nullopt : std::optional<json>(c.body);
        // The cashier names their own outlet in the header, so the refusal comes from where the
        // sale is and not from the outlet asked for.
        const auto by_cashier =
            srv.request(c.verb, "/api/v1" + c.path, body,
                        {{"Authorization", "Bearer " + cashier}, {"X-Outlet-ID", pusat}});
        EXPECT_EQ(by_cashier.status, c.outlet_status) << by_cashier.raw;
        // The wording is checked only for a 404; for a 403 the status alone counts.
        if (c.outlet_status == 404) {
            EXPECT_EQ(by_cashier.body["error"], c.missing);
        }
        if (!c.stranger_reaches_it) continue;
        const auto by_stranger = srv.request(c.verb, "/api/v1" + c.path, body,
                                             {{"Authorization", "Bearer " + stranger}});
        EXPECT_EQ(by_stranger.status, 404) << by_stranger.raw;
        EXPECT_EQ(by_stranger.body["error"], c.missing);
    }
    // None of the refused requests may have left a mark, so the sale still reads as it did when it
    // was made.
    EXPECT_EQ(srv.get("/api/v1/transactions/" + id, owner).body["status"], "pending");
}

}  // namespace
}  // namespace quilby::server::testing
