// The settings page's business settings over real HTTP: who may save them, what each outlet
// keeps of its own, and where each one acts (the checkout's methods, points, free sales).
#include <algorithm>

#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Saves settings over HTTP under one token and outlet, then reads them back under others to see
// who may save and whose copy changed. Most cases pair the fixture's `at` header with `at_utara`,
// so a change made for one outlet can be checked against the other. token_as rewrites a user in
// the database and logs in again, so role checks run on real tokens. Later cases follow a saved
// value to where it acts: the checkout list, a points balance, the limits on complimentary marks.
// The tokens are shared fixture state and are taken anew wherever a test moves the clock.
class Settings : public SaleFixture {
  protected:
    // The bare id is kept beside the header because form fields, query strings and upload paths
    // name the outlet without a header.
    std::string utara;
    Headers at_utara;

    // The base set-up runs first, so that the outlet is looked up on a server that is already
    // prepared.
    void SetUp() override {
        SaleFixture::SetUp();
        utara = srv.outlet_id("KSU");
        at_utara = {{"X-Outlet-ID", utara}};
    }
    // A user of the demo organisation given another role and permissions; answers a token.
    std::string token_as(const std::string& role, const json& permissions) {
        // The search result is dereferenced unchecked, so the demo data must hold a Manager. The
        // begin and end come from separate calls, which works only while demo() hands out the same
        // object. Later calls search again, so demo() must go on calling this user a Manager after
        // the row says otherwise.
        const auto& u = *std::find_if(srv.demo()["users"].begin(), srv.demo()["users"].end(),
                                      [](const json& d) { return d["role_name"] == "Manager"; });
        // The row is overwritten and not put back. Each call takes the same user, so the last role
        // given is the one in force.
        srv.sql("UPDATE users SET role_name = ?, permissions = ? WHERE email = ?",
                {{role, permissions.dump(), u["email"].get<std::string>()}});
        // The login follows the update, so the token is issued for the new role. An answer without
        // access_token gives an empty string, and nothing fails here: it would show as a refusal
        // in the calling test.
        return srv.login(u["email"], u["password"]).value("access_token", "");
    }
    std::vector<std::string> checkout_ids(const Headers& where) {
        const auto a = srv.get("/api/v1/payments/methods", manager, where);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_EQ(a.status, 200) << a.raw;
        std::vector<std::string> ids;
        for (const auto& m : a.body["methods"]) ids.push_back(m["id"]);
        return ids;
    }
    // Builds the multipart body by hand, so a test controls the exact bytes. With form_outlet
    // empty the outlet_id part is left out, and only the headers name an outlet.
    Answer put_qris(const std::string& bytes, const std::string& token, const Headers& where,
                    const std::string& form_outlet = {}) {
        // Each delimiter in the body is this text with two more dashes before it, and the last one
        // has two after it as well; the Content-Type header carries it bare. It must not occur in
        // the image bytes, or the part would end early.
        const std::string boundary = "----quilbyQris";
        std::string body;
        if (!form_outlet.empty())
            body += "--" + boundary +
                    "\r\nContent-Disposition: form-data; name=\"outlet_id\"\r\n\r\n" + form_outlet +
                    "\r\n";
        body += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"qris.png\"\r\n"
                "Content-Type: image/png\r\n\r\n" +
                bytes + "\r\n--" + boundary + "--\r\n";
        // A copy, since the caller's headers are const and often shared between requests. The
        // token goes in as a header because this call to request_raw takes none of its own.
        Headers headers = where;
        headers["Authorization"] = "Bearer " + token;
        return srv.request_raw(bhttp::verb::put, "/api/v1/settings/qris-toko", body,
                               "multipart/form-data; boundary=" + boundary, headers);
    }
};

// The length 16 is given because the literal holds zero bytes, and without it the string would end
// at the first one. It is the start of a PNG, 8 bytes of signature and 8 of the first chunk, with
// no picture after it.
const std::string PNG = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);

// The order of the steps matters: the manager token is used before the first token_as, which
// changes the role of a Manager's row.
TEST_F(Settings, SavesFollowTheMenuRuleAndTheApprovalGate) {
    const json methods = {{"methods", {"cash"}}};
    // As the menu shows the page: the HR roles, or "settings.outlet" (the demo's manager).
    EXPECT_EQ(srv.put("/api/v1/settings/payment-methods", methods, cashier, at).status, 403);
    EXPECT_EQ(srv.put("/api/v1/settings/payment-methods", methods, manager, at).status, 200);
    // Supervisor and HR are tried with the same empty permission list, so the role alone explains
    // why one gets 403 and the other 200.
    EXPECT_EQ(srv.put("/api/v1/settings/payment-methods", methods,
                      token_as("Supervisor", json::array()), at)
                  .status,
              403);
    EXPECT_EQ(
        srv.put("/api/v1/settings/payment-methods", methods, token_as("HR", json::array()), at)
            .status,
        200);

    // Not exempt from the gate: refused until an owner's PIN leaves a grant for the surface.
    const std::string lead = token_as("Supervisor", {"settings.outlet"});
    // This user holds "settings.outlet", so the permission is not what is missing. The body tells
    // the gate's 403 from a plain one: it says that approval is required and names the surface to
    // ask for.
    const auto refused = srv.put("/api/v1/loyalty/config", {{"points_per_rupiah", 5000}}, lead);
    EXPECT_EQ(refused.status, 403) << refused.raw;
    EXPECT_EQ(refused.body["approval_required"], true);
    EXPECT_EQ(refused.body["surface"], "settings.loyalty.save");
    // The PIN is the Owner's but the request carries the lead's own token, so the grant is left
    // for the user who will save. The surface must be the one the refusal named.
    ASSERT_EQ(srv.post("/api/v1/verify-owner-pin",
                       {{"pin", pin_of("Owner")}, {"surface", "settings.loyalty.save"}}, lead)
                  .status,
              200);
    EXPECT_EQ(srv.put("/api/v1/loyalty/config", {{"points_per_rupiah", 5000}}, lead).status, 200);
    EXPECT_EQ(srv.put("/api/v1/loyalty/config", {{"points_per_rupiah", 4000}}, lead).status, 403)
        << "the grant is used once";

    // The owner's own settings stay the Owner's, whatever the permissions.
    const std::string admin = token_as("Admin", {"admin.all"});
    // Even "admin.all" does not open these two saves, which is why the strongest permission is the
    // one tried.
    EXPECT_EQ(
        srv.put("/api/v1/settings/modules", {{"enabled_modules", json::array()}}, admin).status,
        403);
    EXPECT_EQ(srv.put("/api/v1/transactions/complimentary/settings",
                      {{"categories", {{{"id", "family"}, {"label", "Keluarga"}}}}}, admin)
                  .status,
              403);
}

TEST_F(Settings, ModulesAreReadBackInTheProfile) {
    // Read as the cashier while the Owner does the saving, so the list is shown to belong to the
    // organisation and not to the user who saved it.
    EXPECT_EQ(srv.get("/api/v1/users/me", cashier).body["enabled_modules"], json({"fnb"}));
    const auto saved =
        srv.put("/api/v1/settings/modules", {{"enabled_modules", json::array()}}, owner);
    ASSERT_EQ(saved.status, 200) << saved.raw;
    EXPECT_EQ(srv.get("/api/v1/users/me", cashier).body["enabled_modules"], json::array());
    // A repeated module is not an error: the two "fnb" are stored as one, and the answer already
    // shows the shortened list.
    EXPECT_EQ(srv.put("/api/v1/settings/modules", {{"enabled_modules", {"fnb", "fnb"}}}, owner)
                  .body["enabled_modules"],
              json({"fnb"}));
    EXPECT_EQ(srv.get("/api/v1/users/me", owner).body["enabled_modules"], json({"fnb"}));
    // A text where the list belongs, a number inside the list, and a name with capitals and an
    // ampersand. Only a status of 400 or more is asked for, so the exact code may change.
    for (const json& bad : {json{{"enabled_modules", "fnb"}}, json{{"enabled_modules", {1}}},
                            json{{"enabled_modules", {"F&B"}}}})
        EXPECT_GE(srv.put("/api/v1/settings/modules", bad, owner).status, 400) << bad.dump();
}

TEST_F(Settings, ReceiptTemplateIsKeptPerOutlet) {
    const auto first = srv.get("/api/v1/settings/receipt-template", owner, at);
    ASSERT_EQ(first.status, 200) << first.raw;
    // The values before any save. The whole answer is kept as the baseline: its header_text is
    // compared with the second outlet's after the save, and its full body with the first outlet's.
    EXPECT_EQ(first.body["paper_width"], 58);
    EXPECT_EQ(first.body["show_cashier"], true);
    EXPECT_EQ(first.body["store_name"], "Kopi Senja Nusantara");

    // Four fields are sent and header_text is left out on purpose, to show that a save merges into
    // the template and does not replace it.
    const auto saved = srv.put("/api/v1/settings/receipt-template",
                               {{"store_name", "Senja Utara"},
                                {"footer_text", "Sampai jumpa di Utara"},
                                {"show_cashier", false},
                                {"paper_width", 80}},
                               owner, at_utara);
    ASSERT_EQ(saved.status, 200) << saved.raw;
    const auto north = srv.get("/api/v1/settings/receipt-template", manager, at_utara);
    EXPECT_EQ(north.body["store_name"], "Senja Utara");
    EXPECT_EQ(north.body["paper_width"], 80);
    EXPECT_EQ(north.body["show_cashier"], false);
    EXPECT_EQ(north.body["header_text"], first.body["header_text"]) << "the rest is kept";
    const auto main = srv.get("/api/v1/settings/receipt-template", cashier, at);
    EXPECT_EQ(main.body, first.body) << "the other outlet keeps its own";

    // Each body has one wrong field and names its outlet, so the refusal can only come from the
    // value: a width of 72 where 58 and 80 are in use, a text for a flag, and a name of 501
    // characters.
    for (const json& bad : {json{{"paper_width", 72}}, json{{"show_logo", "ya"}},
                            json{{"store_name", std::string(501, 'x')}}})
        EXPECT_GE(srv.put("/api/v1/settings/receipt-template", bad, owner, at).status, 400)
            << bad.dump();
    EXPECT_EQ(srv.put("/api/v1/settings/receipt-template", {{"store_name", "x"}}, owner).status,
              400)
        << "a save names its outlet";
}

TEST_F(Settings, SavedMethodsMakeTheCheckoutListOfTheirOutlet) {
    const auto defaults = srv.get("/api/v1/settings/payment-methods", owner, at);
    ASSERT_EQ(defaults.status, 200) << defaults.raw;
    // This is the settings' own list of names, not the checkout's, whose ids and length differ.
    EXPECT_EQ(defaults.body["methods"].size(), 10u);
    // Taken before any save, so that the last line can show the first outlet's checkout unchanged.
    const auto before = checkout_ids(at);

    struct Bad {
        json body;
        int status;
    };
    // A list with unacceptable content gets 422, and one unknown name is enough to refuse "cash"
    // along with it. A value that is not a list at all gets 400.
    for (const auto& b :
         {Bad{{{"methods", json::array()}}, 422}, Bad{{{"methods", {"cash", "dana"}}}, 422},
          Bad{{{"methods", "cash"}}, 400}})
        EXPECT_EQ(srv.put("/api/v1/settings/payment-methods", b.body, owner, at_utara).status,
                  b.status)
            << b.body.dump();

    const auto saved =
        srv.put("/api/v1/settings/payment-methods",
                {{"methods", {"edc_debit", "gopay", "cash", "bank_bni"}}}, owner, at_utara);
    ASSERT_EQ(saved.status, 200) << saved.raw;
    // The saved list comes back in the order it was sent, "edc_debit" first. The checkout below
    // puts cash first and uses its own ids: "gopay" becomes "ewallet_gopay" and "bank_bni" becomes
    // "va_bni".
    EXPECT_EQ(srv.get("/api/v1/settings/payment-methods", manager, at_utara).body["methods"],
              json({"edc_debit", "gopay", "cash", "bank_bni"}));
    // In the settings' order; GPN comes with debit, customer credit always.
    EXPECT_EQ(checkout_ids(at_utara), (std::vector<std::string>{"cash", "ewallet_gopay", "va_bni",
                                                                "edc_debit", "edc_gpn", "credit"}));
    EXPECT_EQ(checkout_ids(at), before) << "the other outlet keeps the built list";
}

TEST_F(Settings, ShopQrisOfTheOutletTheRequestNames) {
    // The second outlet, named in the form while the selected outlet is the first.
    const auto up = put_qris(PNG, owner, at, utara);
    ASSERT_EQ(up.status, 200) << up.raw;
    const auto mine = srv.get("/api/v1/settings/qris-toko?outlet_id=" + utara, manager, at);
    EXPECT_EQ(mine.body["has_qris"], true);
    const std::string url = mine.body["image_url"];
    // rfind from position 0 returns 0 only when the address starts with this text. What follows
    // the outlet's id is left open, since it has to change when the image does.
    EXPECT_EQ(url.rfind("/uploads/qris/" + utara, 0), 0u) << url;
    // Fetched without a token or an outlet header, so the address alone is enough to show the
    // image.
    const auto image = srv.get(url);
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.raw, PNG);
    EXPECT_EQ(image.headers["Content-Type"], "image/png");
    // The first outlet still has its own (the seeded one).
    const auto pusat_qris = srv.get("/api/v1/settings/qris-toko", cashier, at);
    EXPECT_EQ(pusat_qris.body["outlet_id"], pusat);
    EXPECT_EQ(srv.get(pusat_qris.body["image_url"]).headers["Content-Type"], "image/svg+xml");

    // Replaced: a new address for the new image.
    const std::string webp = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16);
    // put_qris still labels the part image/png and qris.png, yet the WebP is taken, and the plain
    // text below is refused under the same label. So the bytes decide and not the label.
    ASSERT_EQ(put_qris(webp, owner, at_utara).status, 200);
    const std::string replaced =
        srv.get("/api/v1/settings/qris-toko", manager, at_utara).body["image_url"];
    EXPECT_NE(replaced, url);
    EXPECT_EQ(srv.get(replaced).raw, webp);

    // These bytes are no image either, but the answer is 413 and not 400, so the size is judged
    // before the content.
    EXPECT_EQ(put_qris(std::string(6 * 1024 * 1024, '\xff'), owner, at).status, 413);
    EXPECT_EQ(put_qris("bukan gambar", owner, at).status, 400);
    // The outlet exists but belongs to another organisation. Naming it in the form must not let
    // this owner write to it.
    const auto stranger = srv.register_org("Lain", "owner@lain.test");
    EXPECT_EQ(put_qris(PNG, owner, at, stranger["user"]["outlet_ids"][0]).status, 403);

    // The query names the second outlet and the header the first. The query wins: below, the
    // second has no image any more while the first still has its own.
    const auto gone =
        srv.del("/api/v1/settings/qris-toko?outlet_id=" + utara, owner, {{"X-Outlet-ID", pusat}});
    ASSERT_EQ(gone.status, 200) << gone.raw;
    EXPECT_EQ(
        srv.get("/api/v1/settings/qris-toko?outlet_id=" + utara, manager, at).body["has_qris"],
        false);
    EXPECT_EQ(srv.get("/api/v1/settings/qris-toko", cashier, at).body["has_qris"], true);
    EXPECT_EQ(srv.get("/uploads/qris/" + utara).status, 404);
}

TEST_F(Settings, LoyaltyConfigDrivesEarningAndRedemption) {
    const std::string andi = srv.get("/api/v1/customers?search=Andi", owner).body["data"][0]["id"];
    const auto start = srv.get("/api/v1/loyalty/balance/" + andi, cashier, at);
    // The customer may already hold points, so the result is checked against this starting balance
    // and not against a fixed number.
    const int64_t balance = start.body["current_balance"];

    // Despite its name, points_per_rupiah is the amount in rupiah that earns one point, as the
    // division further down shows.
    json config = {{"enabled", true},          {"points_per_rupiah", 1000},
                   {"earn_description", "x"},  {"points_expiry_days", 0},
                   {"redeem_enabled", true},   {"redeem_value_per_point", 500},
                   {"max_redeem_percent", 75}, {"tier_silver_points", 50},
                   {"tier_gold_points", 250},  {"tier_platinum_points", 1000}};
    const auto saved = srv.put("/api/v1/loyalty/config", config, owner);
    ASSERT_EQ(saved.status, 200) << saved.raw;
    const auto read = srv.get("/api/v1/loyalty/config", cashier);
    for (const auto& [k, v] : config.items()) EXPECT_EQ(read.body[k], v) << k;

    // A completed sale earns at the saved rate, and points kept at 0 days never expire.
    const auto t = srv.post("/api/v1/transactions",
                            {{"order_type", "takeaway"}, {"customer_id", andi}}, cashier, at);
    ASSERT_EQ(t.status, 201) << t.raw;
    const std::string id = t.body["id"];
    // The answer to adding the items carries the sale's total, which is what the expected points
    // are worked out from.
    const json sale = srv.post("/api/v1/transactions/" + id + "/items",
                               {{"variant_id", variant}, {"quantity", 3}}, cashier, at)
                          .body;
    ASSERT_EQ(
        srv.post("/api/v1/transactions/" + id + "/complete", json::object(), cashier, at).status,
        200);
    // The cast drops the fraction, so only full thousands earn: a total of 55,500 would give 55
    // points.
    const int64_t earned = static_cast<int64_t>(sale["total"].get<double>() / 1000);
    // Three years on, any expiry counted in days would have had time to act. The tokens are
    // renewed because the old ones were issued three years back by the server's clock.
    srv.advance_clock(3 * 365 * 86400);
    owner = srv.owner_token();
    cashier = srv.cashier_token();
    // Expiry is run by hand for this customer, so the unchanged sum below shows that points were
    // spared and not merely that no run had taken place.
    ASSERT_EQ(srv.post("/api/v1/loyalty/expire", {{"customer_id", andi}}, cashier, at).status, 200);
    EXPECT_EQ(srv.get("/api/v1/loyalty/balance/" + andi, cashier, at).body["current_balance"],
              balance + earned);

    // Switched off: no more earning, and no redemption.
    ASSERT_EQ(srv.put("/api/v1/loyalty/config", {{"enabled", false}}, owner).status, 200);
    // The save above sends only "enabled", and redeem_enabled was saved as true before, so this
    // refusal comes from the main switch.
    const auto off =
        srv.post("/api/v1/loyalty/redeem",
                 {{"customer_id", andi}, {"points", 1}, {"approver_pin", "864200"}}, cashier, at);
    EXPECT_EQ(off.status, 422) << off.raw;

    // A share of 30 is refused although 75 was accepted above; the others are a negative rate, a
    // negative number of days and a text for a flag.
    for (const json& bad : {json{{"max_redeem_percent", 30}}, json{{"points_per_rupiah", -1}},
                            json{{"points_expiry_days", -5}}, json{{"enabled", "ya"}}})
        EXPECT_GE(srv.put("/api/v1/loyalty/config", bad, owner).status, 400) << bad.dump();
}

TEST_F(Settings, ComplimentarySettingsLimitTheMarks) {
    const json categories = {{{"id", "family"}, {"label", "Keluarga Owner"}},
                             {{"id", "tamu_bisnis"}, {"label", "Tamu Bisnis"}}};
    struct Bad {
        std::string what;
        json body;
    };
    // The last two cases carry valid categories, so that it is the limit which is refused and not
    // the list beside it.
    for (const auto& b :
         {Bad{"no category", {{"categories", json::array()}}},
          Bad{"an id twice",
              {{"categories", {{{"id", "a"}, {"label", "A"}}, {{"id", "a"}, {"label", "B"}}}}}},
          Bad{"capitals", {{"categories", {{{"id", "Tamu"}, {"label", "T"}}}}}},
          Bad{"negative", {{"categories", categories}, {"max_per_shift", -3}}},
          Bad{"a text", {{"categories", categories}, {"max_per_day_amount", "10"}}}})
        EXPECT_GE(srv.put("/api/v1/transactions/complimentary/settings", b.body, owner).status, 400)
            << b.what;

    // The total of a sale of one item is the unit for all the limits below, so the test does not
    // depend on the price. This sale is never marked and uses up no limit.
    const double one = open_sale(cashier, 1)["total"].get<double>();
    // Each save sends the full categories and turns the PIN off, then lays the given limits over
    // that. A failed ASSERT here leaves only the lambda, and the test goes on.
    auto save = [&](const json& limits) {
        json body = {{"categories", categories}, {"require_manager_pin", false}};
        body.update(limits);
        const auto a = srv.put("/api/v1/transactions/complimentary/settings", body, owner);
        ASSERT_EQ(a.status, 200) << a.raw;
    };
    // Opens a new sale for each mark, always as the owner, whose marks and shift are the ones
    // counted below.
    auto mark = [&](int qty) {
        const std::string id = open_sale(owner, qty)["id"];
        return srv.post("/api/v1/transactions/" + id + "/complimentary",
                        {{"comp_category", "tamu_bisnis"}}, owner, at);
    };
    // The limit is exactly one item's total: a mark that reaches it passes, and a mark of two
    // items goes over.
    save({{"max_per_txn_amount", one}});
    const auto read = srv.get("/api/v1/transactions/complimentary/settings", cashier);
    EXPECT_EQ(read.body["categories"], categories);
    // A limit that was not sent reads back as -1, so it can be told from a limit of 0.
    EXPECT_EQ(read.body["max_per_shift"], -1);
    EXPECT_EQ(read.body["require_manager_pin"], false);
    EXPECT_EQ(mark(1).status, 200);
    const auto over = mark(2);
    EXPECT_EQ(over.status, 422) << over.raw;
    // The message is checked because other limits answer 422 too; these words tie the refusal to
    // the limit per sale.
    EXPECT_NE(over.body["error"].get<std::string>().find("per transaksi"), std::string::npos);

    save({{"max_per_day_amount", 2 * one}});  // one mark of `one` today already
    // The earlier mark and this one make exactly twice `one`, which is still allowed; the next
    // would make three times and is refused.
    EXPECT_EQ(mark(1).status, 200);
    EXPECT_EQ(mark(1).status, 422);
    srv.advance_clock(86400);
    owner = srv.owner_token();
    cashier = srv.cashier_token();
    EXPECT_EQ(mark(1).status, 200) << "a new business day";

    save({{"max_per_shift", 1}});  // no open shift: the owner's marks of the day
    // The mark made after the clock moved is already the one allowed, so this second one is
    // refused.
    EXPECT_EQ(mark(1).status, 422);
    // Opening a shift starts the count again from nothing: the first mark in it passes and the
    // second is refused.
    EXPECT_EQ(srv.post("/api/v1/shifts/open", {{"opening_cash", 0}}, owner, at).status, 201);
    EXPECT_EQ(mark(1).status, 200) << "a new shift";
    EXPECT_EQ(mark(1).status, 422);
}

}  // namespace
}  // namespace quilby::server::testing
