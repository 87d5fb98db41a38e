/*
 * Gives each sync test a running server, a logged-in owner and a registered device, then builds
 * changes and sends them through the HTTP API. SetUp fills the ids and tokens that the helpers
 * read, so the helpers work only after it has run. A test usually builds json with change or sale,
 * hands it to push, and reads the outcome back through pull, snapshot or stock_of. Building and
 * sending are separate steps, which lets a test alter a change or send the same one twice.
 */
#pragma once
// A device of the demo organisation's owner, registered at a clock in 2029, and changes built the
// way the page's outbox sends them.
#include <vector>

#include "server/harness.hpp"

namespace quilby::server::testing {

// 2029-03-01: clock values are past 2^53 there, so any rounding through a double shows.
constexpr int64_t MARCH_2029_MS = 1866931200000;
// The shift leaves 16 low bits under each millisecond, so HLC_2029 + 1000 is still the same
// millisecond and one millisecond more is + 65536. The value is 162864000000 * 65536 =
// 10673455104000000, against 9007199254740992 for 2^53.
constexpr int64_t HLC_2029 = (MARCH_2029_MS - 1704067200000) << 16;

class SyncFixture : public ::testing::Test {
  protected:
    // The order matters: the clock is set before the device registers, because register_device
    // expects a server clock of at least HLC_2029, and the login comes before every call that
    // needs the owner's token.
    void SetUp() override {
        ASSERT_EQ(srv.post("/api/v1/test/clock/set", {{"now", MARCH_2029_MS}}).status, 200);
        const json login = srv.login("owner@kopisenja.test", "senja-owner-2024");
        owner = login["access_token"];
        org_id = login["user"]["org_id"];
        user_id = login["user"]["id"];
        pusat = srv.outlet_id("KSP");
        utara = srv.outlet_id("KSU");
        device = register_device(owner);
        const auto stock = snapshot("inventory_items", owner);
        // Takes the variants of the first two stock rows at the pusat outlet, so stock_of finds a
        // row for each of them.
        for (const auto& row : stock["data"])
            if (row["outlet_id"] == pusat && variants.size() < 2)
                variants.push_back(row["variant_id"]);
        // A fatal failure in SetUp makes googletest skip the test body, so tests may index
        // variants[0] and variants[1] without a check.
        ASSERT_EQ(variants.size(), 2u);
    }

    // Uses EXPECT because ASSERT needs a function returning void. A reply without a device_id
    // gives an empty string, and the test runs on with it.
    std::string register_device(const std::string& token) {
        const auto r = srv.post(
            "/api/v1/sync/register",
            {{"device_name", "kasir-1"}, {"device_type", "desktop"}, {"app_version", "0.2.6"}},
            token);
        EXPECT_EQ(r.status, 201) << r.raw;
        EXPECT_GT(r.body["server_hlc"].get<int64_t>(), HLC_2029 - 1);
        return r.body.value("device_id", "");
    }

    json snapshot(const std::string& table, const std::string& token) {
        const auto r = srv.get("/api/v1/sync/snapshot/" + table, token);
        EXPECT_EQ(r.status, 200) << table << " " << r.raw;
        return r.body;
    }

    // An empty token or dev stands for the owner or the fixture's device, so a push without a
    // token has to go through srv.post directly. The status is left to the caller, as some tests
    // expect a 403.
    Answer push(const json& changes, const std::string& token = {}, const std::string& dev = {}) {
        return srv.post("/api/v1/sync/push",
                        {{"device_id", dev.empty() ? device : dev}, {"changes", changes}},
                        token.empty() ? owner : token);
    }

    // The device is always the fixture's own, even with another user's token; that is how a test
    // asks for a device of a different organisation.
    Answer pull(int64_t since, int limit = 500, const std::string& token = {}) {
        return srv.get("/api/v1/sync/pull?device_id=" + device + "&since_hlc=" +
                           std::to_string(since) + "&limit=" + std::to_string(limit),
                       token.empty() ? owner : token);
    }

    double stock_of(const std::string& variant) {
        const auto r =
            srv.get("/api/v1/inventory?outlet_id=" + pusat + "&variant_id=" + variant, owner);
        // The variant needs a stock row at pusat: [0] on a const json array does not check its
        // bounds.
        return r.body["data"][0]["quantity"].get<double>();
    }

    // Each change built here gets the next outbox row id, as the device's outbox numbers them;
    // the same json sent again is a replay.
    json change(const std::string& table, const std::string& record, const json& data, int64_t hlc,
                const std::string& op = "insert") {
        // The row's data travels as json text inside the change, so a test that edits it must
        // parse, alter and dump it again. Both clock fields get the same value.
        return {{"table_name", table},        {"record_id", record}, {"operation", op},
                {"change_data", data.dump()}, {"crdt_clock", hlc},   {"hlc_timestamp", hlc},
                {"outbox_id", ++outbox_rows}};
    }

    // A sale as the cashier's writer sends it: the sale, its lines, one stock delta per line and
    // the payment; `lines` names variants (a variant may come twice).
    json sale(const std::string& id, const std::vector<std::string>& lines, int64_t hlc,
              const std::string& outlet = {}) {
        const std::string at = outlet.empty() ? pusat : outlet;
        // Tests rely on this order: the sale is at [0] and its first line at [1]. Two lines give 1
        // + 2 + 2 + 1 = 6 changes.
        json out = json::array();
        out.push_back(change("transactions", id,
                             {{"id", id},
                              {"org_id", org_id},
                              {"outlet_id", at},
                              {"user_id", user_id},
                              {"customer_id", nullptr},
                              {"transaction_number", "TRX-KSP-20290301-" + id.substr(0, 4)},
                              {"status", "completed"},
                              {"type", "sale"},
                              {"subtotal", 15000 * lines.size()},
                              {"discount_amount", 0},
                              {"tax_amount", 0},
                              {"total", 15000 * lines.size()},
                              {"order_type", "takeaway"},
                              {"source", "pos"},
                              {"created_at", "2029-03-01T02:00:00.000Z"},
                              {"completed_at", "2029-03-01T02:00:00.000Z"}},
                             hlc));
        for (size_t i = 0; i < lines.size(); ++i) {
            // The id comes from the position, not the variant, so a variant sold twice still gets
            // two lines, such as s1-l0 and s1-l2.
            const std::string line = id + "-l" + std::to_string(i);
            out.push_back(change("transaction_items", line,
                                 {{"id", line},
                                  {"transaction_id", id},
                                  {"variant_id", lines[i]},
                                  {"product_name", "Kopi"},
                                  {"quantity", 1},
                                  {"unit_price", 15000},
                                  {"total", 15000},
                                  {"sort_order", i}},
                                 hlc));
        }
        // A variant on two lines gives two deltas with the same record id, clock and data; only
        // their outbox_id tells them apart from a replay.
        for (const auto& v : lines)
            out.push_back(change("inventory_items", v + "_" + at,
                                 {{"variant_id", v},
                                  {"outlet_id", at},
                                  {"delta_qty", -1},
                                  {"reason", "sale"},
                                  {"transaction_id", id}},
                                 hlc, "update"));
        out.push_back(change("payments", id + "-p",
                             {{"id", id + "-p"},
                              {"transaction_id", id},
                              {"method", "cash"},
                              {"amount", 15000 * lines.size()},
                              {"status", "completed"},
                              {"created_at", "2029-03-01T02:00:01.000Z"}},
                             hlc + 1));
        return out;
    }

    TestServer srv;
    std::string owner, org_id, user_id, pusat, utara, device;
    std::vector<std::string> variants;
    // Counted up before use, so the first change has outbox_id 1. One counter serves every device
    // a test registers.
    int64_t outbox_rows = 0;
};

}  // namespace quilby::server::testing
