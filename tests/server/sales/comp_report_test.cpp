// The complimentary report over real HTTP: days in each sale's outlet zone with `to` a whole
// day, one row per outlet and day, the totals and categories over every marked sale while the
// list stops at the newest 500, who served and approved, and who may read it for which outlets.
#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

class CompReport : public SaleFixture {
  protected:
    std::string utara, org, me;
    void SetUp() override {
        SaleFixture::SetUp();
        utara = srv.outlet_id("KSU");
        const json user = srv.get("/api/v1/users/me", owner).body;
        org = user["org_id"];
        me = user["id"];
    }
    struct Marked {
        std::string outlet;
        std::string completed_at;
        double subtotal;
        std::string category = "family";
        std::string status = "completed";
    };
    // Sales straight into the database with their marks; answers their ids in order.
    std::vector<std::string> mark_sales(const std::vector<Marked>& sales) {
        std::vector<SqlArgs> txns, marks;
        std::vector<std::string> ids;
        for (const auto& m : sales) {
            const std::string id = "comp-" + std::to_string(stored_++);
            ids.push_back(id);
            txns.push_back({id, org, m.outlet, me, "TRX-" + id, m.status, m.subtotal,
                            m.completed_at, m.completed_at});
            marks.push_back(
                {id, org, m.outlet, m.category, me, int64_t{1767225600000}, m.subtotal});
        }
        srv.sql(
            "INSERT INTO transactions (id, org_id, outlet_id, user_id, transaction_number, status, "
            "subtotal, discount_amount, total, created_at, completed_at) VALUES (?, ?, ?, ?, ?, ?, "
            "?7, ?7, 0, ?8, ?9)",
            txns);
        srv.sql(
            "INSERT INTO complimentary_marks (transaction_id, org_id, outlet_id, category, "
            "approver_name, marked_by, marked_at, subtotal, tax_amount, total) VALUES (?, ?, ?, ?, "
            "'Rina', ?, ?, ?, 0, 0)",
            marks);
        return ids;
    }
    Answer report(const std::string& query, const std::string& token, Headers headers = {}) {
        return srv.get("/api/v1/transactions/complimentary/report?" + query, token, headers);
    }
};

TEST_F(CompReport, DaysAreEachOutletsAndToIsAWholeDay) {
    srv.sql("UPDATE outlets SET timezone = 'Asia/Jayapura' WHERE id = ?", {{utara}});
    mark_sales({
        {pusat, "2026-01-04T16:59:00.000Z", 1000},   // 23:59 WIB on the 4th
        {pusat, "2026-01-04T17:01:00.000Z", 2000},   // 00:01 WIB on the 5th
        {pusat, "2026-01-05T16:30:00.000Z", 4000},   // 23:30 WIB on the 5th
        {utara, "2026-01-04T15:30:00.000Z", 8000},   // 00:30 WIT on the 5th
        {utara, "2026-01-04T14:30:00.000Z", 16000},  // 23:30 WIT on the 4th
        {pusat, "2026-01-05T03:00:00.000Z", 32000, "family", "voided"},
    });
    const auto r = report("from=2026-01-05&to=2026-01-05", owner);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["from"], "2026-01-05");
    EXPECT_EQ(r.body["to"], "2026-01-05");
    EXPECT_EQ(r.body["summary"]["count"], 3);
    EXPECT_EQ(r.body["summary"]["total_subtotal"], 14000);
    // Two outlets on one date: a row each.
    ASSERT_EQ(r.body["by_day"].size(), 2u) << r.raw;
    std::map<std::string, json> per_outlet;
    for (const auto& row : r.body["by_day"]) {
        EXPECT_EQ(row["date"], "2026-01-05");
        per_outlet[row["outlet_id"]] = row;
    }
    EXPECT_EQ(per_outlet[pusat]["count"], 2);
    EXPECT_EQ(per_outlet[pusat]["total_subtotal"], 6000);
    EXPECT_EQ(per_outlet[utara]["count"], 1);
    EXPECT_EQ(per_outlet[utara]["total_subtotal"], 8000);

    const auto span = report("from=2026-01-04&to=2026-01-05", owner);
    EXPECT_EQ(span.body["summary"]["count"], 5);
    EXPECT_EQ(span.body["by_day"][0]["date"], "2026-01-05");
    EXPECT_EQ(span.body["by_day"].back()["date"], "2026-01-04");

    EXPECT_EQ(report("from=2026-13-01&to=2026-01-05", owner).status, 400);
    EXPECT_EQ(report("from=2026-01-06&to=2026-01-05", owner).status, 422);
}

TEST_F(CompReport, WithoutASpanItIsTheLastThirtyDaysInJakarta) {
    // 03:00 WIB on 10 March: the UTC date is still the 9th.
    const auto set = srv.post("/api/v1/test/clock/set", {{"now", "2026-03-09T20:00:00.000Z"}});
    ASSERT_EQ(set.status, 200) << set.raw;
    mark_sales({{pusat, "2026-03-09T19:00:00.000Z", 1000},    // 02:00 WIB on the 10th
                {pusat, "2026-02-08T17:30:00.000Z", 2000},    // 00:30 WIB on 9 Feb
                {pusat, "2026-02-08T16:30:00.000Z", 4000}});  // 23:30 WIB on 8 Feb
    const auto r = report("", srv.owner_token());
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["from"], "2026-02-09");
    EXPECT_EQ(r.body["to"], "2026-03-10");
    EXPECT_EQ(r.body["summary"]["count"], 2);
}

TEST_F(CompReport, FiguresCoverEverySaleAndTheListTheNewest500) {
    std::vector<Marked> many;
    for (int i = 0; i < 501; ++i) {
        char at[32];
        std::snprintf(at, sizeof at, "2026-01-05T%02d:%02d:00.000Z", 1 + i / 60, i % 60);
        many.push_back({pusat, at, 100, i % 2 == 0 ? "family" : "staff_meal"});
    }
    const auto ids = mark_sales(many);
    const auto r = report("from=2026-01-05&to=2026-01-05", owner);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["summary"]["count"], 501);
    EXPECT_EQ(r.body["summary"]["total_subtotal"], 50100);
    // Keyed by the category's label.
    EXPECT_EQ(r.body["summary"]["by_category_count"]["Keluarga Owner"], 251);
    EXPECT_EQ(r.body["summary"]["by_category"]["Makan Karyawan"], 25000);
    ASSERT_EQ(r.body["transactions"].size(), 500u);
    EXPECT_EQ(r.body["transactions"][0]["transaction_id"], ids.back());
    EXPECT_EQ(r.body["transactions"][499]["transaction_id"], ids[1]);
}

TEST_F(CompReport, EachSaleShowsWhoServedInWhichShiftWhoApprovedAndItsCost) {
    // A shift of the owner at the main outlet, and one that ended before the sale.
    srv.sql(
        "INSERT INTO shifts (id, org_id, outlet_id, user_id, started_at, ended_at, status, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, 'closed', ?2)",
        {{"shift-early", org, pusat, me, "2026-01-05T00:00:00.000Z", "2026-01-05T01:00:00.000Z"},
         {"shift-day", org, pusat, me, "2026-01-05T01:30:00.000Z", "2026-01-05T09:00:00.000Z"}});
    const auto ids = mark_sales({{pusat, "2026-01-05T02:00:00.000Z", 50000, "other"},
                                 {utara, "2026-01-05T03:00:00.000Z", 20000, "entertainment"}});
    srv.sql("UPDATE complimentary_marks SET reason_note = 'Tamu supplier' WHERE transaction_id = ?",
            {{ids[0]}});
    // One line with its cost as sold, one whose cost is the variant's.
    srv.sql("UPDATE product_variants SET cost = 3000 WHERE id = ?", {{variant}});
    srv.sql(
        "INSERT INTO transaction_items (id, transaction_id, variant_id, product_name, quantity, "
        "unit_price, total, cost, org_id, outlet_id) VALUES (?, ?, ?, 'Kopi', ?, 10000, 0, ?, ?, "
        "?)",
        {{"line-1", ids[0], variant, 2, 5000, org, pusat},
         {"line-2", ids[0], variant, 3, nullptr, org, pusat}});

    const auto r = report("from=2026-01-05&to=2026-01-05", owner);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["summary"]["total_cogs"], 19000);
    ASSERT_EQ(r.body["transactions"].size(), 2u);
    const json& first = r.body["transactions"][1];
    EXPECT_EQ(first["transaction_id"], ids[0]);
    EXPECT_EQ(first["transaction_number"], "TRX-" + ids[0]);
    EXPECT_EQ(first["completed_at"], "2026-01-05T02:00:00.000Z");
    EXPECT_EQ(first["outlet_name"], srv.get("/api/v1/outlets/" + pusat, owner).body["name"]);
    EXPECT_EQ(first["cashier_name"], "Rina Wulandari");
    EXPECT_EQ(first["shift_id"], "shift-day");
    EXPECT_EQ(first["shift_started_at"], "2026-01-05T01:30:00.000Z");
    EXPECT_EQ(first["approver_name"], "Rina");
    EXPECT_EQ(first["comp_marked_at"], "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(first["category"], "Lainnya");
    EXPECT_EQ(first["reason_note"], "Tamu supplier");
    EXPECT_EQ(first["subtotal"], 50000);
    EXPECT_EQ(first["total_cogs"], 19000);
    // No shift of the cashier at that outlet then.
    EXPECT_TRUE(r.body["transactions"][0]["shift_id"].is_null());
    EXPECT_TRUE(r.body["transactions"][0]["reason_note"].is_null());
}

TEST_F(CompReport, TheMenusRuleDecidesWhoReadsAndTheOutletsAreTheReadersOwn) {
    mark_sales(
        {{pusat, "2026-01-05T02:00:00.000Z", 1000}, {utara, "2026-01-05T02:00:00.000Z", 2000}});
    const std::string days = "from=2026-01-05&to=2026-01-05";
    const auto cashier_read = report(days, cashier, at);
    EXPECT_EQ(cashier_read.status, 403);
    EXPECT_EQ(cashier_read.body["error"], "Anda tidak memiliki akses ke laporan complimentary");
    // The owner without an outlet: every outlet; naming one: that one.
    EXPECT_EQ(report(days, owner).body["summary"]["count"], 2);
    EXPECT_EQ(report(days + "&outlet_id=" + utara, owner).body["summary"]["count"], 1);

    // A manager ("report.view_outlet") kept to the main outlet reads it without naming one.
    const std::string manager_id = srv.get("/api/v1/users/me", manager).body["id"];
    srv.sql("DELETE FROM user_outlets WHERE user_id = ? AND outlet_id = ?", {{manager_id, utara}});
    const auto own = report(days, manager);
    ASSERT_EQ(own.status, 200) << own.raw;
    EXPECT_EQ(own.body["summary"]["count"], 1);
    ASSERT_EQ(own.body["by_day"].size(), 1u);
    EXPECT_EQ(own.body["by_day"][0]["outlet_id"], pusat);
    EXPECT_EQ(report(days + "&outlet_id=" + utara, manager).status, 403);

    const std::string stranger =
        srv.register_org("Toko Sebelah", "owner@sebelah.test")["access_token"];
    EXPECT_EQ(report(days, stranger).body["summary"]["count"], 0);
}

}  // namespace
}  // namespace quilby::server::testing
