// The server's own sale totals are taxed by the rule GET /settings/tax answers, which is the
// rule the page's checkout applies to that answer.
#include <cmath>

#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

using SalesTaxRule = SaleFixture;

// The checkout's tax on a subtotal, from the settings it read.
double page_tax(const json& settings, double subtotal) {
    // On a const json the key must be present, as operator[] adds nothing there.
    const json& r = settings["ppn_rate"];
    // A rate stored as a text such as "11%" is not parsed; it falls back to 0.1.
    const double rate = r.is_number() ? r.get<double>() : 0.1;
    // Only a JSON true counts. The number 1 is not equal to it, so it leaves prices exclusive.
    const bool inclusive = settings["include_tax"] == true;
    // With inclusive prices the tax is taken out of the subtotal: 111,000 at 0.11 holds 11,000.
    // With exclusive prices it comes on top: 100,000 at 0.11 gives 11,000.
    return std::round(inclusive ? subtotal * rate / (1 + rate) : subtotal * rate);
}

TEST_F(SalesTaxRule, KitchenOrdersAndOnlineSalesAreTaxedAsThePageTaxesThem) {
    // The two records are what gets stored; rate and inclusive are the outcome expected from them,
    // written out by hand so that no lookup rule is repeated in the test.
    struct Case {
        const char* what;
        json outlet;  // null: no record of its own
        json org;
        double rate;
        bool inclusive;
    };
    const std::vector<Case> cases = {
        {"the outlet's own",
         {{"tax_type", "ppn"}, {"ppn_rate", 0.11}, {"include_tax", false}},
         {{"ppn_rate", 0.05}},
         0.11,
         false},
        {"the outlet's, prices inclusive",
         {{"ppn_rate", 0.11}, {"include_tax", true}},
         nullptr,
         0.11,
         true},
        {"the organisation's when the outlet has none",
         nullptr,
         {{"ppn_rate", 0.05}, {"include_tax", false}},
         0.05,
         false},
        {"10 % when neither has any", nullptr, nullptr, 0.1, false},
        {"10 % for a rate that is not a number",
         {{"ppn_rate", "11%"}, {"include_tax", 1}},
         nullptr,
         0.1,
         false},
    };
    const auto tables = srv.get("/api/v1/tables?outlet_id=" + pusat, cashier, at).body["data"];
    ASSERT_FALSE(tables.empty());
    const std::string org = srv.get("/api/v1/users/me", owner).body["org_id"];
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // Written straight to the store because some cases need a record to be absent or
        // malformed.
        auto stored = srv.server().services().store.write([&](Db& db) -> Result<int64_t> {
            // Clears the records of the round before, or an outlet's old rate would hide the
            // organisation's.
            auto gone = db.run("DELETE FROM records WHERE kind = 'tax_settings'");
            if (!gone) return gone;
            // The table the order goes to is free again.
            auto freed =
                db.run("UPDATE fnb_tables SET status = 'available', current_transaction_id = NULL");
            if (!freed) return freed;
            // The outlet's row carries its id, and the organisation's row a NULL outlet_id.
            for (const auto& [outlet, data] :
                 {std::pair{SqlValue(pusat), c.outlet}, std::pair{SqlValue(), c.org}}) {
                if (data.is_null()) continue;
                auto r = db.run(
                    "INSERT INTO records (id, org_id, outlet_id, kind, data, created_at, "
                    "updated_at) VALUES (lower(hex(randomblob(16))), ?, ?, 'tax_settings', ?, "
                    "'2026-01-01', '2026-01-01')",
                    {org, outlet, data.dump()});
                if (!r) return r;
            }
            return int64_t{0};
        });
        ASSERT_TRUE(stored) << stored.error();
        const auto settings = srv.get("/api/v1/settings/tax", cashier, at);
        ASSERT_EQ(settings.status, 200) << settings.raw;

        // The same variant and quantity go through both routes, an opened sale and a kitchen
        // order, so both must reach the same tax.
        const json online = open_sale(cashier, 3);
        const auto sent = srv.post("/api/v1/orders/send-to-kitchen",
                                   {{"table_id", tables[0]["id"]},
                                    {"items", {{{"variant_id", variant}, {"quantity", 3}}}}},
                                   cashier, at);
        ASSERT_EQ(sent.status, 201) << sent.raw;
        for (const json& sale : {online, sent.body}) {
            const double subtotal = sale["subtotal"].get<double>();
            ASSERT_GT(subtotal, 0);
            // Worked out from the case and not from the settings answer, so an error shared by the
            // answer and the sale would still be noticed.
            const double tax =
                std::round(c.inclusive ? subtotal * c.rate / (1 + c.rate) : subtotal * c.rate);
            EXPECT_EQ(sale["tax_amount"].get<double>(), tax) << sale;
            EXPECT_EQ(page_tax(settings.body, subtotal), tax) << settings.raw;
            // Inclusive tax is already within the subtotal, so it must not be added a second time.
            EXPECT_EQ(sale["total"].get<double>(), c.inclusive ? subtotal : subtotal + tax);
        }
    }
}

}  // namespace
}  // namespace quilby::server::testing
