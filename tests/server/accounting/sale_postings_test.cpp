// A month of sales at two outlets through the books: each sale's journal by the payment-method
// table, voids and refunds met by counter-entries, a backfill that books what is missing once,
// and the dashboard and ledger per outlet and for all of them.
#include <future>

#include "server/accounting/books_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Plays a month of trade into a fresh set of books before each test, and holds the journals that
// must come of it. SetUp makes eight sales, one void, one refund and one capital entry, moving the
// clock forward as it goes; expected lists the ten sale journals and expect_books compares them
// with the server. The tests share these figures, so a changed price, tax or payment in SetUp also
// changes the expected lines, the dashboard, the charts and the ledger balances.
class MonthOfSales : public Books {
  protected:
    // The base SetUp has to run first, as it provides the server, outlets and device used below. A
    // failed ASSERT in here keeps the test body from running on half a month.
    void SetUp() override {
        Books::SetUp();
        // The credit sale needs a customer who owes the money, so an existing one is looked up by
        // name and its id kept. The check after the loop stops the setup if the name is not found.
        const auto customers = srv.get("/api/v1/sync/snapshot/customers", owner);
        for (const auto& c : customers.body["data"])
            if (c["name"] == "Andi Saputra") customer = c["id"];
        ASSERT_FALSE(customer.empty());

        // Prices 22,000 and 27,000; costs 8,000 and 10,000.
        device_sale("s1-cash", pusat, "2029-03-02T03:00:00.000Z", {{0, 2, 22000}}, 4400,
                    {{"cash", 48400}});
        device_sale("s2-qris", pusat, "2029-03-05T04:00:00.000Z", {{1, 1, 27000}}, 2700,
                    {{"qris_toko", 29700}});
        device_sale("s3-credit", utara, "2029-03-07T05:00:00.000Z", {{0, 1, 22000}}, 2200,
                    {{"credit", 24200}}, customer);
        // 03:00 in Jakarta on the 10th is still the 9th in UTC.
        device_sale("s4-split", utara, "2029-03-09T20:00:00.000Z", {{0, 1, 22000}, {1, 1, 27000}},
                    4900, {{"cash", 20000}, {"edc_debit", 33900}});
        device_sale("s5-gofood", pusat, "2029-03-12T06:00:00.000Z", {{1, 2, 27000}}, 0,
                    {{"gofood", 54000}});

        // Free of charge: marked by the owner on an open server sale, then completed.
        set_clock("2029-03-15T07:00:00Z");
        const Headers at_pusat{{"X-Outlet-ID", pusat}};
        const auto open =
            srv.post("/api/v1/transactions", {{"order_type", "takeaway"}}, owner, at_pusat);
        ASSERT_EQ(open.status, 201) << open.raw;
        // The server chooses this id, so it is kept in a member for expected to look the journal
        // up by. The other sales carry ids set by the test.
        comp = open.body["id"];
        ASSERT_EQ(srv.post("/api/v1/transactions/" + comp + "/items",
                           {{"variant_id", variants[0]}, {"quantity", 1}}, owner, at_pusat)
                      .status,
                  201);
        // The mark has to come while the sale is still open, before complete, because completing
        // is what settles the sale and leads to its journal.
        const auto marked =
            srv.post("/api/v1/transactions/" + comp + "/complimentary",
                     {{"comp_category", "family"}, {"approver_pin", "135790"}}, owner, at_pusat);
        ASSERT_EQ(marked.status, 200) << marked.raw;
        const auto done =
            srv.post("/api/v1/transactions/" + comp + "/complete", json::object(), owner, at_pusat);
        ASSERT_EQ(done.status, 200) << done.raw;

        // Voided on the device the next day.
        device_sale("s7-void", pusat, "2029-03-18T03:00:00.000Z", {{0, 1, 22000}}, 2200,
                    {{"cash", 24200}});
        set_clock("2029-03-19T02:00:00Z");
        // The void arrives as a sync update to the sale already sent, stamped with a later clock
        // value so that it counts as newer. A push can succeed as a request and still turn down a
        // change, hence the look at conflicts and not just at the status.
        const auto voided = push(json::array({change("transactions", "s7-void",
                                                     {{"id", "s7-void"},
                                                      {"status", "voided"},
                                                      {"void_reason", "Salah input"},
                                                      {"voided_at", "2029-03-19T02:00:00.000Z"}},
                                                     next_hlc(), "update")}));
        ASSERT_TRUE(voided.body["conflicts"].empty()) << voided.raw;

        // Refunded at the counter two days after the sale.
        device_sale("s8-refund", utara, "2029-03-20T03:00:00.000Z", {{1, 1, 27000}}, 2700,
                    {{"cash", 29700}});
        set_clock("2029-03-22T03:00:00Z");
        const auto refunded =
            srv.post("/api/v1/transactions/s8-refund/refund", {{"reason", "Pesanan salah"}}, owner,
                     {{"X-Outlet-ID", utara}});
        ASSERT_EQ(refunded.status, 200) << refunded.raw;

        // The organisation's own capital, outside any outlet.
        set_clock("2029-03-25T03:00:00Z");
        // The line for 1102 gives no credit and the line for 3100 no debit; a side left out counts
        // as zero. No outlet header is sent, which keeps this entry out of the books of both
        // outlets.
        const auto capital = srv.post("/api/v1/accounting/journals",
                                      {{"entry_date", "2029-03-25"},
                                       {"description", "Setoran modal"},
                                       {"lines",
                                        {{{"account_code", "1102"}, {"debit", 1000000}},
                                         {{"account_code", "3100"}, {"credit", 1000000}}}}},
                                      owner);
        ASSERT_EQ(capital.status, 201) << capital.raw;
        // Manual entries start as drafts, so the capital has to be posted before the bank balance
        // of the all-outlets view can include its 1,000,000.
        ASSERT_EQ(srv.post("/api/v1/accounting/journals/" + capital.body["id"].get<std::string>() +
                               "/post",
                           json::object(), owner)
                      .status,
                  200);
        // Leaves the clock on the last day of March. The dashboard period, the charts that count
        // back from today and the date of a refund booked late all follow from it.
        set_clock("2029-03-31T10:00:00Z");
    }

    // The source is the id the journal was booked under. A correction has a source of its own,
    // made of the sale's id and a suffix, :reversal for a void and :refund for a refund, so it can
    // be found and booked once by itself.
    struct Expected {
        std::string source;
        std::string date;
        Lines lines;
    };
    std::vector<Expected> expected() const {
        // Amounts are pairs of debit and credit. For s1-cash, 48,400 in cash meets 44,000 of
        // revenue and 4,400 of tax, and the cost of two items at 8,000 moves 16,000 from 1400 to
        // 5100. A sale without tax has no 2140 line, and the free one has just its cost lines, as
        // nothing was earned or paid.
        return {
            {"s1-cash",
             "2029-03-02",
             {{"1101", {48400, 0}},
              {"4100", {0, 44000}},
              {"2140", {0, 4400}},
              {"5100", {16000, 0}},
              {"1400", {0, 16000}}}},
            {"s2-qris",
             "2029-03-05",
             {{"1103", {29700, 0}},
              {"4100", {0, 27000}},
              {"2140", {0, 2700}},
              {"5100", {10000, 0}},
              {"1400", {0, 10000}}}},
            {"s3-credit",
             "2029-03-07",
             {{"1300", {24200, 0}},
              {"4100", {0, 22000}},
              {"2140", {0, 2200}},
              {"5100", {8000, 0}},
              {"1400", {0, 8000}}}},
            {"s4-split",
             "2029-03-10",
             {{"1101", {20000, 0}},
              {"1103", {33900, 0}},
              {"4100", {0, 49000}},
              {"2140", {0, 4900}},
              {"5100", {18000, 0}},
              {"1400", {0, 18000}}}},
            {"s5-gofood",
             "2029-03-12",
             {{"1104", {54000, 0}},
              {"4100", {0, 54000}},
              {"5100", {20000, 0}},
              {"1400", {0, 20000}}}},
            {comp, "2029-03-15", {{"5100", {8000, 0}}, {"1400", {0, 8000}}}},
            {"s7-void",
             "2029-03-18",
             {{"1101", {24200, 0}},
              {"4100", {0, 22000}},
              {"2140", {0, 2200}},
              {"5100", {8000, 0}},
              {"1400", {0, 8000}}}},
            {"s7-void:reversal",
             "2029-03-19",
             {{"1101", {0, 24200}},
              {"4100", {22000, 0}},
              {"2140", {2200, 0}},
              {"5100", {0, 8000}},
              {"1400", {8000, 0}}}},
            {"s8-refund",
             "2029-03-20",
             {{"1101", {29700, 0}},
              {"4100", {0, 27000}},
              {"2140", {0, 2700}},
              {"5100", {10000, 0}},
              {"1400", {0, 10000}}}},
            {"s8-refund:refund",
             "2029-03-22",
             {{"1101", {0, 29700}},
              {"4100", {27000, 0}},
              {"2140", {2700, 0}},
              {"5100", {0, 10000}},
              {"1400", {10000, 0}}}},
        };
    }

    // Pass false when the journals were rebuilt by a backfill: the refund then carries a later
    // date, and that one comparison is skipped while its lines are still checked.
    void expect_books(bool refund_on_its_day = true) {
        const auto all = journals("&source_type=pos_sale");
        // The count comes first because the loop looks up expected sources alone and would not
        // notice a journal too many. With eight sales, a reversal and a refund the total must be
        // ten.
        EXPECT_EQ(all.size(), expected().size()) << all.dump();
        for (const auto& e : expected()) {
            SCOPED_TRACE(e.source);
            const json j = journal_by_source(e.source);
            ASSERT_TRUE(j.is_object());
            EXPECT_EQ(lines_of(j), e.lines);
            if (refund_on_its_day || e.source != "s8-refund:refund") {
                EXPECT_EQ(j["entry_date"], e.date);
            }
            // A void marks the sale's journal as reversed, but a refund does not: s8-refund stays
            // posted, with the refund booked beside it. Both corrections are posted entries
            // themselves.
            EXPECT_EQ(j["status"], e.source == "s7-void" ? "reversed" : "posted");
            EXPECT_EQ(j["is_auto"], 1);
            EXPECT_EQ(j["total_debit"], j["total_credit"]);
            EXPECT_TRUE(j["entry_number"].get<std::string>().starts_with("JU-202903-"));
        }
        const json voided = journal_by_source("s7-void");
        const json reversal = journal_by_source("s7-void:reversal");
        EXPECT_EQ(voided["reversed_by"], reversal["id"]);
        EXPECT_EQ(reversal["reversal_of"], voided["id"]);
    }

    std::string customer, comp;
};

TEST_F(MonthOfSales, EachSaleBooksByItsPaymentsAndItsCorrectionsCounterIt) {
    // The refund must be dated 22 March here. A refund booked late would take the clock's 31
    // March, so this also shows that its journal was written when the refund was made and not by
    // the listing that expect_books goes through.
    expect_books();
    // The backfill finds nothing missing.
    const auto again = srv.post("/api/v1/accounting/backfill-journals", json::object(), owner);
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["booked"], 0);
}

TEST_F(MonthOfSales, BackfillsRunTogetherBookTheMissingJournalsOnce) {
    // As for sales booked before the books existed.
    const auto forget_sale_journals = [&] {
        // The lines go first because they are found through their entries; once the entries were
        // deleted the subquery would match nothing and the lines would be left behind. The sales
        // stay, and so does the manual capital entry.
        sql([](Db& db) -> Result<void> {
            for (const char* q :
                 {"DELETE FROM journal_entry_lines WHERE journal_id IN (SELECT id FROM "
                  "journal_entries WHERE source_type = 'pos_sale')",
                  "DELETE FROM journal_entries WHERE source_type = 'pos_sale'"})
                if (auto r = db.run(q); !r) return fail(r.error());
            return {};
        });
    };
    forget_sale_journals();
    EXPECT_EQ(journals("&source_type=pos_sale").size(), expected().size())
        << "the list books what is missing before it answers";

    // The listing above has just rebuilt the journals, so they are removed again. Nothing may list
    // journals between here and the runs, as that would book them and leave the backfills with
    // nothing to count.
    forget_sale_journals();
    std::vector<std::future<Answer>> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(std::async(std::launch::async, [&] {
            return srv.post("/api/v1/accounting/backfill-journals", json::object(), owner);
        }));
    int booked = 0;
    for (auto& r : runs) {
        const Answer a = r.get();
        ASSERT_EQ(a.status, 200) << a.raw;
        // How the work is shared among the four runs is left open: one may book all ten, or
        // several a part. Just the sum is fixed, and a higher one would mean that a journal was
        // claimed twice.
        booked += a.body["booked"].get<int>();
    }
    EXPECT_EQ(booked, static_cast<int>(expected().size()));
    // A refund keeps no time of its own: booked late, it is dated the day it is booked.
    expect_books(false);
    EXPECT_EQ(journal_by_source("s8-refund:refund")["entry_date"], "2029-03-31");
    EXPECT_EQ(
        srv.post("/api/v1/accounting/backfill-journals", json::object(), owner).body["booked"], 0);
}

TEST_F(MonthOfSales, DashboardCountsEachOutletInItsOwnBooksAndAllOfThemTogether) {
    // The figures list the fields a case checks, not the whole answer, so a field left out of a
    // row is not tested there.
    struct Case {
        std::string who;
        std::string outlet;
        json figures;
    };
    // Pusat earns 44,000, 27,000 and 54,000, which is 125,000; its costs come to 54,000 with the
    // free item's 8,000. Voided and refunded sales cancel out. The platform sale's 54,000 sits on
    // 1104 and is not part of accounts_receivable, which is 0 there. For the owner's view of all
    // outlets, the bank holds 29,700, 33,900 and the capital of 1,000,000, so 1,063,600; the
    // manager's stops at 63,600.
    const std::vector<Case> cases = {
        {"owner",
         pusat,
         {{"net_revenue", 125000},
          {"total_expenses", 54000},
          {"net_income", 71000},
          {"cash_balance", 48400},
          {"bank_balance", 29700},
          {"accounts_receivable", 0},
          {"accounts_payable", 0},
          {"tax_liability", 7100}}},
        {"owner",
         utara,
         {{"net_revenue", 71000},
          {"total_expenses", 26000},
          {"net_income", 45000},
          {"cash_balance", 20000},
          {"bank_balance", 33900},
          {"accounts_receivable", 24200},
          {"tax_liability", 7100}}},
        // The owner's all-outlets view holds the organisation's own entries too.
        {"owner",
         "",
         {{"net_revenue", 196000},
          {"total_expenses", 80000},
          {"net_income", 116000},
          {"cash_balance", 68400},
          {"bank_balance", 1063600},
          {"accounts_receivable", 24200},
          {"tax_liability", 14200}}},
        // A manager may not view all outlets: the same two outlets, without them.
        {"manager",
         "",
         {{"net_revenue", 196000}, {"cash_balance", 68400}, {"bank_balance", 63600}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who + " at " + (c.outlet.empty() ? "all outlets" : c.outlet));
        const std::string token = c.who == "owner" ? owner : manager;
        const auto r = srv.get(
            "/api/v1/accounting/dashboard" + (c.outlet.empty() ? "" : "?outlet_id=" + c.outlet),
            token);
        ASSERT_EQ(r.status, 200) << r.raw;
        for (const auto& [key, value] : c.figures.items()) EXPECT_EQ(r.body[key], value) << key;
        EXPECT_EQ(r.body["period_start"], "2029-03-01");
        EXPECT_EQ(r.body["period_end"], "2029-03-31");
    }

    // The month's revenue by day lands on the business day, in the outlet's zone.
    const auto daily =
        srv.get("/api/v1/accounting/charts/daily-cash?days=31&outlet_id=" + utara, owner);
    ASSERT_EQ(daily.status, 200) << daily.raw;
    ASSERT_EQ(daily.body["labels"].size(), 31u);
    EXPECT_EQ(daily.body["labels"][9], "2029-03-10");
    EXPECT_EQ(daily.body["sales"][9], 49000);
    EXPECT_EQ(daily.body["sales"][8], 0);
    EXPECT_EQ(daily.body["expenses"][9], 18000);

    // A month without sales stays in the chart as 0, so labels and values keep the same length.
    const auto trend = srv.get("/api/v1/accounting/charts/revenue-trend?months=2", owner);
    EXPECT_EQ(trend.body["labels"], json({"2029-02", "2029-03"}));
    EXPECT_EQ(trend.body["values"], json({0, 196000}));
    // Money in and out of cash, bank and the digital clearing account; the platform's
    // receivable is not cash yet.
    const auto flow = srv.get("/api/v1/accounting/charts/cash-flow?months=1", owner);
    EXPECT_EQ(flow.body["cash_in"], json({1185900}));
    EXPECT_EQ(flow.body["cash_out"], json({53900}));
    EXPECT_EQ(flow.body["net"], json({1132000}));

    const auto methods = srv.get(
        "/api/v1/accounting/charts/payment-breakdown?start_date=2029-03-01&end_date=2029-03-31",
        owner);
    ASSERT_EQ(methods.status, 200) << methods.raw;
    // Collected into a map so that the order of the methods does not matter. The amounts are what
    // customers paid, tax included, and leave out voided and refunded sales: cash is 48,400 and
    // 20,000, so 68,400.
    std::map<std::string, double> by_method;
    for (size_t i = 0; i < methods.body["methods"].size(); ++i)
        by_method[methods.body["methods"][i]] = methods.body["amounts"][i].get<double>();
    EXPECT_EQ(by_method, (std::map<std::string, double>{{"Tunai", 68400},
                                                        {"GoFood", 54000},
                                                        {"EDC Debit", 33900},
                                                        {"QRIS Toko", 29700},
                                                        {"Kredit/Termin", 24200}}));

    const auto margin = srv.get(
        "/api/v1/accounting/charts/margin?start_date=2029-03-01&end_date=2029-03-31&outlet_id=" +
            pusat,
        owner);
    // Margin is a fraction, not a percentage: 71,000 of 125,000 is 0.568. It is compared with a
    // tolerance for rounding in the division.
    EXPECT_DOUBLE_EQ(margin.body["margin"].get<double>(), (125000.0 - 54000) / 125000);

    const auto compared = srv.get(
        "/api/v1/accounting/charts/outlet-comparison?start_date=2029-03-01&end_date=2029-03-31",
        owner);
    ASSERT_EQ(compared.status, 200) << compared.raw;
    EXPECT_EQ(compared.body["outlets"], json({"Kopi Senja Pusat", "Kopi Senja Utara"}));
    EXPECT_EQ(compared.body["revenue"], json({125000, 71000}));
    EXPECT_EQ(compared.body["profit"], json({71000, 45000}));
}

TEST_F(MonthOfSales, LedgerRunsFromTheBalanceBeforeItsFirstDay) {
    struct Case {
        std::string query;
        std::vector<double> balances;
        double opening;
    };
    // Cash at Pusat runs 48,400, then 72,600 with the sale of 24,200, then back to 48,400 with its
    // void. The reversed entry has to stay in the ledger beside its counter-entry; dropping just
    // the former would leave the balance 24,200 short. Starting on the 10th, the sale of 2 March
    // moves into the opening balance.
    const std::vector<Case> cases = {
        {"account_code=1101&start_date=2029-03-01&end_date=2029-03-31&outlet_id=" + pusat,
         {48400, 72600, 48400},
         0},
        {"account_code=1101&start_date=2029-03-10&end_date=2029-03-31&outlet_id=" + pusat,
         {72600, 48400},
         48400},
        // A credit account rises with its credits; all outlets together.
        {"account_code=4100&start_date=2029-03-01&end_date=2029-03-31",
         {44000, 71000, 93000, 142000, 196000, 218000, 196000, 223000, 196000},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto r = srv.get("/api/v1/accounting/reports/general-ledger?" + c.query, owner);
        ASSERT_EQ(r.status, 200) << r.raw;
        std::vector<double> balances;
        for (const auto& line : r.body["data"]) balances.push_back(line["balance"].get<double>());
        EXPECT_EQ(balances, c.balances);
        EXPECT_EQ(r.body["opening_balance"].get<double>(), c.opening);
    }
    // An account code that does not exist answers 404, while leaving the code out altogether
    // answers 422, as the ledger has no default account.
    EXPECT_EQ(srv.get("/api/v1/accounting/reports/general-ledger?account_code=9999", owner).status,
              404);
    EXPECT_EQ(srv.get("/api/v1/accounting/reports/general-ledger", owner).status, 422);
}

}  // namespace
}  // namespace quilby::server::testing
