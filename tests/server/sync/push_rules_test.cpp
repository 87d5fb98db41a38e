// What a push may change, over real HTTP: each change applied once per device and outbox row,
// a void under the void route's rules and with its effects, settled rows never written again,
// and a refused sale that moves nothing.
#include <thread>

#include "server/sync/sync_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Tests build changes with sale() and void_of(), alter copies of them, push them and read the
// result back through snapshots and stock. The static helpers take or return JSON by value, so a
// batch kept by a test can be sent again unchanged.
class PushRules : public SyncFixture {
  protected:
    // The outbox ids a device with a fresh outbox gives these rows.
    static json numbered_from(json changes, int64_t first) {
        // Two batches numbered from 1 carry the same outbox ids, which is what two new devices
        // would send.
        for (auto& c : changes) c["outbox_id"] = first++;
        return changes;
    }
    static json without_outbox_ids(json changes) {
        for (auto& c : changes) c.erase("outbox_id");
        return changes;
    }
    // The range is half open: 0 to 4 gives rows 0, 1, 2 and 3. Bounds are not checked, so the
    // caller must keep to within the array.
    static json slice(const json& changes, size_t from, size_t to) {
        json out = json::array();
        for (size_t i = from; i < to; ++i) out.push_back(changes[i]);
        return out;
    }
    // Looks through the whole snapshot of the table as the owner sees it. A missing row is null,
    // which tests check with is_null(); comparing a field of it fails the test instead of
    // crashing.
    json row_of(const std::string& table, const std::string& id) {
        const json rows = snapshot(table, owner)["data"];
        for (const auto& r : rows)
            if (r["id"] == id) return r;
        return nullptr;
    }
    json sale_row(const std::string& id) { return row_of("transactions", id); }
    json payment_row(const std::string& id) { return row_of("payments", id); }
    std::string pin_of(const std::string& role) {
        for (const auto& u : srv.demo()["users"])
            if (u["role_name"] == role) return u["pin"];
        return {};
    }
    void set_threshold(int64_t value) {
        // The setting stays until the next call, so a test with several cases must set it for each
        // one.
        const auto a = srv.put("/api/v1/settings/void-approval-threshold",
                               {{"void_approval_threshold", value}}, owner);
        ASSERT_EQ(a.status, 200) << a.raw;
    }
    // An update that carries only the fields a void changes. The clock value should be later than
    // that of the sale. Since extra is merged last, it can replace void_reason or add approval_id.
    json void_of(const std::string& sale, int64_t hlc, const json& extra = json::object()) {
        json data = {{"id", sale},
                     {"status", "voided"},
                     {"void_reason", "Split bill dibatalkan"},
                     {"voided_at", "2029-03-01T03:00:00.000Z"}};
        data.update(extra);
        return change("transactions", sale, data, hlc, "update");
    }
};

TEST_F(PushRules, EachChangeIsAppliedOncePerDeviceAndOutboxRow) {
    const std::string v = variants[0];
    const std::string till2 = register_device(owner);
    const int64_t h = HLC_2029 + 2000;
    // Every stock check below counts down from this number, so one change lost or applied twice
    // shows in all the checks after it.
    const double before = stock_of(v);
    const auto no_conflicts = [](const Answer& a) {
        return a.status == 200 && a.body["conflicts"].empty();
    };

    // Two tills sell the variant under the same clock value, each from a fresh outbox.
    ASSERT_TRUE(no_conflicts(push(numbered_from(sale("a1", {v}, h), 1))));
    // Clock value and outbox ids equal those of the first till, and only the device differs.
    // Telling changes apart by outbox id alone would drop this sale and leave the stock at before
    // - 1.
    ASSERT_TRUE(no_conflicts(push(numbered_from(sale("b1", {v}, h), 1), owner, till2)));
    EXPECT_EQ(stock_of(v), before - 2) << "both tills' sales count";

    // The same batch three times in a row, and another three times at once: one copy each.
    const json in_a_row = sale("c1", {v}, h + 10);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(no_conflicts(push(in_a_row))) << i;
    const json at_once = sale("d1", {v}, h + 20);
    std::vector<std::thread> threads;
    // Sized before the threads start: each one writes only its own slot and the vector never
    // moves, so no lock is needed. The index is captured by value because the loop goes on
    // changing it.
    std::vector<Answer> answers(3);
    for (int i = 0; i < 3; ++i) threads.emplace_back([&, i] { answers[i] = push(at_once); });
    // All threads must have ended before their answers are read.
    for (auto& t : threads) t.join();
    for (const auto& a : answers) EXPECT_TRUE(no_conflicts(a)) << a.raw;
    // Four units so far, one each for a1, b1, c1 and d1, although eight batches were pushed.
    EXPECT_EQ(stock_of(v), before - 4);

    // One sale, the variant on two lines: its two equal deltas go in two batches.
    const json split = sale("e1", {v, v}, h + 30);  // sale, 2 lines, 2 deltas, payment
    // Rows 0 to 3 are the sale, its two lines and the first delta; rows 4 and 5 are the second
    // delta and the payment. The second delta therefore arrives alone with the payment, looking
    // like the one already applied.
    ASSERT_TRUE(no_conflicts(push(slice(split, 0, 4))));
    ASSERT_TRUE(no_conflicts(push(slice(split, 4, split.size()))));
    EXPECT_EQ(stock_of(v), before - 6) << "both deltas of the sale count";

    // A device that sends no outbox ids is told apart from the others all the same.
    const json old_a = without_outbox_ids(sale("f1", {v}, h + 40));
    const json old_b = without_outbox_ids(sale("g1", {v}, h + 40));
    ASSERT_TRUE(no_conflicts(push(old_a)));
    ASSERT_TRUE(no_conflicts(push(old_a)));
    ASSERT_TRUE(no_conflicts(push(old_b, owner, till2)));
    EXPECT_EQ(stock_of(v), before - 8);

    // A restarted server still knows what it applied.
    srv.restart();
    // Set again after the restart, so that the server's date fits the 2029 clock values in the
    // batches.
    ASSERT_EQ(srv.post("/api/v1/test/clock/set", {{"now", MARCH_2029_MS}}).status, 200);
    // The split sale goes as one batch now, though it was first applied in two. It is still
    // recognised, so what the server remembers is the single change and not the batch.
    for (const json* batch : {&in_a_row, &at_once, &split, &old_a})
        EXPECT_TRUE(no_conflicts(push(*batch)));
    EXPECT_EQ(stock_of(v), before - 8);
    // Seven sales from a1 to g1, but eight units, because e1 has two lines.
    EXPECT_EQ(snapshot("transactions", owner)["data"].size(), 7u);
}

TEST_F(PushRules, APushedVoidMeetsTheVoidRoutesRulesAndHasItsEffects) {
    const std::string cashier = srv.cashier_token();
    const std::string till = register_device(cashier);
    const std::string manager = srv.manager_token();
    // Equal to the total of the sale each case makes, so a threshold of TOTAL tests the exact
    // boundary: a sale at the threshold already needs the stronger approval.
    constexpr int64_t TOTAL = 15000;  // one line
    // With pin, the cashier's session gets a grant before the push; with remote, a manager
    // approves a request made for this one sale.
    enum class Grant { none, pin, remote };
    struct Case {
        std::string name;
        bool by_cashier;
        int64_t threshold;
        Grant grant;
        json extra;
        bool applied;
    };
    // A threshold of 0 sets no limit: the owner then voids 15000 without approval. The case with
    // nothing stands before the first PIN grant, so no earlier grant to the same cashier can help
    // it. The PIN put inside the change is the owner's real one, which shows that it is refused
    // for its place and not its value.
    const std::vector<Case> cases = {
        {"a cashier with nothing", true, 0, Grant::none, json::object(), false},
        {"the owner below the threshold", false, 0, Grant::none, json::object(), true},
        {"a cashier with a grant from a manager's PIN", true, 0, Grant::pin, json::object(), true},
        {"at the threshold a PIN grant is not enough", true, TOTAL, Grant::pin, json::object(),
         false},
        {"at the threshold a remote approval of the sale", true, TOTAL, Grant::remote,
         json::object(), true},
        {"at the threshold the owner needs one too", false, TOTAL, Grant::none, json::object(),
         false},
        {"a PIN inside the change is not read",
         true,
         TOTAL,
         Grant::none,
         {{"approver_pin", pin_of("Owner")}},
         false},
        {"a reason under three characters", false, 0, Grant::none, {{"void_reason", "x"}}, false},
    };
    // Moves on by 100 per case. The sale's id is made from it and the voids use h + 5 and h + 6,
    // so no case shares an id or a clock value with another.
    int64_t h = HLC_2029 + 5000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_threshold(c.threshold);
        // The owner's own sale, at the outlet the cashier works in.
        const std::string id = "v" + std::to_string(h);
        ASSERT_TRUE(push(sale(id, {variants[0]}, h)).body["conflicts"].empty());
        // Taken after the sale, so a void that works must bring back exactly one unit.
        const double sold = stock_of(variants[0]);
        const std::string token = c.by_cashier ? cashier : owner;
        json extra = c.extra;
        if (c.grant == Grant::pin) {
            // The grant is given to the cashier's token in a separate call. The pushed change says
            // nothing of it, so the server has to find it by itself.
            const auto g =
                srv.post("/api/v1/verify-owner-pin",
                         {{"pin", pin_of("Manager")}, {"surface", "void_transaction"}}, cashier);
            ASSERT_EQ(g.status, 200) << g.raw;
        } else if (c.grant == Grant::remote) {
            // The cashier names the sale in the request and the manager answers it. Only the id of
            // the request travels in the change, as approval_id.
            const auto r = srv.post("/api/v1/pin-approval/request",
                                    {{"surface", "void_transaction"},
                                     {"action_label", "void Rp 15.000"},
                                     {"transaction_id", id}},
                                    cashier, {{"X-Outlet-ID", pusat}});
            ASSERT_EQ(r.status, 201) << r.raw;
            const std::string request = r.body["id"];
            ASSERT_EQ(
                srv.post("/api/v1/pin-approval/" + request + "/approve", json::object(), manager)
                    .status,
                200);
            extra["approval_id"] = request;
        }
        // Kept in a variable, because an applied void is sent a second time exactly as it is.
        const json pushed = json::array({void_of(id, h + 5, extra)});
        const auto a = push(pushed, token, c.by_cashier ? till : device);
        ASSERT_EQ(a.status, 200) << a.raw;
        if (!c.applied) {
            // A refused change does not fail the push: the status is 200 and the refusal is listed
            // in conflicts. The count is asserted first because the next line reads the first
            // entry.
            ASSERT_EQ(a.body["conflicts"].size(), 1u) << a.raw;
            EXPECT_EQ(a.body["conflicts"][0]["resolution"], "rejected");
            // A refusal must leave all three as they were: the sale, its payment and the stock.
            EXPECT_EQ(sale_row(id)["status"], "completed");
            EXPECT_EQ(payment_row(id + "-p")["status"], "completed");
            EXPECT_EQ(stock_of(variants[0]), sold);
        } else {
            EXPECT_TRUE(a.body["conflicts"].empty()) << a.raw;
            EXPECT_EQ(sale_row(id)["status"], "voided");
            EXPECT_EQ(payment_row(id + "-p")["status"], "voided");
            EXPECT_EQ(stock_of(variants[0]), sold + 1);
            // Sent again, or once more from the outbox: the stock comes back once.
            EXPECT_TRUE(
                push(pushed, token, c.by_cashier ? till : device).body["conflicts"].empty());
            // A new change with a later clock value and without extra, so it carries no approval
            // even in the remote case. It is accepted because the sale is voided already, and it
            // must not return a second unit.
            EXPECT_TRUE(push(json::array({void_of(id, h + 6)}), token, c.by_cashier ? till : device)
                            .body["conflicts"]
                            .empty());
            EXPECT_EQ(stock_of(variants[0]), sold + 1);
        }
        h += 100;
    }
}

TEST_F(PushRules, ASettledSaleAndItsRowsAreNeverWrittenAgain) {
    const int64_t h = HLC_2029 + 9000;
    // A sale with one line has four rows: 0 the sale, 1 the line, 2 the stock delta, 3 the
    // payment. The indexes below rely on this order.
    const json voided_sale = sale("w1", {variants[0]}, h);
    ASSERT_TRUE(push(voided_sale).body["conflicts"].empty());
    ASSERT_TRUE(push(json::array({void_of("w1", h + 2)})).body["conflicts"].empty());
    const json open_sale = sale("w2", {variants[0]}, h + 3);
    ASSERT_TRUE(push(open_sale).body["conflicts"].empty());
    // At this point the unit of w1 has come back and that of w2 is gone. None of the refused
    // changes may move it.
    const double stock = stock_of(variants[0]);

    // change_data is JSON held as text, so it is parsed, merged and written back. The new outbox
    // id matters: under the old one the server could take the change for a repeat and skip it, and
    // the rule under test would never be reached.
    const auto rewritten = [&](json c, const json& changes) {
        json data = json::parse(c["change_data"].get<std::string>());
        data.update(changes);
        c["change_data"] = data.dump();
        c["outbox_id"] = ++outbox_rows;
        return c;
    };
    json undone = rewritten(voided_sale[0], {{"status", "completed"}, {"total", 1}});
    // Both clock fields go well past the void at h + 2, so the change cannot be refused merely for
    // being older.
    undone["crdt_clock"] = h + 500;
    undone["hlc_timestamp"] = h + 500;
    json new_line = rewritten(voided_sale[1], {{"id", "w1-l9"}});
    // Changed together with the id inside change_data, so that the two agree.
    new_line["record_id"] = "w1-l9";
    json new_payment = rewritten(voided_sale[3], {{"id", "w1-p2"}});
    new_payment["record_id"] = "w1-p2";
    // The last entry belongs to w2, which was never voided: a completed sale's payment is settled
    // as well.
    const std::vector<std::pair<std::string, json>> refused = {
        {"a voided sale undone under a higher clock, with another total", undone},
        {"its payment with another amount", rewritten(voided_sale[3], {{"amount", 1}})},
        {"its line with another quantity", rewritten(voided_sale[1], {{"quantity", 9}})},
        {"a new line into it", new_line},
        {"a new payment for it", new_payment},
        {"a completed sale's payment with another method",
         rewritten(open_sale[3], {{"method", "edc_debit"}})},
    };
    // Pushed one at a time, so that each conflict belongs to the change named in the message.
    for (const auto& [name, c] : refused) {
        const auto a = push(json::array({c}));
        EXPECT_EQ(a.body["conflicts"].size(), 1u) << name << ": " << a.raw;
    }
    EXPECT_EQ(sale_row("w1")["status"], "voided");
    EXPECT_EQ(sale_row("w1")["total"], 15000);
    EXPECT_EQ(payment_row("w1-p")["amount"], 15000);
    EXPECT_EQ(payment_row("w2-p")["method"], "cash");
    EXPECT_TRUE(payment_row("w1-p2").is_null());
    // One line each for w1 and w2; w1-l9 was not added.
    EXPECT_EQ(snapshot("transaction_items", owner)["data"].size(), 2u);
    EXPECT_EQ(stock_of(variants[0]), stock);

    // The same rows under new outbox rows are the same change: taken, nothing written twice.
    const auto again = push(json::array(
        {rewritten(open_sale[1], json::object()), rewritten(open_sale[3], json::object())}));
    // Nothing in the data differs from what is stored, so this is accepted even though the outbox
    // ids are new. The two payments are still w1-p and w2-p.
    EXPECT_TRUE(again.body["conflicts"].empty()) << again.raw;
    EXPECT_EQ(snapshot("payments", owner)["data"].size(), 2u);
}

TEST_F(PushRules, ARefusedSaleTakesItsLinesPaymentAndStockWithIt) {
    const double before = stock_of(variants[0]);
    json refused = sale("r1", {variants[0]}, HLC_2029 + 12000);
    json data = json::parse(refused[0]["change_data"].get<std::string>());
    // Only the sale row is spoilt. Its line, delta and payment are left as they were, so their
    // refusal can only follow from that of the sale.
    data["user_id"] = "nobody";
    refused[0]["change_data"] = data.dump();
    // A delta for a sale that is neither in this batch nor stored. Taken on its own it would lower
    // the stock by 5.
    const json stray = change("inventory_items", variants[0] + "_" + pusat,
                              {{"variant_id", variants[0]},
                               {"outlet_id", pusat},
                               {"delta_qty", -5},
                               {"transaction_id", "not-here"}},
                              HLC_2029 + 12001, "update");
    refused.push_back(stray);
    const auto a = push(refused);
    ASSERT_EQ(a.status, 200) << a.raw;
    // Five changes go in, the four rows of the sale and the stray delta, and each one must be
    // reported.
    ASSERT_EQ(a.body["conflicts"].size(), refused.size()) << a.raw;
    for (const auto& c : a.body["conflicts"]) EXPECT_EQ(c["resolution"], "rejected");
    EXPECT_EQ(stock_of(variants[0]), before);
    EXPECT_TRUE(snapshot("transactions", owner)["data"].empty());
    EXPECT_TRUE(snapshot("payments", owner)["data"].empty());

    // A note cut in the middle of an emoji, as the page's JSON writes it: the sale is read,
    // with U+FFFD in place of the half character, and all of it arrives.
    json cut = sale("r2", {variants[0]}, HLC_2029 + 13000);
    // The dump ends with the closing brace, so inserting one place before the end adds a last
    // member to the object. The raw string keeps the backslash, so the text holds the escape
    // itself. It is put in as text because the JSON library's own parser throws on half a
    // surrogate pair.
    std::string text = json::parse(cut[0]["change_data"].get<std::string>()).dump();
    text.insert(text.size() - 1, R"(,"notes":"Tanpa gula \ud83d")");
    cut[0]["change_data"] = text;
    const auto b = push(cut);
    EXPECT_TRUE(b.body["conflicts"].empty()) << b.raw;
    EXPECT_EQ(sale_row("r2")["notes"], "Tanpa gula \xEF\xBF\xBD");
    // Only r2 has moved the stock: one unit less than at the start, with nothing left over from r1
    // or the stray delta.
    EXPECT_EQ(stock_of(variants[0]), before - 1);
}

}  // namespace
}  // namespace quilby::server::testing
