// The journal writer and the journal endpoints over real HTTP: what a body must hold, the
// states an entry moves through, the list's filters, the adjusting templates, the outlet an
// entry belongs to, and what reaches the devices.
#include <functional>
#include <future>

#include "accounting/posting.hpp"
#include "server/accounting/books_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Sends journal requests as the owner and hands back the raw answers. The helpers build on one
// another: line makes the JSON lines, create posts them, draft wraps create with a balanced pair
// and yields an id, and act and entry take that id to move the entry on or read it back. Signing
// in, the outlets, the clock and the listing come from Books. A test steers time with set_clock,
// so the order of clock changes and requests decides the dates it can expect.
class Journals : public Books {
  protected:
    // Both amounts are sent even when one is zero. They are plain doubles, so a case can also
    // express what the writer must refuse, such as -5 or 0.4.
    static json line(const std::string& code, double debit, double credit) {
        return {{"account_code", code}, {"debit", debit}, {"credit", credit}};
    }
    // The answer comes back unchecked, so success and refusal can both be tested. Empty headers
    // mean no outlet is chosen, which leaves the entry with the organisation itself.
    Answer create(const json& lines, const Headers& at = {}, const std::string& date = "2029-03-01",
                  const std::string& description = "Setoran modal") {
        return srv.post("/api/v1/accounting/journals",
                        {{"entry_date", date}, {"description", description}, {"lines", lines}},
                        owner, at);
    }
    // Uses EXPECT because a googletest ASSERT returns without a value and cannot stand in a
    // function that returns a string. If creation is refused the test is marked failed but goes
    // on, with an empty id when the body holds none.
    std::string draft(const Headers& at = {}, const std::string& description = "Setoran modal") {
        const auto r = create({line("1102", 500000, 0), line("3100", 0, 500000)}, at, "2029-03-01",
                              description);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body.value("id", "");
    }
    // The empty object as default suits post and reverse, which need no input here; correct is
    // given its reason and replacement lines through body.
    Answer act(const std::string& id, const std::string& action,
               const json& body = json::object()) {
        return srv.post("/api/v1/accounting/journals/" + id + "/" + action, body, owner);
    }
    json entry(const std::string& id) {
        return srv.get("/api/v1/accounting/journals/" + id, owner).body;
    }
};

// Bodies that must be refused run first and a good one last, so the good entry also shows what the
// refusals left behind. A value of the wrong JSON type, such as text for an amount, answers 400; a
// body with the right types that breaks a bookkeeping rule answers 422.
TEST_F(Journals, TheWriterRefusesBodiesThatDoNotBalance) {
    struct Case {
        std::string name;
        json body;
        int status;
    };
    // Balanced lines shared by the cases whose fault lies elsewhere, in the description or the
    // date, and by the entry that must succeed at the end.
    const json ok = {line("1102", 500000, 0), line("3100", 0, 500000)};
    // Several of these bodies balance on purpose. Debits and credits come to -5 and -5 in the
    // negative case, 0.4 and 0.4 below a rupiah, and 5 and 5 with the empty third line, so
    // comparing the two totals would let them through and the check on single lines has to stop
    // them.
    const std::vector<Case> cases = {
        {"one line",
         {{"entry_date", "2029-03-01"}, {"description", "x"}, {"lines", {line("1102", 1, 0)}}},
         422},
        {"both sides",
         {{"entry_date", "2029-03-01"},
          {"description", "x"},
          {"lines", {line("1102", 5, 5), line("3100", 0, 5)}}},
         422},
        {"an empty line",
         {{"entry_date", "2029-03-01"},
          {"description", "x"},
          {"lines", {line("1102", 5, 0), line("3100", 0, 5), line("6100", 0, 0)}}},
         422},
        {"a negative amount",
         {{"entry_date", "2029-03-01"},
          {"description", "x"},
          {"lines", {line("1102", -5, 0), line("3100", 0, -5)}}},
         422},
        {"below a rupiah",
         {{"entry_date", "2029-03-01"},
          {"description", "x"},
          {"lines", {line("1102", 0.4, 0), line("3100", 0, 0.4)}}},
         422},
        {"unbalanced",
         {{"entry_date", "2029-03-01"},
          {"description", "x"},
          {"lines", {line("1102", 500000, 0), line("3100", 0, 400000)}}},
         422},
        {"an unknown account",
         {{"entry_date", "2029-03-01"},
          {"description", "x"},
          {"lines", {line("1102", 5, 0), line("9999", 0, 5)}}},
         422},
        {"an inactive account",
         {{"entry_date", "2029-03-01"},
          {"description", "x"},
          {"lines", {line("1102", 5, 0), line("8100", 0, 5)}}},
         422},
        {"a line without its account",
         {{"entry_date", "2029-03-01"},
          {"description", "x"},
          {"lines", {line("1102", 5, 0), line("", 0, 5)}}},
         422},
        {"no description",
         {{"entry_date", "2029-03-01"}, {"description", " "}, {"lines", ok}},
         422},
        {"not a day", {{"entry_date", "2029-02-30"}, {"description", "x"}, {"lines", ok}}, 422},
        {"an amount as text",
         {{"entry_date", "2029-03-01"},
          {"description", "x"},
          {"lines", {line("1102", 5, 0), {{"account_code", "3100"}, {"credit", "5"}}}}},
         400},
        {"lines not a list",
         {{"entry_date", "2029-03-01"}, {"description", "x"}, {"lines", "1102"}},
         400},
    };
    // Account 8100 is switched off before the loop, so that its case meets the rule on inactive
    // accounts. The other cases do not use 8100 and are not touched by this.
    sql([](Db& db) -> Result<void> {
        auto r = db.run("UPDATE chart_of_accounts SET is_active = 0 WHERE code = '8100'");
        if (!r) return fail(r.error());
        return {};
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = srv.post("/api/v1/accounting/journals", c.body, owner);
        EXPECT_EQ(r.status, c.status) << r.raw;
        EXPECT_TRUE(r.body["error"].is_string()) << r.raw;
    }
    EXPECT_TRUE(journals().empty()) << "nothing half-written, no number used up";
    const auto made =
        srv.post("/api/v1/accounting/journals",
                 {{"entry_date", "2029-03-01"}, {"description", "x"}, {"lines", ok}}, owner);
    ASSERT_EQ(made.status, 201) << made.raw;
    // The number joins JU, the year and month 202903 and a five-digit count. Thirteen bodies were
    // refused before this one, so a count of 00001 shows that a refusal does not consume a number.
    EXPECT_EQ(made.body["entry_number"], "JU-202903-00001");
    EXPECT_EQ(made.body["status"], "draft");
    EXPECT_EQ(made.body["source_type"], "manual");
    EXPECT_EQ(made.body["is_auto"], 0);
    EXPECT_EQ(made.body["lines"][1]["account_name"], "Modal Pemilik");
}

// The source type and source id together act as the key: payroll with run-1 may be booked once.
// The test calls book_journal directly, since that is where it can set this key on the draft
// itself.
TEST_F(Journals, AKeyPostedTwiceOrTogetherBooksOnce) {
    Services& s = srv.server().services();
    // Each call opens its own write through write_with_feed, so the calls compete as separate
    // requests would. The lines balance at 900000 on 6100 against 900000 on 2110, which leaves the
    // key as the one thing that can stop a second booking.
    const auto book = [&] {
        return write_with_feed(s, org_id, [&](Db& db, ChangeFeed& feed) {
            return book_journal(
                db, feed, org_id,
                JournalDraft{.entry_date = "2029-03-01",
                             .description = "Gaji Maret",
                             .source_type = "payroll",
                             .source_id = "run-1",
                             .lines = {{"6100", 900000, 0, ""}, {"2110", 0, 900000, ""}}},
                s.now());
        });
    };
    std::vector<std::future<std::expected<Booked, HttpError>>> runs;
    // launch::async puts each run on its own thread; the default policy could defer them and run
    // them one by one inside get. The futures are declared after the lambda and the services
    // reference, so if an ASSERT leaves early their destructors wait for the threads before those
    // locals go.
    for (int i = 0; i < 6; ++i) runs.push_back(std::async(std::launch::async, book));
    std::set<std::string> ids;
    int fresh = 0;
    // Losing the race is not an error. All six callers must get a value holding the id of the one
    // entry, and fresh tells the caller that wrote it from the five that found it: six results,
    // one id, one fresh.
    for (auto& r : runs) {
        auto b = r.get();
        ASSERT_TRUE(b.has_value()) << b.error().message;
        ids.insert(b->id);
        fresh += b->fresh ? 1 : 0;
    }
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(fresh, 1);
    EXPECT_FALSE(book()->fresh);
    EXPECT_EQ(journals("&source_type=payroll").size(), 1u);
}

// An entry goes from draft to posted to reversed, and a step asked for in the wrong state answers
// 409. The order of the calls matters, since each refusal is checked at the moment when the entry
// is in the state that forbids it.
TEST_F(Journals, DraftsArePostedPostedEntriesReversedAndNothingElse) {
    const std::string id = draft();
    EXPECT_EQ(act(id, "reverse").status, 409) << "a draft is not reversed";
    const auto posted = act(id, "post");
    ASSERT_EQ(posted.status, 200) << posted.raw;
    EXPECT_EQ(posted.body["status"], "posted");
    EXPECT_TRUE(posted.body["posted_at"].is_string());
    EXPECT_EQ(act(id, "post").status, 409);

    set_clock("2029-03-09T20:00:00Z");  // the 10th in Jakarta
    // Reversing answers 201 because it creates a second entry, while posting answers 200 because
    // it changes the one that exists. The counter-entry is posted at once and does not wait as a
    // draft.
    const auto counter = act(id, "reverse");
    ASSERT_EQ(counter.status, 201) << counter.raw;
    EXPECT_EQ(counter.body["entry_date"], "2029-03-10") << "dated the day it is made";
    EXPECT_EQ(counter.body["reversal_of"], id);
    EXPECT_EQ(counter.body["status"], "posted");
    // The counter-entry keeps the accounts and swaps the sides: 1102 had a debit of 500000 and now
    // has a credit of 500000, and 3100 the other way round. Together the two entries cancel to
    // zero on both accounts.
    EXPECT_EQ(lines_of(counter.body), (Lines{{"1102", {0, 500000}}, {"3100", {500000, 0}}}));
    // The original is read again because reversing changes it too. The link runs both ways:
    // reversal_of on the counter-entry names the original, and reversed_by on the original names
    // the counter-entry.
    const json original = entry(id);
    EXPECT_EQ(original["status"], "reversed");
    EXPECT_EQ(original["reversed_by"], counter.body["id"]);
    for (const char* action : {"post", "reverse"}) EXPECT_EQ(act(id, action).status, 409) << action;
    // A reversed entry cannot be corrected either, as a correction would have to reverse it a
    // second time. An unknown id is told apart from a wrong state by 404.
    EXPECT_EQ(act(id, "correct", {{"reason", "salah"}}).status, 409);
    EXPECT_EQ(act("no-such-entry", "post").status, 404);
}

TEST_F(Journals, ACorrectionReversesAndBooksTheRightLinesInOneTransaction) {
    const std::string id = draft();
    ASSERT_EQ(act(id, "post").status, 200);
    // A reason made of spaces counts as missing. The refusal leaves the entry posted, which the
    // later calls in this test depend on.
    EXPECT_EQ(act(id, "correct", {{"reason", "  "}}).status, 422);
    // An unbalanced replacement refuses the whole correction: the original stays posted.
    const auto refused =
        act(id, "correct",
            {{"reason", "salah akun"},
             {"replacement_lines", {line("1101", 500000, 0), line("3100", 0, 1)}}});
    EXPECT_EQ(refused.status, 422) << refused.raw;
    EXPECT_EQ(entry(id)["status"], "posted");

    // The given correction_date dates the reversal in place of the current day. With
    // post_replacement false the new entry waits as a draft, yet the original is already reversed,
    // so until someone posts the draft the amount stands in neither account.
    const auto corrected =
        act(id, "correct",
            {{"reason", "salah akun"},
             {"correction_date", "2029-03-05"},
             {"replacement_lines", {line("1101", 500000, 0), line("3100", 0, 500000)}},
             {"post_replacement", false}});
    ASSERT_EQ(corrected.status, 201) << corrected.raw;
    EXPECT_EQ(corrected.body["reversal"]["entry_date"], "2029-03-05");
    EXPECT_EQ(corrected.body["replacement"]["status"], "draft");
    EXPECT_EQ(lines_of(corrected.body["replacement"]),
              (Lines{{"1101", {500000, 0}}, {"3100", {0, 500000}}}));
    EXPECT_EQ(entry(id)["status"], "reversed");

    // Reverse only: no replacement lines.
    const std::string other = draft();
    ASSERT_EQ(act(other, "post").status, 200);
    const auto only = act(other, "correct", {{"reason", "dobel"}});
    ASSERT_EQ(only.status, 201) << only.raw;
    EXPECT_FALSE(only.body.contains("replacement"));
}

// The steps leave four entries: a is a draft, b is posted, c is reversed, and the counter-entry of
// c is posted. They are numbered 00001 to 00004 in the order they were made, which is what sorting
// by nomor relies on.
TEST_F(Journals, TheListFiltersSortsSearchesAndPages) {
    const std::string a = draft({}, "Setoran modal awal");
    const std::string b = draft({}, "Pinjaman bank");
    const std::string c = draft({}, "Setoran modal tambahan");
    ASSERT_EQ(act(b, "post").status, 200);
    ASSERT_EQ(act(c, "post").status, 200);
    // Moves the day on to 4 March before reversing, so the counter-entry is dated after the three
    // entries of 1 March. Without that gap the start_date and end_date cases could not separate
    // them.
    set_clock("2029-03-04T03:00:00Z");
    ASSERT_EQ(act(c, "reverse").status, 201);
    // Gives the descriptions in the order the list returns them, so one comparison checks both
    // which entries a filter keeps and how they are sorted.
    const auto numbers = [&](const std::string& query) {
        std::vector<std::string> out;
        for (const auto& j : journals(query)) out.push_back(j["description"]);
        return out;
    };
    struct Case {
        std::string query;
        std::vector<std::string> descriptions;
    };
    // Search looks in the description without regard to case, so setoran finds Setoran, and in the
    // entry number. The escape %25 stands for a percent sign, making the searched text 50%, which
    // no entry holds. The counter-entry of a manual entry counts as manual too, and sorting by
    // nomor without an order goes upwards.
    const std::vector<Case> cases = {
        {"&status=draft", {"Setoran modal awal"}},
        {"&status=posted&sort=nomor&order=asc", {"Pinjaman bank", "Pembalik JU-202903-00003"}},
        {"&status=reversed", {"Setoran modal tambahan"}},
        {"&search=setoran&sort=nomor&order=asc", {"Setoran modal awal", "Setoran modal tambahan"}},
        {"&search=JU-202903-00002", {"Pinjaman bank"}},
        {"&search=50%25", {}},
        {"&source_type=manual&sort=nomor&order=desc",
         {"Pembalik JU-202903-00003", "Setoran modal tambahan", "Pinjaman bank",
          "Setoran modal awal"}},
        {"&start_date=2029-03-02", {"Pembalik JU-202903-00003"}},
        {"&end_date=2029-03-01&sort=nomor",
         {"Setoran modal awal", "Pinjaman bank", "Setoran modal tambahan"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(numbers(c.query), c.descriptions);
    }
    // Four entries at three a page make two pages, and the second holds the one left over. The
    // total counts the whole result, not the page.
    const auto page = srv.get("/api/v1/accounting/journals?per_page=3&page=2", owner);
    EXPECT_EQ(page.body["total"], 4);
    EXPECT_EQ(page.body["total_pages"], 2);
    EXPECT_EQ(page.body["data"].size(), 1u);
    // An unknown sort key or a date that cannot be read is refused with 400; neither is ignored in
    // favour of a default.
    EXPECT_EQ(srv.get("/api/v1/accounting/journals?sort=bogus", owner).status, 400);
    EXPECT_EQ(srv.get("/api/v1/accounting/journals?start_date=kemarin", owner).status, 400);
    (void)a;
}

// The X-Outlet-ID header at creation decides which outlet owns the entry, and outlet_id in the
// query decides what a reader sees. An entry made without the header has a null outlet, so it
// shows up when no outlet is selected and is missing from the view of Utara as well as Pusat.
TEST_F(Journals, AnEntryBelongsToItsOutletAndTheOrganisationsOwnStayWithTheAllOutletsView) {
    const std::string at_utara = draft({{"X-Outlet-ID", utara}}, "Kas kecil Utara");
    const std::string at_org = draft({}, "Modal organisasi");
    EXPECT_EQ(entry(at_utara)["outlet_id"], utara);
    EXPECT_TRUE(entry(at_org)["outlet_id"].is_null());
    struct Case {
        std::string query;
        std::vector<std::string> seen;
    };
    for (const Case& c : std::vector<Case>{
             {"&outlet_id=" + utara, {"Kas kecil Utara"}},
             {"&outlet_id=" + pusat, {}},
             {"&sort=nomor", {"Kas kecil Utara", "Modal organisasi"}},
         }) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> seen;
        for (const auto& j : journals(c.query)) seen.push_back(j["description"]);
        EXPECT_EQ(seen, c.seen);
    }
    // Reading by id follows the same narrowing as the list. The entry exists, but under a selected
    // outlet it answers 404, as an unknown id would.
    EXPECT_EQ(
        srv.get("/api/v1/accounting/journals/" + at_org + "?outlet_id=" + utara, owner).status, 404)
        << "a selected outlet narrows to its own entries";
}

TEST_F(Journals, AdjustmentsFollowTheirTemplate) {
    const auto templates = srv.get("/api/v1/accounting/adjustment-templates", owner);
    ASSERT_EQ(templates.status, 200) << templates.raw;
    std::set<std::string> keys;
    for (const auto& t : templates.body["data"]) keys.insert(t["key"]);
    EXPECT_EQ(keys, (std::set<std::string>{"depreciation", "accrued_expense", "accrued_revenue",
                                           "prepaid_expense", "unearned_revenue"}));
    // Completes a body with February 2029 and an amount. update overwrites keys that are already
    // there, so a period set by the caller is lost, while the amount is filled in just when it is
    // absent; that keeps the 0 of the case without an amount.
    const auto adjust = [&](json body) {
        body.update({{"period_year", 2029}, {"period_month", 2}}, true);
        if (!body.contains("amount")) body["amount"] = 750000;
        return srv.post("/api/v1/accounting/adjustments", body, owner);
    };
    struct Refusal {
        std::string name;
        json body;
    };
    for (const auto& c : std::vector<Refusal>{
             {"unknown template", {{"template_key", "bonus"}}},
             {"nothing picked", {{"template_key", "accrued_expense"}}},
             {"revenue picked for an expense",
              {{"template_key", "accrued_expense"}, {"debit_account_code", "4100"}}},
             {"expense picked for revenue",
              {{"template_key", "accrued_revenue"}, {"credit_account_code", "6100"}}},
             {"no amount", {{"template_key", "depreciation"}, {"amount", 0}}},
             {"month 13", {{"template_key", "depreciation"}, {"period_month", 13}}},
         }) {
        SCOPED_TRACE(c.name);
        // Month 13 is sent without adjust, because adjust would overwrite the 13 with 2 and the
        // request would then be a valid one.
        const auto r = c.name == "month 13" ? srv.post("/api/v1/accounting/adjustments",
                                                       {{"template_key", "depreciation"},
                                                        {"period_year", 2029},
                                                        {"period_month", 13},
                                                        {"amount", 5}},
                                                       owner)
                                            : adjust(c.body);
        EXPECT_EQ(r.status, 422) << r.raw;
    }

    // The accrual is dated the last day of its period, 28 February 2029, and its undoing the first
    // day of the next, 1 March. post_now posts the journal but not the reversal, which stays a
    // draft. The caller picks the expense account 6300, and the template supplies 2150 for the
    // credit.
    const auto accrual = adjust({{"template_key", "accrued_expense"},
                                 {"debit_account_code", "6300"},
                                 {"auto_reverse_next_period", true},
                                 {"post_now", true}});
    ASSERT_EQ(accrual.status, 201) << accrual.raw;
    const json& j = accrual.body["journal"];
    EXPECT_EQ(j["status"], "posted");
    EXPECT_EQ(j["entry_date"], "2029-02-28");
    EXPECT_EQ(j["description"], "Penyesuaian — Beban Akrual Februari 2029");
    EXPECT_EQ(lines_of(j), (Lines{{"6300", {750000, 0}}, {"2150", {0, 750000}}}));
    const json& undo = accrual.body["reversal"];
    EXPECT_EQ(undo["status"], "draft");
    EXPECT_EQ(undo["entry_date"], "2029-03-01");
    EXPECT_EQ(undo["reversal_of"], j["id"]);
    EXPECT_EQ(lines_of(undo), (Lines{{"6300", {0, 750000}}, {"2150", {750000, 0}}}));

    // Depreciation keeps its own accounts and offers no reversal.
    const auto depreciation = adjust({{"template_key", "depreciation"},
                                      {"description", "Mesin kopi"},
                                      {"auto_reverse_next_period", true}});
    // Asking for an automatic reversal here is not refused: the request succeeds and the answer
    // simply has no reversal. Without post_now the journal stays a draft, and a description sent
    // along replaces the one built from the template and month.
    ASSERT_EQ(depreciation.status, 201) << depreciation.raw;
    EXPECT_EQ(depreciation.body["journal"]["status"], "draft");
    EXPECT_EQ(depreciation.body["journal"]["description"], "Mesin kopi");
    EXPECT_EQ(lines_of(depreciation.body["journal"]),
              (Lines{{"6500", {750000, 0}}, {"1590", {0, 750000}}}));
    EXPECT_FALSE(depreciation.body.contains("reversal"));
}

// Each endpoint is open to whom the menu shows a screen that calls it; an empty role with no
// rights is shown the whole menu but opens none of them.
TEST_F(Journals, EachEndpointFollowsTheMenuRuleOfTheScreensThatCallIt) {
    const std::string cashier = srv.cashier_token();
    const json me = srv.get("/api/v1/users/me", cashier).body;
    const std::string cashier_id = me["id"];
    // Rewrites the role and permissions of one user straight in the database, while the token
    // stays the same. The cases therefore depend on rights being read from the user at the time of
    // the request, not fixed when the token was issued.
    const auto as = [&](const std::string& role, const std::string& permissions) {
        srv.sql("UPDATE users SET role_name = ?, permissions = ? WHERE id = ?",
                {{role, permissions, cashier_id}});
    };
    // The name is the key that a case lists in its open set, so it must be spelled the same in
    // both places; a mismatch would make the test expect 403.
    struct Call {
        std::string name;
        std::function<Answer(const std::string&)> send;
    };
    const Headers at_pusat{{"X-Outlet-ID", pusat}};
    // The requests are valid in themselves, so a role that may call them gets a success and the
    // status depends on the rights alone. The manual journal names Pusat because the cashier works
    // there and has no claim to the organisation's own books.
    const std::vector<Call> calls = {
        {"dashboard", [&](auto& t) { return srv.get("/api/v1/accounting/dashboard", t); }},
        {"backfill",
         [&](auto& t) {
             return srv.post("/api/v1/accounting/backfill-journals", json::object(), t);
         }},
        {"journal list", [&](auto& t) { return srv.get("/api/v1/accounting/journals", t); }},
        {"manual journal",
         [&](auto& t) {
             return srv.post("/api/v1/accounting/journals",
                             {{"entry_date", "2029-03-01"},
                              {"description", "Kas kecil"},
                              {"lines", {line("1101", 5000, 0), line("3100", 0, 5000)}}},
                             t, at_pusat);
         }},
        {"templates",
         [&](auto& t) { return srv.get("/api/v1/accounting/adjustment-templates", t); }},
        {"chart", [&](auto& t) { return srv.get("/api/v1/accounting/coa", t); }},
        {"ledger",
         [&](auto& t) {
             return srv.get("/api/v1/accounting/reports/general-ledger?account_code=1101", t);
         }},
    };
    struct Case {
        std::string role, permissions;
        std::set<std::string> open;
    };
    const std::set<std::string> all = {"dashboard", "backfill", "journal list", "manual journal",
                                       "templates", "chart",    "ledger"};
    // The spaces and capitals around MANAGER check that a role is matched after trimming and
    // without regard to case. One permission, finance.pl_view, opens all seven calls to a cashier,
    // while finance.cashflow_view opens none of them.
    const std::vector<Case> cases = {
        {"Kasir", "[]", {}},
        {"", "[]", {}},
        {" MANAGER ", "[]", {"dashboard", "backfill", "journal list"}},
        {"HR", "[]", all},
        {"Kasir", R"(["finance.pl_view"])", all},
        {"Kasir", R"(["finance.cashflow_view"])", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("role '" + c.role + "' with " + c.permissions);
        as(c.role, c.permissions);
        for (const auto& call : calls) {
            const Answer r = call.send(cashier);
            // A closed call must answer exactly 403. A 404 or 422 would mean the request got past
            // the rights check, so it fails the test too.
            if (c.open.contains(call.name)) {
                EXPECT_LT(r.status, 300) << call.name << ": " << r.raw;
            } else {
                EXPECT_EQ(r.status, 403) << call.name << ": " << r.raw;
            }
        }
    }
}

TEST_F(Journals, WritesReachThePullAndTheSnapshotsOfTheDevicesThatSeeTheirOutlet) {
    const auto pull = [&](const std::string& token, const std::string& dev, int64_t since) {
        return srv.get("/api/v1/sync/pull?device_id=" + dev + "&since_hlc=" + std::to_string(since),
                       token);
    };
    const std::string cashier = srv.cashier_token();  // works at Pusat only
    const auto reg = srv.post("/api/v1/sync/register", {{"device_name", "kasir-2"}}, cashier);
    ASSERT_EQ(reg.status, 201) << reg.raw;
    const std::string till = reg.body["device_id"];
    // Takes the server's clock value before any journal is written, so both devices can pull from
    // the same point and see what the writes below add.
    const int64_t since = pull(owner, device, 0).body["server_hlc"].get<int64_t>();

    const std::string at_pusat = draft({{"X-Outlet-ID", pusat}}, "Kas kecil Pusat");
    const std::string at_utara = draft({{"X-Outlet-ID", utara}}, "Kas kecil Utara");
    ASSERT_EQ(act(at_pusat, "post").status, 200);

    // Picks out the changes of one journal. The entry matches by its own record id and its lines
    // by the journal_id in their data; entries carry no journal_id, so the empty default keeps the
    // lookup from throwing on them.
    const auto tables_of = [](const json& changes, const std::string& record) {
        std::vector<std::string> out;
        for (const auto& c : changes)
            if (c["record_id"] == record || c["change_data"].value("journal_id", "") == record)
                out.push_back(c["table_name"].get<std::string>() + " " +
                              c["operation"].get<std::string>());
        return out;
    };
    // The order counts here: the entry is inserted before its two lines, and posting adds an
    // update at the end. That makes four changes for Pusat and three for Utara, whose entry stays
    // a draft.
    const json all = pull(owner, device, since).body["changes"];
    EXPECT_EQ(tables_of(all, at_pusat),
              (std::vector<std::string>{"journal_entries insert", "journal_entry_lines insert",
                                        "journal_entry_lines insert", "journal_entries update"}));
    EXPECT_EQ(tables_of(all, at_utara).size(), 3u);
    const json till_sees = pull(cashier, till, since).body["changes"];
    EXPECT_EQ(tables_of(till_sees, at_pusat).size(), 4u);
    EXPECT_TRUE(tables_of(till_sees, at_utara).empty());

    std::set<std::string> in_snapshot;
    const auto snapshot = srv.get("/api/v1/sync/snapshot/journal_entries", cashier);
    for (const auto& row : snapshot.body["data"]) in_snapshot.insert(row["id"]);
    EXPECT_TRUE(in_snapshot.contains(at_pusat));
    EXPECT_FALSE(in_snapshot.contains(at_utara));
    // The owner sees two entries of two lines, four in all, and the till the two lines of the
    // Pusat entry. The exact counts hold as long as the fixture books no journals of its own.
    EXPECT_EQ(srv.get("/api/v1/sync/snapshot/journal_entry_lines", owner).body["data"].size(), 4u);
    const auto lines = srv.get("/api/v1/sync/snapshot/journal_entry_lines", cashier).body["data"];
    ASSERT_EQ(lines.size(), 2u) << "the lines of the entries the till sees";
    for (const auto& l : lines) EXPECT_EQ(l["journal_id"], at_pusat);
    // The chart of accounts is not cut down by outlet as journals are; the till gets it in full.
    // The check is a lower bound, so accounts may be added without breaking it.
    const auto chart = srv.get("/api/v1/sync/snapshot/chart_of_accounts", cashier).body["data"];
    EXPECT_GE(chart.size(), 30u);
}

}  // namespace
}  // namespace quilby::server::testing
