// Tokens, organisation and outlet scope.
#include <set>

#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

// GoogleTest makes a new fixture object for each test, so every test starts with its own server
// and tokens revoked in one do not affect another.
class Access : public ::testing::Test {
  protected:
    TestServer srv;
    Headers outlet(const std::string& id) { return {{"X-Outlet-ID", id}}; }
};

TEST_F(Access, ProtectedRoutesNeedALiveToken) {
    for (const auto* path :
         {"/api/v1/users/me", "/api/v1/outlets", "/api/v1/changelog", "/api/v1/owner-pin-status"}) {
        // Three ways to lack a token: none at all, one the server does not know, and an
        // Authorization header of another scheme. All of them give 401, not 403.
        EXPECT_EQ(srv.get(path).status, 401) << path;
        EXPECT_EQ(srv.get(path, "not-a-token").status, 401) << path;
        EXPECT_EQ(srv.get(path, {}, {{"Authorization", "Basic abc"}}).status, 401) << path;
    }
    const std::string token = srv.owner_token();
    ASSERT_EQ(srv.post("/api/v1/auth/logout", json::object(), token).status, 200);
    // The same token worked for the logout just before, so the 401 shows that signing out ends it
    // on the server.
    EXPECT_EQ(srv.get("/api/v1/users/me", token).status, 401);
    // Open routes.
    EXPECT_EQ(srv.get("/health").status, 200);
    // Without a token this answers 204 instead of 401: the route is open and has no content to
    // give.
    EXPECT_EQ(srv.get("/download/desktop/latest.json").status, 204);
}

TEST_F(Access, AnotherOrganisationIsRefused) {
    const std::string a_token = srv.owner_token();
    const std::string a_org = srv.get("/api/v1/users/me", a_token).body["org_id"];
    const std::string a_outlet = srv.outlet_id("KSP");
    const auto b = srv.register_org("Toko Sebelah", "owner@sebelah.test");
    const std::string b_token = b["access_token"];

    // The token is valid, but the organisation named in the header is not the one it belongs to.
    EXPECT_EQ(srv.get("/api/v1/users/me", b_token, {{"X-Org-ID", a_org}}).status, 403);
    // The foreign outlet is tried in the query, in the header and in the path. The first two are
    // forbidden with 403, while the path, which names the outlet as the thing to read, gives 404.
    EXPECT_EQ(srv.get("/api/v1/inventory?outlet_id=" + a_outlet, b_token).status, 403);
    EXPECT_EQ(srv.get("/api/v1/settings/tax", b_token, outlet(a_outlet)).status, 403);
    EXPECT_EQ(srv.get("/api/v1/outlets/" + a_outlet, b_token).status, 404);
    const auto b_outlets = srv.get("/api/v1/outlets", b_token).body["data"];
    // A newly registered organisation has exactly one outlet, and the list must not show those of
    // the other organisation.
    ASSERT_EQ(b_outlets.size(), 1u);
    EXPECT_NE(b_outlets[0]["id"], a_outlet);
    // B's inventory is its own (empty) one.
    const auto inv =
        srv.get("/api/v1/inventory?outlet_id=" + b_outlets[0]["id"].get<std::string>(), b_token);
    ASSERT_EQ(inv.status, 200);
    EXPECT_EQ(inv.body["total"], 0);
}

TEST_F(Access, OutletsBelongToTheUser) {
    const std::string cashier = srv.cashier_token();
    const std::string pusat = srv.outlet_id("KSP"), utara = srv.outlet_id("KSU");
    const auto listed = srv.get("/api/v1/outlets", cashier).body["data"];
    // The organisation has at least two outlets, KSP and KSU, but the cashier is assigned to the
    // first alone, and the list follows the assignment.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], pusat);

    EXPECT_EQ(srv.get("/api/v1/inventory?per_page=100&outlet_id=" + pusat, cashier).status, 200);
    EXPECT_EQ(srv.get("/api/v1/inventory?outlet_id=" + utara, cashier).status, 403);
    // The query names the outlet of a GET; the header is checked too.
    EXPECT_EQ(srv.get("/api/v1/inventory?outlet_id=" + pusat, cashier, outlet(utara)).status, 403);
    // Leaving the outlet out is a malformed request and gives 400. An id that does not exist gives
    // 403, the same answer as an outlet the cashier does not have.
    EXPECT_EQ(srv.get("/api/v1/inventory", cashier).status, 400);
    EXPECT_EQ(srv.get("/api/v1/inventory?outlet_id=nope", cashier).status, 403);
}

// A read without an outlet where the all-outlets view reads covers exactly the caller's
// outlets: all of them for the owner, the assigned ones for everybody else; never a refusal.
using OutletLessRead = SaleFixture;

TEST_F(OutletLessRead, CoversExactlyTheCallersOutlets) {
    const std::string utara = srv.outlet_id("KSU");
    // Two sales in one outlet and one in the other, so the number of rows alone already tells a
    // full view from a limited one.
    store_sales({{pusat, "completed", 1000, "2026-01-05T03:00:00.000Z", ""},
                 {pusat, "completed", 2000, "2026-01-05T04:00:00.000Z", ""},
                 {utara, "completed", 5000, "2026-01-05T05:00:00.000Z", ""}});
    // The demo manager, kept to the main outlet for this test.
    const std::string manager_id = srv.get("/api/v1/users/me", manager).body["id"];
    // Takes the second outlet from the manager directly in the database. The token was issued
    // before, so the reads below also show that assignments are looked up for each request and not
    // fixed at sign-in.
    srv.sql("DELETE FROM user_outlets WHERE user_id = ? AND outlet_id = ?", {{manager_id, utara}});

    // A multiset keeps repeats: the owner must see pusat twice and utara once, three rows in all,
    // and the other two users just the two pusat rows. A plain set would miss a lost or doubled
    // sale.
    const std::pair<std::string, std::multiset<std::string>> cases[] = {
        {owner, {pusat, pusat, utara}},
        {manager, {pusat, pusat}},
        {cashier, {pusat, pusat}},
    };
    for (const auto& [token, outlets] : cases) {
        const auto list = srv.get("/api/v1/transactions?per_page=100", token);
        ASSERT_EQ(list.status, 200) << list.raw;
        std::multiset<std::string> seen;
        for (const auto& t : list.body["data"]) seen.insert(t["outlet_id"].get<std::string>());
        EXPECT_EQ(seen, outlets);
        // The total must be limited in the same way as the rows; a total of 3 for the cashier
        // would give away the sale in the other outlet.
        EXPECT_EQ(list.body["total"], outlets.size());
    }
    // Naming an outlet the caller lacks is still refused.
    EXPECT_EQ(srv.get("/api/v1/transactions?outlet_id=" + utara, manager).status, 403);
    // An outlet-less write is not a read of the all-outlets view.
    EXPECT_EQ(srv.post("/api/v1/transactions", {{"order_type", "takeaway"}}, owner).status, 400);
}

TEST_F(Access, SalesTaxIsPerOutletAndManagersChangeIt) {
    const std::string pusat = srv.outlet_id("KSP"), utara = srv.outlet_id("KSU");
    const std::string cashier = srv.cashier_token(), manager = srv.manager_token();
    const auto tax = srv.get("/api/v1/settings/tax?outlet_id=" + pusat, cashier);
    ASSERT_EQ(tax.status, 200);
    EXPECT_TRUE(tax.body.contains("ppn_rate"));
    EXPECT_TRUE(tax.body.contains("include_tax"));

    // The cashier may read the tax settings above but not change them, even with a valid rate for
    // an outlet of their own.
    EXPECT_EQ(srv.put("/api/v1/settings/tax", {{"ppn_rate", 0.11}}, cashier, outlet(pusat)).status,
              403);
    // The rate must be a JSON number, so the text "11" is refused although the manager may change
    // it.
    EXPECT_EQ(srv.put("/api/v1/settings/tax", {{"ppn_rate", "11"}}, manager, outlet(pusat)).status,
              400);
    // The rate is a fraction: eleven percent is 0.11, and 11 is out of range.
    EXPECT_EQ(srv.put("/api/v1/settings/tax", {{"ppn_rate", 11}}, manager, outlet(pusat)).status,
              400);
    const auto saved = srv.put("/api/v1/settings/tax", {{"ppn_rate", 0.11}, {"tax_type", "ppn"}},
                               manager, outlet(pusat));
    ASSERT_EQ(saved.status, 200) << saved.raw;
    EXPECT_EQ(srv.get("/api/v1/settings/tax?outlet_id=" + pusat, cashier).body["tax_type"], "ppn");
    // The write named only the first outlet, so the second one keeps its pb1.
    EXPECT_EQ(srv.get("/api/v1/settings/tax?outlet_id=" + utara, manager).body["tax_type"], "pb1");
}

TEST_F(Access, ShellRequestsAnswerWhatThePagesRead) {
    const std::string token = srv.cashier_token();
    // The checks from here on are about the shape of the answers: the fields, and whether they are
    // arrays or numbers.
    const auto log = srv.get("/api/v1/changelog", token);
    ASSERT_EQ(log.status, 200);
    ASSERT_TRUE(log.body["releases"].is_array());
    EXPECT_TRUE(log.body["releases"][0]["changes"].is_array());
    // With nothing unread the summary still has a total, and it is the number 0 and not a missing
    // field.
    EXPECT_EQ(srv.get("/api/v1/comms/rooms/unread-summary", token).body["total"], 0);
    const auto inv =
        srv.get("/api/v1/inventory?per_page=100&page=1&outlet_id=" + srv.outlet_id("KSP"), token);
    ASSERT_EQ(inv.status, 200);
    // The demo data has more than 40 stocked items at this outlet, so the first row read below
    // exists.
    EXPECT_GT(inv.body["total"].get<int>(), 40);
    EXPECT_TRUE(inv.body["data"][0].contains("variant_id"));
    EXPECT_TRUE(inv.body["data"][0]["quantity"].is_number());
}

}  // namespace
}  // namespace quilby::server::testing
