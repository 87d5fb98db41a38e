// Stock opname over real HTTP: what each scope snapshots, counts and their differences, who may
// post, approve, reject and reverse and what each does to stock and books, the locks, retries
// that book once, and the shrinkage over posted sessions.
#include <regex>
#include <set>

#include "server/catalogue/stock_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Drives stock-count sessions through the HTTP API of a test server and checks the answers, the
// stock, the journals and the sync changes that follow. A session starts as a snapshot of
// quantities and costs, takes counts in batches, and is then posted at once or submitted for
// approval; a posted one can be reversed and counted again. The helpers follow that path:
// session() opens one, count() and count_ab() fill it, act() moves it on, and detail() with item()
// reads it back. Sessions of one test share the same stock, so a later snapshot starts from what
// earlier posts left.
class Opname : public StockFixture {
  protected:
    // The base SetUp must run first, because product() and stock_row() use its owner token and
    // outlet ids. The category comes before C, which is created inside it. A failed ASSERT here is
    // fatal, so the test body is then skipped.
    void SetUp() override {
        StockFixture::SetUp();
        const auto c = srv.post("/api/v1/categories", {{"name", "Opname Kue"}}, owner);
        ASSERT_EQ(c.status, 201) << c.raw;
        category = c.body["id"];
        // A: 10 at 5,000; B: 4 at 2,000, minimum 5; C: 0 at 1,000, in the category.
        a = product("Opname A", 5000, 10, 3);
        b = product("Opname B", 2000, 4);
        // A quantity of 0 makes product() skip the stock adjustment, so C starts without any
        // movement; the posting test relies on that when it expects an empty history.
        c_ = product("Opname C", 1000, 0, 0, {{"category_id", category}});
        // The reorder settings are addressed by the id of the stock row, not by the variant, so
        // the row is looked up first.
        const auto row = stock_row(b, pusat);
        ASSERT_EQ(srv.put("/api/v1/inventory/" + row["id"].get<std::string>() + "/reorder-config",
                          {{"min_stock", 5}}, owner)
                      .status,
                  200);
    }

    // Returns the raw answer so that refusals can be checked too; session() is the shortcut for
    // creations that must succeed.
    Answer create(const json& body, const std::string& token) {
        return srv.post("/api/v1/inventory/opname", body, token);
    }
    // Opens a full session at KSP unless extra says otherwise: update() overwrites equal keys, so
    // {"outlet_id", utara} moves the session to KSU. A refused creation is recorded as a failure,
    // but the test goes on with an empty id if the answer has none.
    std::string session(const std::string& token, const json& extra = json::object()) {
        json body = {{"outlet_id", pusat}, {"scope", "full"}};
        body.update(extra);
        const auto r = create(body, token);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body.value("id", "");
    }
    // An empty token stands for the owner, since a default argument cannot name a non-static
    // member such as owner.
    json detail(const std::string& id, const std::string& token = {}) {
        const auto r = srv.get("/api/v1/inventory/opname/" + id, token.empty() ? owner : token);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    // Gives a null json when the snapshot does not hold the variant.
    json item(const json& d, const std::string& variant) {
        for (const auto& i : d["items"])
            if (i["variant_id"] == variant) return i;
        return nullptr;
    }
    // Sends a batch of edits, so items is a list even for one variant. The answer is returned
    // unchecked because several tests expect a refusal.
    Answer count(const std::string& id, const json& items, const std::string& token = {}) {
        return srv.put("/api/v1/inventory/opname/" + id + "/items", {{"items", items}},
                       token.empty() ? owner : token);
    }
    // The action is the last part of the path: post, approve, reject, cancel or reverse. The last
    // three are sent with a reason in the body.
    Answer act(const std::string& id, const std::string& action, const std::string& token,
               const json& body = json::object()) {
        return srv.post("/api/v1/inventory/opname/" + id + "/" + action, body, token);
    }
    // A counted with 8 (−2 × 5,000) and B with 5 (+1 × 2,000): a net of −8,000.
    void count_ab(const std::string& id) {
        const auto r =
            count(id, {{{"variant_id", a}, {"counted_qty", 8}, {"variance_reason", "rusak"}},
                       {{"variant_id", b}, {"counted_qty", 5}}});
        // A fatal failure in a helper ends only the helper; the calling test still runs on.
        ASSERT_EQ(r.status, 200) << r.raw;
    }

    // The letters hold variant ids as product() returns them, not product ids.
    std::string category, a, b, c_;
};

TEST_F(Opname, EachScopeSnapshotsItsVariantsWithQuantityAndCost) {
    // The outlet's own cost of A wins over the variant's.
    srv.sql(
        "INSERT INTO outlet_products (id, outlet_id, variant_id, cost_override, org_id) SELECT "
        "'op-a', ?, ?, 4500, org_id FROM outlets WHERE id = ?",
        {{pusat, a, pusat}});
    // One row per scope. The demo organisation may have other variants in a snapshot, so ours is
    // compared only after those have been filtered out.
    struct Case {
        std::string name;
        json body;
        std::set<std::string> ours;  // which of A, B, C the snapshot holds
    };
    const std::vector<Case> cases = {
        {"full", {{"scope", "full"}}, {"A", "B", "C"}},
        // At or below the minimum: B (4 ≤ 5) and C (0 ≤ 0), not A (10 > 0).
        {"low_stock", {{"scope", "low_stock"}}, {"B", "C"}},
        {"category", {{"scope", "category"}, {"category_id", category}}, {"C"}},
        {"custom", {{"scope", "custom"}, {"variant_ids", {a, b}}}, {"A", "B"}},
    };
    // Turns variant ids, which differ from run to run, back into the letters used in the table.
    const std::map<std::string, std::string> names = {{a, "A"}, {b, "B"}, {c_, "C"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json body = c.body;
        body["outlet_id"] = pusat;
        const auto r = create(body, owner);
        ASSERT_EQ(r.status, 201) << r.raw;
        EXPECT_EQ(r.body["status"], "counting");
        EXPECT_EQ(r.body["started_by_name"], "Rina Wulandari");
        EXPECT_TRUE(std::regex_match(r.body["code"].get<std::string>(),
                                     std::regex(R"(SO-KSP-\d{8}-\d{3})")))
            << r.body["code"];
        const json d = detail(r.body["id"]);
        // The header's item count must agree with the lines actually stored.
        EXPECT_EQ(d["session"]["total_items"], d["items"].size());
        std::set<std::string> ours;
        for (const auto& i : d["items"])
            if (names.contains(i["variant_id"])) ours.insert(names.at(i["variant_id"]));
        EXPECT_EQ(ours, c.ours);
        // Only the full and custom snapshots hold A, so its cost is checked there: 4,500 from the
        // outlet's override, not the 5,000 of the variant.
        if (c.ours.contains("A")) {
            const json ia = item(d, a);
            EXPECT_EQ(ia["product_name"], "Opname A");
            EXPECT_EQ(ia["system_qty"], 10);
            EXPECT_EQ(ia["unit_cost"], 4500);
            // A fresh line is uncounted, which is null and not 0; a count of 0 is a real result.
            EXPECT_TRUE(ia["counted_qty"].is_null());
        }
    }
    // The full scope is every active variant stocked at the outlet, none of another outlet.
    const json full = detail(session(owner));
    // The total of the stock list at KSP, not the length of one page, is what the snapshot must
    // match.
    const auto stocked = srv.get("/api/v1/inventory?per_page=500&outlet_id=" + pusat, owner);
    EXPECT_EQ(full["items"].size(), stocked.body["total"].get<size_t>());
    // Codes run on within the day.
    const json next = create({{"outlet_id", pusat}}, owner).body;
    // "SO-KSP-" takes 7 characters, the date 8 and the dash 1, so the running number starts at
    // index 16. Four cases and the full session above make five, hence 006. This last body names
    // no scope and still opens a session.
    EXPECT_EQ(next["code"].get<std::string>().substr(16), "006");
}

TEST_F(Opname, TheCreateBodyIsChecked) {
    // In this table a value of the wrong kind gives 400 (an unknown scope, numbers as variant
    // ids), a missing or empty one gives 422, and a category id that does not exist gives 404.
    const std::vector<std::pair<json, int>> cases = {
        {{{"scope", "full"}}, 422},
        {{{"outlet_id", pusat}, {"scope", "semua"}}, 400},
        {{{"outlet_id", pusat}, {"scope", "category"}}, 422},
        {{{"outlet_id", pusat}, {"scope", "category"}, {"category_id", "nope"}}, 404},
        {{{"outlet_id", pusat}, {"scope", "custom"}, {"variant_ids", json::array()}}, 422},
        {{{"outlet_id", pusat}, {"scope", "custom"}, {"variant_ids", {1, 2}}}, 400},
    };
    for (const auto& [body, status] : cases) EXPECT_EQ(create(body, owner).status, status) << body;
    // The cashier works only at KSP.
    EXPECT_EQ(create({{"outlet_id", utara}}, cashier).status, 403);
}

// Differences are the count less the snapshot quantity, valued at the snapshot cost: A gives 7.5 −
// 10 = −2.5, times 5,000 is −12,500.
TEST_F(Opname, CountsGiveDifferencesAndNullUncounts) {
    const std::string id = session(owner);
    ASSERT_EQ(count(id, {{{"variant_id", a}, {"counted_qty", 7.5}, {"notes", "pecah"}},
                         {{"variant_id", c_}, {"counted_qty", 0}}})
                  .status,
              200);
    json d = detail(id);
    EXPECT_EQ(item(d, a)["variance_qty"], -2.5);
    EXPECT_EQ(item(d, a)["variance_value"], -12500);
    EXPECT_EQ(item(d, a)["notes"], "pecah");
    // Zero is a count: no difference.
    EXPECT_EQ(item(d, c_)["counted_qty"], 0);
    EXPECT_EQ(item(d, c_)["variance_qty"], 0);
    EXPECT_EQ(d["session"]["counted_items"], 2);
    // C was counted but does not differ, so two items are counted and only one has a variance.
    EXPECT_EQ(d["session"]["variance_count"], 1);
    EXPECT_EQ(d["session"]["total_variance_value"], -12500);

    // Null uncounts; an edit without a count keeps it.
    ASSERT_EQ(count(id, {{{"variant_id", a}, {"counted_qty", nullptr}},
                         {{"variant_id", c_}, {"variance_reason", "susut"}}})
                  .status,
              200);
    // Read again, because d still holds the session as it was before the second batch.
    d = detail(id);
    EXPECT_TRUE(item(d, a)["counted_qty"].is_null());
    EXPECT_TRUE(item(d, a)["variance_qty"].is_null());
    EXPECT_TRUE(item(d, a)["variance_value"].is_null());
    // The second batch gave C only a reason. A missing counted_qty leaves the count alone, whereas
    // an explicit null, as sent for A, clears it along with its differences.
    EXPECT_EQ(item(d, c_)["counted_qty"], 0);
    EXPECT_EQ(item(d, c_)["variance_reason"], "susut");
    EXPECT_EQ(d["session"]["counted_items"], 1);
    EXPECT_EQ(d["session"]["variance_count"], 0);
    EXPECT_EQ(d["session"]["total_variance_value"], 0);

    // A negative count, a count sent as text and an unknown reason are bad values (400); a variant
    // outside the snapshot is well formed but does not fit this session (422).
    const std::vector<std::pair<json, int>> refused = {
        {{{"variant_id", a}, {"counted_qty", -1}}, 400},
        {{{"variant_id", a}, {"counted_qty", "8"}}, 400},
        {{{"variant_id", a}, {"variance_reason", "dimakan"}}, 400},
        {{{"variant_id", "not-in-session"}, {"counted_qty", 1}}, 422},
    };
    for (const auto& [edit, status] : refused)
        EXPECT_EQ(count(id, json::array({edit})).status, status) << edit;
    // A refused batch changes nothing, not even its valid edits.
    EXPECT_EQ(count(id, {{{"variant_id", b}, {"counted_qty", 1}},
                         {{"variant_id", "not-in-session"}, {"counted_qty", 1}}})
                  .status,
              422);
    // The valid edit of B stood first in the batch, so it must not survive the failure of the one
    // after it.
    EXPECT_TRUE(item(detail(id), b)["counted_qty"].is_null());
}

// The manager's token dates from SetUp while the stored rights change for each case, so the test
// also depends on rights being read at the request and not fixed at sign-in.
TEST_F(Opname, WhoPostsApprovesRejectsAndReverses) {
    struct Case {
        std::string name;
        json rights;  // the manager's stored permissions
        std::string posted_status;
    };
    const std::vector<Case> cases = {
        {"the approve permission", {"inventory.opname.approve"}, "posted"},
        {"admin.all", {"admin.all"}, "posted"},
        {"none", json::array(), "pending_approval"},
        {"reverse only", {"inventory.opname.reverse"}, "pending_approval"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the manager's whole stored list, so no right carries over from the case before.
        permissions(MANAGER, c.rights);
        const double before = stock(a, pusat);
        // Entries pile up over the cases, since a reversal adds one and removes none. The checks
        // therefore compare with this starting number and not with a fixed one.
        const size_t booked = journals("stock_opname").size();
        const std::string id = session(manager);
        count_ab(id);
        const auto posted = act(id, "post", manager);
        // Both outcomes answer 200; only the status tells a booked session from one that waits for
        // approval. The variance value is the same in both.
        ASSERT_EQ(posted.status, 200) << posted.raw;
        EXPECT_EQ(posted.body["status"], c.posted_status);
        EXPECT_EQ(posted.body["total_variance_value"], -8000);
        if (c.posted_status == "posted") {
            EXPECT_EQ(stock(a, pusat), 8);
            EXPECT_EQ(posted.body["session"]["posted_by_name"], "Bayu Pratama");
            EXPECT_FALSE(posted.body["session"]["posted_at"].is_null());
            EXPECT_EQ(journals("stock_opname").size(), booked + 1);
        } else {
            // Submitted: nothing else changed, and the submitter cannot decide it.
            EXPECT_EQ(stock(a, pusat), before);
            EXPECT_EQ(journals("stock_opname").size(), booked);
            EXPECT_EQ(act(id, "approve", manager).status, 403);
            EXPECT_EQ(act(id, "reject", manager, {{"reason", "hitung ulang"}}).status, 403);
            // The owner has the rights to count, so the 409 comes from the state: a submitted
            // session is locked until it is decided.
            EXPECT_EQ(count(id, {{{"variant_id", a}, {"counted_qty", 1}}}).status, 409);
            EXPECT_EQ(act(id, "cancel", manager, {{"reason", "batal saja"}}).status, 409);
            // Approval posts in the same step, without another "post", and the approver is
            // recorded as the one who posted.
            const auto approved = act(id, "approve", owner);
            ASSERT_EQ(approved.status, 200) << approved.raw;
            EXPECT_EQ(approved.body["status"], "posted");
            EXPECT_EQ(approved.body["session"]["posted_by_name"], "Rina Wulandari");
            EXPECT_EQ(stock(a, pusat), 8);
        }
        // Reversing needs its own permission ("admin.all" holds it).
        const bool may_reverse = c.rights.dump().find("reverse") != std::string::npos ||
                                 c.rights.dump().find("admin.all") != std::string::npos;
        const auto reversed = act(id, "reverse", manager, {{"reason", "salah hitung"}});
        EXPECT_EQ(reversed.status, may_reverse ? 200 : 403) << reversed.raw;
        if (may_reverse) {
            EXPECT_EQ(reversed.body["status"], "reversed");
            EXPECT_EQ(stock(a, pusat), 10);
        }
        // Put A back at 10 for the next case.
        if (!may_reverse) {
            // Where the manager was refused, the owner reverses the session, so each case ends
            // with one post and one reversal.
            ASSERT_EQ(act(id, "reverse", owner, {{"reason", "salah hitung"}}).status, 200);
        }
        // Fatal on purpose of order: a wrong stock here would falsify the snapshot and the
        // differences of the cases that follow.
        ASSERT_EQ(stock(a, pusat), 10);
    }
}

TEST_F(Opname, PostingSetsStockAndBooksTheVarianceAndReversalUndoesBoth) {
    const std::string id = session(owner);
    count_ab(id);
    // A second batch adds to the first: A and B keep their counts while C gets its own.
    ASSERT_EQ(count(id, {{{"variant_id", c_}, {"counted_qty", 0}}}).status, 200);
    const auto posted = act(id, "post", owner);
    ASSERT_EQ(posted.status, 200) << posted.raw;
    EXPECT_EQ(stock(a, pusat), 8);
    EXPECT_EQ(stock(b, pusat), 5);
    // Stock elsewhere and of uncounted variants stays.
    EXPECT_EQ(stock(a, utara), 3);
    // movements() lists the oldest first, so back() is the one that posting has just written. It
    // holds the difference, not the counted quantity.
    EXPECT_EQ(movements(a, pusat).back(), "opname -2");
    EXPECT_EQ(movements(b, pusat).back(), "opname 1");
    // C was counted as it stood: no movement.
    EXPECT_TRUE(movements(c_, pusat).empty());

    auto booked = journals("stock_opname");
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0]["source_id"], id);
    EXPECT_EQ(booked[0]["outlet_id"], pusat);
    // The differences of A (−10,000) and B (+2,000) are netted into one entry of 8,000 and not
    // booked line by line.
    EXPECT_EQ(lines_of(booked[0]), (Lines{{"5200", {8000, 0}}, {"1400", {0, 8000}}}));

    // Locked once posted; a second post books nothing more.
    EXPECT_EQ(count(id, {{{"variant_id", a}, {"counted_qty", 1}}}).status, 409);
    EXPECT_EQ(act(id, "post", owner).status, 409);
    EXPECT_EQ(act(id, "cancel", owner, {{"reason", "batal saja"}}).status, 409);
    EXPECT_EQ(journals("stock_opname").size(), 1u);

    // A prompt's short reason is refused and changes nothing.
    EXPECT_EQ(act(id, "reverse", owner, {{"reason", " ab "}}).status, 422);
    const auto reversed = act(id, "reverse", owner, {{"reason", "salah hitung"}});
    ASSERT_EQ(reversed.status, 200) << reversed.raw;
    EXPECT_EQ(stock(a, pusat), 10);
    EXPECT_EQ(stock(b, pusat), 4);
    // A reversal adds an opposite movement and keeps the original in the history.
    EXPECT_EQ(movements(a, pusat).back(), "opname_reversal 2");
    booked = journals("stock_opname");
    ASSERT_EQ(booked.size(), 2u);
    // The first entry stays in the books, marked as reversed, and a second one with the sides
    // swapped cancels it. The suffix keeps the two source ids apart.
    EXPECT_EQ(booked[0]["status"], "reversed");
    EXPECT_EQ(booked[1]["source_id"], id + ":reversal");
    EXPECT_EQ(lines_of(booked[1]), (Lines{{"5200", {0, 8000}}, {"1400", {8000, 0}}}));
    EXPECT_EQ(act(id, "reverse", owner, {{"reason", "salah hitung"}}).status, 409);

    // Corrected and posted again, under a key of its own.
    ASSERT_EQ(count(id, {{{"variant_id", a}, {"counted_qty", 9}},
                         {{"variant_id", b}, {"counted_qty", nullptr}}})
                  .status,
              200);
    ASSERT_EQ(act(id, "post", owner).status, 200);
    EXPECT_EQ(stock(a, pusat), 9);
    EXPECT_EQ(stock(b, pusat), 4);
    booked = journals("stock_opname");
    ASSERT_EQ(booked.size(), 3u);
    // The plain id belongs to the first posting, so the second carries a number. Sharing the id
    // would make a new posting look like a retry of the old one.
    EXPECT_EQ(booked[2]["source_id"], id + ":2");
    EXPECT_EQ(lines_of(booked[2]), (Lines{{"5200", {5000, 0}}, {"1400", {0, 5000}}}));
}

// B counted at 6.5 against 4 is a gain of 2.5 × 2,000 = 5,000, booked with the two accounts on the
// opposite sides from a loss.
TEST_F(Opname, AGainIsBookedIntoInventoryAndABalancedCountBooksNothing) {
    const std::string gain = session(owner);
    ASSERT_EQ(count(gain, {{{"variant_id", b}, {"counted_qty", 6.5}}}).status, 200);
    ASSERT_EQ(act(gain, "post", owner).status, 200);
    const auto booked = journals("stock_opname");
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(lines_of(booked[0]), (Lines{{"1400", {5000, 0}}, {"5200", {0, 5000}}}));
    EXPECT_EQ(stock(b, pusat), 6.5);

    const std::string even = session(owner);
    // A matches its snapshot of 10. The session still becomes posted, but with a net of 0 there is
    // no entry to write, so the number of journals stays at 1.
    ASSERT_EQ(count(even, {{{"variant_id", a}, {"counted_qty", 10}}}).status, 200);
    const auto posted = act(even, "post", owner);
    ASSERT_EQ(posted.status, 200);
    EXPECT_EQ(posted.body["status"], "posted");
    EXPECT_EQ(journals("stock_opname").size(), 1u);
    // Nothing counted, nothing to post.
    EXPECT_EQ(act(session(owner), "post", owner).status, 422);
}

TEST_F(Opname, RejectionReturnsTheSessionToItsCounter) {
    const std::string id = session(manager);
    count_ab(id);
    // The manager's rights are left as the demo data has them, and these do not include approval,
    // so posting only submits.
    ASSERT_EQ(act(id, "post", manager).body["status"], "pending_approval");
    // Empty, too short, and too short once the spaces are trimmed: each is refused and leaves the
    // session waiting, so the proper rejection below still works.
    for (const std::string reason : {"", "ab", "  x  "})
        EXPECT_EQ(act(id, "reject", owner, {{"reason", reason}}).status, 422) << reason;
    const auto rejected = act(id, "reject", owner, {{"reason", "Hitung ulang rak 3"}});
    ASSERT_EQ(rejected.status, 200) << rejected.raw;
    EXPECT_EQ(rejected.body["status"], "rejected");
    EXPECT_EQ(rejected.body["session"]["rejected_reason"], "Hitung ulang rak 3");
    EXPECT_EQ(stock(a, pusat), 10);
    // Counting goes on, and the session can be submitted again or cancelled.
    EXPECT_EQ(count(id, {{{"variant_id", a}, {"counted_qty", 9}}}).status, 200);
    // A rejected session is no longer waiting, so it has to be submitted again before anyone can
    // approve it.
    EXPECT_EQ(act(id, "approve", owner).status, 409);
    const auto cancelled = act(id, "cancel", manager, {{"reason", "diganti sesi baru"}});
    ASSERT_EQ(cancelled.status, 200);
    EXPECT_EQ(cancelled.body["status"], "cancelled");
    // Cancelled is an end state: neither counting nor posting is taken any more, even from the
    // owner.
    EXPECT_EQ(count(id, {{{"variant_id", a}, {"counted_qty", 9}}}).status, 409);
    EXPECT_EQ(act(id, "post", owner).status, 409);
}

TEST_F(Opname, SessionsAreSeenOnlyAtTheUsersOutlets) {
    const std::string there = session(owner, {{"outlet_id", utara}});
    const std::string here = session(owner);
    // A session at an outlet the cashier cannot see answers 404, as if it did not exist. Naming
    // such an outlet directly, as in the list query further down, answers 403.
    EXPECT_EQ(srv.get("/api/v1/inventory/opname/" + there, cashier).status, 404);
    EXPECT_EQ(count(there, {{{"variant_id", a}, {"counted_qty", 1}}}, cashier).status, 404);
    EXPECT_EQ(srv.get("/api/v1/inventory/opname/" + here, cashier).status, 200);
    // The list follows the named outlet, or without one the outlets the user may see.
    auto ids = [&](const std::string& query, const std::string& token) {
        std::set<std::string> out;
        const auto r = srv.get("/api/v1/inventory/opname" + query, token);
        EXPECT_EQ(r.status, 200) << r.raw;
        for (const auto& s : r.body["data"]) out.insert(s["id"]);
        return out;
    };
    EXPECT_EQ(ids("?outlet_id=" + utara, owner), (std::set<std::string>{there}));
    EXPECT_EQ(ids("", owner), (std::set<std::string>{there, here}));
    EXPECT_EQ(ids("", cashier), (std::set<std::string>{here}));
    EXPECT_EQ(srv.get("/api/v1/inventory/opname?outlet_id=" + utara, cashier).status, 403);
    EXPECT_EQ(ids("?status=posted", owner), (std::set<std::string>{}));
    EXPECT_EQ(ids("?status=counting&outlet_id=" + pusat, owner), (std::set<std::string>{here}));
}

TEST_F(Opname, PostedStockAndJournalsReachTheDevices) {
    const auto reg = srv.post("/api/v1/sync/register", {{"device_name", "kasir-1"}}, cashier);
    ASSERT_EQ(reg.status, 201) << reg.raw;
    const std::string device = reg.body["device_id"];
    const auto pull = [&](int64_t since) {
        return srv.get(
            "/api/v1/sync/pull?device_id=" + device + "&since_hlc=" + std::to_string(since),
            cashier);
    };
    // Marks the point before the session exists, so that the later pull returns what was changed
    // after it and not the whole demo data.
    const int64_t since = pull(0).body["server_hlc"];
    const std::string id = session(owner);
    count_ab(id);
    ASSERT_EQ(act(id, "post", owner).status, 200);
    const std::string row = stock_row(a, pusat)["id"];
    bool stock_seen = false, journal_seen = false;
    const auto pulled = pull(since);
    for (const auto& c : pulled.body["changes"]) {
        // The change may arrive as JSON text or as an object; both are brought to the same form.
        const json data = c["change_data"].is_string()
                              ? json::parse(c["change_data"].get<std::string>())
                              : c["change_data"];
        // Assigned rather than or-ed, so the last change to A's row decides: the device must end
        // at 8, even if it saw other quantities on the way.
        if (c["table_name"] == "inventory_items" && c["record_id"] == row)
            stock_seen = data["quantity"] == 8;
        if (c["table_name"] == "journal_entries") journal_seen = data["source_id"] == id;
    }
    EXPECT_TRUE(stock_seen);
    EXPECT_TRUE(journal_seen);
}

// The figures rest on the order of the steps, because each session snapshots the stock left by the
// posts before it.
TEST_F(Opname, ShrinkageSumsThePostedSessionsOfThePeriod) {
    // Long ago: a loss that falls outside 30 days but inside 90.
    const std::string old = session(owner);
    ASSERT_EQ(
        count(old, {{{"variant_id", a}, {"counted_qty", 9}, {"variance_reason", "hilang"}}}).status,
        200);
    ASSERT_EQ(act(old, "post", owner).status, 200);
    // Adds the lost unit back, so A stands at 10 again when the later sessions begin. This is an
    // ordinary adjustment and not part of any session.
    ASSERT_EQ(srv.post("/api/v1/inventory/adjust",
                       {{"variant_id", a}, {"outlet_id", pusat}, {"quantity", 1}}, owner)
                  .status,
              200);
    // 45 days in seconds. The tokens from SetUp outlive this because the fixture gives them a life
    // of 400 days.
    srv.advance_clock(45LL * 86400);

    // Two sessions now: A −2 (rusak) and B +1 (no reason); then A −1 (no reason), C −0.
    const std::string first = session(owner);
    count_ab(first);
    ASSERT_EQ(act(first, "post", owner).status, 200);
    // Opened only after the first is posted, so its snapshot has A at 8 and a count of 7 is a loss
    // of one.
    const std::string second = session(owner);
    ASSERT_EQ(count(second, {{{"variant_id", a}, {"counted_qty", 7}},
                             {{"variant_id", c_}, {"counted_qty", 0}}})
                  .status,
              200);
    ASSERT_EQ(act(second, "post", owner).status, 200);
    // Neither an unposted nor a reversed session counts.
    const std::string open = session(owner);
    // If this counted, A would show a further 6 × 5,000 lost; the reversed session below would add
    // 5 × 2,000 for B, which stands at 5 by now.
    ASSERT_EQ(count(open, {{{"variant_id", a}, {"counted_qty", 1}}}).status, 200);
    const std::string undone = session(owner);
    ASSERT_EQ(count(undone, {{{"variant_id", b}, {"counted_qty", 0}}}).status, 200);
    ASSERT_EQ(act(undone, "post", owner).status, 200);
    ASSERT_EQ(act(undone, "reverse", owner, {{"reason", "salah hitung"}}).status, 200);

    const auto r = srv.get("/api/v1/inventory/opname/shrinkage?days=30&outlet_id=" + pusat, owner);
    ASSERT_EQ(r.status, 200) << r.raw;
    const json& s = r.body;
    EXPECT_EQ(s["days"], 30);
    EXPECT_EQ(s["session_count"], 2);
    // Losses are A's 2 × 5,000 and 1 × 5,000, the gain is B's 1 × 2,000. They are summed apart,
    // and only net_value sets one against the other.
    EXPECT_EQ(s["loss_value"], -15000);
    EXPECT_EQ(s["gain_value"], 2000);
    EXPECT_EQ(s["net_value"], -13000);
    ASSERT_EQ(s["by_reason"].size(), 2u);
    EXPECT_EQ(s["by_reason"][0]["reason"], "rusak");
    EXPECT_EQ(s["by_reason"][0]["total_value"], -10000);
    EXPECT_EQ(s["by_reason"][1]["reason"], "(tanpa alasan)");
    // B's +1 and A's −1 share the missing reason: the quantities cancel to 0, the values leave
    // 2,000 − 5,000 = −3,000. C had no difference and is not among the two items.
    EXPECT_EQ(s["by_reason"][1]["item_count"], 2);
    EXPECT_EQ(s["by_reason"][1]["total_qty"], 0);
    EXPECT_EQ(s["by_reason"][1]["total_value"], -3000);
    // Only A lost anything. B's gain and C's zero do not make them top products of shrinkage.
    ASSERT_EQ(s["top_products"].size(), 1u);
    EXPECT_EQ(s["top_products"][0]["product_name"], "Opname A");
    EXPECT_EQ(s["top_products"][0]["total_qty"], -3);
    EXPECT_EQ(s["top_products"][0]["session_count"], 2);
    EXPECT_EQ(s["top_products"][0]["total_value"], -15000);

    // Ninety days take in the old session too; another outlet has none.
    const auto wide =
        srv.get("/api/v1/inventory/opname/shrinkage?days=90&outlet_id=" + pusat, owner);
    EXPECT_EQ(wide.body["session_count"], 3);
    // The old session adds its 1 × 5,000 to the 15,000.
    EXPECT_EQ(wide.body["loss_value"], -20000);
    const auto there = srv.get("/api/v1/inventory/opname/shrinkage?outlet_id=" + utara, owner);
    EXPECT_EQ(there.body["session_count"], 0);
    // No days were given, so this is the default period.
    EXPECT_EQ(there.body["days"], 90);
    EXPECT_EQ(srv.get("/api/v1/inventory/opname/shrinkage?days=0", owner).status, 400);
}

}  // namespace
}  // namespace quilby::server::testing
