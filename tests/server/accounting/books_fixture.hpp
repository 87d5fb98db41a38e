/*
 * Runs a server on a settable clock and lets tests push sales into it and read back the journals
 * that result. SetUp signs in, registers a device and gives two variants known costs; the tokens
 * and ids it stores are used by the other helpers, so they work only after it. device_sale builds
 * the changes of one sale, stamps them through next_hlc and sends them with push. journals and
 * journal_by_source fetch what was booked, and journal_lines reduces a journal to sums per account
 * that can be compared as a whole.
 */
#pragma once
// The demo organisation with two stocked variants that have a cost, a registered device that
// pushes sales as the cashier's writer does, and readers of the books.
#include <map>

#include "core/time_text.hpp"
#include "server/harness.hpp"
#include "store/store.hpp"

namespace quilby::server::testing {

// The comparison is exact, without a tolerance, so expected amounts should be ones a double holds
// exactly, such as whole numbers.
struct Side {
    double debit = 0, credit = 0;
    bool operator==(const Side&) const = default;
};
// Amounts per account code, debits and credits summed.
using Lines = std::map<std::string, Side>;

// Lets GoogleTest print a readable side when a comparison fails: a debit of 8000 shows as
// D8000/C0.
inline std::ostream& operator<<(std::ostream& os, const Side& s) {
    return os << "D" << s.debit << "/C" << s.credit;
}

// A journal's lines summed per account.
inline Lines journal_lines(const json& journal) {
    Lines out;
    for (const auto& l : journal["lines"]) {
        // A new account starts at zero and further lines on it add up: credits of 4000 and 6000 on
        // one code become a single side with a credit of 10000. The order and number of lines are
        // lost on purpose of the comparison.
        auto& side = out[l["account_code"]];
        side.debit += l["debit"].get<double>();
        side.credit += l["credit"].get<double>();
    }
    return out;
}

// The price is per unit and without tax; the tax is given once for the whole sale.
struct SaleLine {
    int variant;  // index into the fixture's variants
    int quantity;
    double price;
};
// A sale can have several of these, for example part cash and part card. device_sale sends the
// amounts as given and does not compare them with the total.
struct Paid {
    std::string method;
    double amount;
};

class Books : public ::testing::Test {
  protected:
    // The index is the same as in variants, so two units of variant 1 have a cost of 2 * 10000 =
    // 20000.
    static constexpr double COSTS[2] = {8000, 10000};

    void SetUp() override {
        // The clock is set before anything else, so the sign-ins and the device registration
        // already happen at the time of the test.
        set_clock("2029-03-01T01:00:00Z");
        const json login = srv.login("owner@kopisenja.test", "senja-owner-2024");
        owner = login["access_token"];
        org_id = login["user"]["org_id"];
        user_id = login["user"]["id"];
        manager = srv.manager_token();
        pusat = srv.outlet_id("KSP");
        utara = srv.outlet_id("KSU");
        const auto r = srv.post("/api/v1/sync/register",
                                {{"device_name", "kasir-1"}, {"device_type", "desktop"}}, owner);
        ASSERT_EQ(r.status, 201) << r.raw;
        device = r.body["device_id"];
        // Two variants stocked at both outlets, with a cost of their own.
        const auto stock = srv.get("/api/v1/sync/snapshot/inventory_items", owner);
        // The snapshot has a row per variant and outlet, so a count of 2 means stock at both
        // outlets. The map is sorted by variant id, which makes the choice the same each time for
        // the same data.
        std::map<std::string, int> outlets_of;
        for (const auto& row : stock.body["data"]) outlets_of[row["variant_id"]]++;
        for (const auto& [variant, n] : outlets_of)
            if (n == 2 && variants.size() < 2) variants.push_back(variant);
        ASSERT_EQ(variants.size(), 2u);
        // The costs are written straight to the store, so no API call or journal is involved. A
        // failed update is returned as an error, which sql turns into a test failure.
        sql([&](Db& db) -> Result<void> {
            for (size_t i = 0; i < variants.size(); ++i)
                if (auto r = db.run("UPDATE product_variants SET cost = ? WHERE id = ?",
                                    {COSTS[i], variants[i]});
                    !r)
                    return fail(r.error());
            return {};
        });
    }

    // The text must be a valid time, as the parsed value is used directly. now_ms and the server's
    // clock are set together because next_hlc takes its stamps from now_ms; changing one alone
    // would let them drift apart.
    void set_clock(const std::string& iso) {
        now_ms = *parse_iso(iso);
        ASSERT_EQ(srv.post("/api/v1/test/clock/set", {{"now", now_ms}}).status, 200);
    }

    template <class F>
    void sql(F&& f) {
        // The callable gets the database and returns a Result. A failure ends this helper and
        // marks the test as failed, but the caller goes on.
        auto r = srv.server().services().store.write(std::forward<F>(f));
        ASSERT_TRUE(r.has_value()) << r.error();
    }

    // The time is moved up by 16 bits and the counter added below it. The counter is not reset, so
    // two calls at the same now_ms still give different, rising stamps, the second being 1 higher.
    int64_t next_hlc() { return ((now_ms - 1704067200000) << 16) + ++hlc_step; }

    static json change(const std::string& table, const std::string& record, const json& data,
                       int64_t hlc, const std::string& op = "insert") {
        // The row travels as JSON text inside the change, not as a nested object, and both clock
        // fields carry the same stamp.
        return {{"table_name", table},        {"record_id", record}, {"operation", op},
                {"change_data", data.dump()}, {"crdt_clock", hlc},   {"hlc_timestamp", hlc}};
    }

    Answer push(const json& changes, const std::string& token = {}) {
        // An empty token means the owner. The device is the one registered in SetUp, whoever the
        // token belongs to.
        return srv.post("/api/v1/sync/push", {{"device_id", device}, {"changes", changes}},
                        token.empty() ? owner : token);
    }

    // A sale as the cashier's writer sends it, completed at `at`, with its payments.
    void device_sale(const std::string& id, const std::string& outlet, const std::string& at,
                     const std::vector<SaleLine>& lines, double tax,
                     const std::vector<Paid>& payments, const json& customer = nullptr) {
        // The subtotal comes from the lines: 2 at 15000 and 1 at 20000 give 50000, and with a tax
        // of 5500 the total sent is 55500.
        double subtotal = 0;
        for (const auto& l : lines) subtotal += l.quantity * l.price;
        // The sale and its lines share one stamp and the payments get the next one, so they count
        // as later than the sale they pay.
        const int64_t hlc = next_hlc();
        json changes = json::array();
        changes.push_back(change("transactions", id,
                                 {{"id", id},
                                  {"org_id", org_id},
                                  {"outlet_id", outlet},
                                  {"user_id", user_id},
                                  {"customer_id", customer},
                                  {"transaction_number", "TRX-" + id},
                                  {"status", "completed"},
                                  {"type", "sale"},
                                  {"subtotal", subtotal},
                                  {"discount_amount", 0},
                                  {"tax_amount", tax},
                                  {"total", subtotal + tax},
                                  {"order_type", "takeaway"},
                                  {"source", "pos"},
                                  {"created_at", at},
                                  {"completed_at", at}},
                                 hlc));
        for (size_t i = 0; i < lines.size(); ++i) {
            // Line and payment ids are built from the sale's id, s1 giving s1-l0 and s1-p0, so
            // each sale in a test needs an id of its own.
            const std::string line = id + "-l" + std::to_string(i);
            changes.push_back(change("transaction_items", line,
                                     {{"id", line},
                                      {"transaction_id", id},
                                      {"variant_id", variants.at(lines[i].variant)},
                                      {"product_name", "Kopi"},
                                      {"quantity", lines[i].quantity},
                                      {"unit_price", lines[i].price},
                                      {"total", lines[i].quantity * lines[i].price},
                                      {"sort_order", i}},
                                     hlc));
        }
        // The received amount equals the amount, so no change is due. An empty list leaves a
        // completed sale without payments.
        for (size_t i = 0; i < payments.size(); ++i) {
            const std::string pay = id + "-p" + std::to_string(i);
            changes.push_back(change("payments", pay,
                                     {{"id", pay},
                                      {"transaction_id", id},
                                      {"method", payments[i].method},
                                      {"amount", payments[i].amount},
                                      {"received_amount", payments[i].amount},
                                      {"status", "completed"},
                                      {"created_at", at}},
                                     hlc + 1));
        }
        const auto r = push(changes);
        ASSERT_EQ(r.status, 200) << r.raw;
        // A push can answer 200 and still list conflicts for single changes, so the status alone
        // does not show that the whole sale was taken.
        ASSERT_TRUE(r.body["conflicts"].empty()) << r.raw;
    }

    // The journals of the organisation as the list answers them, all pages.
    json journals(const std::string& query = "", const std::string& token = {}) {
        // The extra filter is appended to an existing query string, so it has to begin with "&",
        // as in "&source_type=pos_sale".
        const auto r = srv.get("/api/v1/accounting/journals?per_page=500" + query,
                               token.empty() ? owner : token);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["data"];
    }

    json journal_by_source(const std::string& source_id) {
        // The list is used only to find the id; the journal is then read by itself to get its
        // lines. The first match is returned, and a sale without a journal gives a JSON null.
        for (const auto& j : journals("&source_type=pos_sale"))
            if (j["source_id"] == source_id) {
                const auto r =
                    srv.get("/api/v1/accounting/journals/" + j["id"].get<std::string>(), owner);
                EXPECT_EQ(r.status, 200) << r.raw;
                return r.body;
            }
        return nullptr;
    }

    static Lines lines_of(const json& journal) { return journal_lines(journal); }

    // The books span a month of the settable clock: sign-ins last that long.
    static ServerConfig month_long_sessions() {
        ServerConfig c = test_config();
        // 60 days are 5184000000 ms, more than a 32-bit int holds, so the LL makes the whole
        // product 64-bit.
        c.access_ttl_ms = 60LL * 24 * 60 * 60 * 1000;
        return c;
    }

    // Built with the longer sessions because the tokens from SetUp must still be valid after a
    // test moves the clock ahead by weeks.
    TestServer srv{month_long_sessions()};
    std::string owner, manager, org_id, user_id, pusat, utara, device;
    std::vector<std::string> variants;
    int64_t now_ms = 0;
    int64_t hlc_step = 0;
};

}  // namespace quilby::server::testing
