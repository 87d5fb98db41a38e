// The device sync protocol over real HTTP: registration, snapshots, pushes applied once, stock
// deltas, the change feed's pages, and what a device may not send.
#include <set>

#include "server/sync/sync_fixture.hpp"

namespace quilby::server::testing {
namespace {

class Sync : public SyncFixture {};

std::set<std::string> keys_of(const json& row) {
    std::set<std::string> out;
    for (const auto& [k, v] : row.items()) out.insert(k);
    return out;
}

TEST_F(Sync, DevicesBelongToTheOrganisationThatRegisteredThem) {
    const auto status = srv.get("/api/v1/sync/status?device_id=" + device, owner);
    ASSERT_EQ(status.status, 200) << status.raw;
    EXPECT_EQ(status.body["device_id"], device);
    EXPECT_EQ(status.body["device_name"], "kasir-1");
    EXPECT_EQ(srv.get("/api/v1/sync/status?device_id=nope", owner).status, 404);
    EXPECT_EQ(srv.get("/api/v1/sync/status?device_id=" + device).status, 401);

    const std::string other =
        srv.register_org("Toko Sebelah", "owner@sebelah.test")["access_token"];
    EXPECT_EQ(srv.get("/api/v1/sync/status?device_id=" + device, other).status, 403);
    EXPECT_EQ(push(json::array(), other).status, 403);
    EXPECT_EQ(pull(0, 500, other).status, 403);
    EXPECT_EQ(push(json::array(), owner, "nope").status, 403);
    // Its own device works, and sees nothing of the demo organisation.
    const std::string own = register_device(other);
    EXPECT_EQ(push(sale("x1", {variants[0]}, HLC_2029 + 5), other, own).body["conflicts"].size(),
              4u);
    EXPECT_TRUE(snapshot("products", other)["data"].empty());
}

TEST_F(Sync, SnapshotsAnswerWholeRowsUnderTheDevicesColumnNames) {
    const std::vector<std::pair<std::string, std::set<std::string>>> tables = {
        {"products",
         {"id", "org_id", "category_id", "name", "description", "image_url", "barcode",
          "product_type", "attributes", "is_active", "created_at", "updated_at"}},
        {"product_variants",
         {"id", "product_id", "sku", "variant_name", "price", "cost", "online_price",
          "compare_price", "weight", "barcode", "modifiers", "is_default", "sort_order",
          "is_active", "created_at"}},
        {"inventory_items",
         {"id", "variant_id", "outlet_id", "quantity", "reserved_qty", "min_stock", "max_stock",
          "reorder_point", "reorder_qty", "unit", "location", "last_counted_at", "updated_at"}},
        {"categories",
         {"id", "org_id", "parent_id", "name", "slug", "color", "icon", "sort_order", "is_active",
          "created_at"}},
    };
    for (const auto& [table, columns] : tables) {
        const auto body = snapshot(table, owner);
        ASSERT_FALSE(body["data"].empty()) << table;
        EXPECT_EQ(keys_of(body["data"][0]), columns) << table;
        EXPECT_GE(body["server_hlc"].get<int64_t>(), HLC_2029) << table;
    }
    EXPECT_EQ(snapshot("product_variants", owner)["data"].size(), 58u);
    EXPECT_EQ(snapshot("customers", owner)["data"].size(), 6u);
    for (const char* empty : {"shifts", "transactions", "transaction_items", "payments",
                              "chart_of_accounts", "journal_entries", "journal_entry_lines",
                              "cash_transactions", "fiscal_periods", "tax_summaries"})
        EXPECT_TRUE(snapshot(empty, owner)["data"].is_array()) << empty;
    EXPECT_EQ(srv.get("/api/v1/sync/snapshot/users", owner).status, 404);
    EXPECT_EQ(srv.get("/api/v1/sync/snapshot/fnb_tables", owner).status, 404);

    // The cashier works only at the central outlet and gets only its stock.
    const std::string cashier = srv.cashier_token();
    const auto stock = snapshot("inventory_items", cashier)["data"];
    ASSERT_FALSE(stock.empty());
    for (const auto& row : stock) EXPECT_EQ(row["outlet_id"], pusat);
}

TEST_F(Sync, APushSentTwiceIsAppliedOnceAndComesBackInTheFeed) {
    const int64_t hlc = HLC_2029 + 1000;
    const double before0 = stock_of(variants[0]), before1 = stock_of(variants[1]);
    const int64_t since = pull(0).body["server_hlc"].get<int64_t>();
    // Variant 0 on two lines: two equal deltas under one clock, both count.
    const json changes = sale("s1", {variants[0], variants[1], variants[0]}, hlc);
    for (int round = 0; round < 2; ++round) {
        const auto r = push(changes);
        ASSERT_EQ(r.status, 200) << r.raw;
        EXPECT_TRUE(r.body["conflicts"].empty()) << r.raw;
        EXPECT_EQ(r.body["accepted"], changes.size());
        EXPECT_GT(r.body["server_hlc"].get<int64_t>(), hlc);
    }
    EXPECT_EQ(stock_of(variants[0]), before0 - 2);
    EXPECT_EQ(stock_of(variants[1]), before1 - 1);
    EXPECT_EQ(snapshot("transactions", owner)["data"].size(), 1u);
    EXPECT_EQ(snapshot("transaction_items", owner)["data"].size(), 3u);

    // Once in the feed: the sale, three lines, the payment, the two stock rows, and the sale's
    // journal with its two lines.
    const auto fed = pull(since).body;
    ASSERT_EQ(fed["changes"].size(), 10u) << fed.dump();
    std::map<std::string, int> per_table;
    for (const auto& c : fed["changes"]) {
        per_table[c["table_name"]]++;
        EXPECT_GT(c["hlc_timestamp"].get<int64_t>(), hlc);  // the pushing device confirms
    }
    EXPECT_EQ(per_table, (std::map<std::string, int>{{"transactions", 1},
                                                     {"transaction_items", 3},
                                                     {"payments", 1},
                                                     {"inventory_items", 2},
                                                     {"journal_entries", 1},
                                                     {"journal_entry_lines", 2}}));
    const json& sale_row = fed["changes"][0]["change_data"];
    EXPECT_EQ(sale_row["id"], "s1");
    EXPECT_EQ(sale_row["device_id"], device);
    EXPECT_EQ(sale_row["crdt_clock"].get<int64_t>(), hlc);  // exact past 2^53
    EXPECT_EQ(sale_row["is_synced"], 1);
    for (const auto& c : fed["changes"])
        if (c["table_name"] == "inventory_items") {
            EXPECT_EQ(keys_of(c["change_data"]).size(), 13u);
            EXPECT_EQ(c["change_data"]["quantity"].get<double>(),
                      stock_of(c["change_data"]["variant_id"]));
        }

    // A void of the sale is the one change a device makes to it, with the void's effects: the
    // payment voided and the stock back, each row in the feed.
    const auto voided = push(json::array({change("transactions", "s1",
                                                 {{"id", "s1"},
                                                  {"status", "voided"},
                                                  {"void_reason", "Salah input"},
                                                  {"voided_at", "2029-03-01T03:00:00.000Z"}},
                                                 hlc + 50, "update")}));
    ASSERT_TRUE(voided.body["conflicts"].empty()) << voided.raw;
    EXPECT_EQ(stock_of(variants[0]), before0);
    EXPECT_EQ(stock_of(variants[1]), before1);
    // Beside them the journal's counter-entry with its two lines and the journal marked
    // reversed.
    std::map<std::string, json> after;
    std::map<std::string, int> after_per_table;
    const auto fed_after = pull(fed["server_hlc"].get<int64_t>());
    for (const auto& c : fed_after.body["changes"]) {
        after[c["table_name"].get<std::string>() + "/" + c["record_id"].get<std::string>()] =
            c["change_data"];
        after_per_table[c["table_name"]]++;
    }
    EXPECT_EQ(after_per_table, (std::map<std::string, int>{{"transactions", 1},
                                                           {"payments", 1},
                                                           {"inventory_items", 2},
                                                           {"journal_entries", 2},
                                                           {"journal_entry_lines", 2}}))
        << fed_after.raw;
    EXPECT_EQ(after["transactions/s1"]["status"], "voided");
    EXPECT_EQ(after["transactions/s1"]["void_reason"], "Salah input");
    EXPECT_EQ(after["transactions/s1"]["voided_at"], "2029-03-01T03:00:00.000Z");
    EXPECT_EQ(after["payments/s1-p"]["status"], "voided");
}

TEST_F(Sync, PullPagesEndOnTheirLastChangeAndNeverSplitAClockValue) {
    const int64_t since = pull(0).body["server_hlc"].get<int64_t>();
    // Seven sales of two lines, one clock each: 42 changes in; the sales, lines and payments are
    // fed one by one, the two stock rows once after the push, and each sale's journal with its
    // two lines.
    json changes = json::array();
    for (int i = 0; i < 7; ++i)
        for (auto& c :
             sale("p" + std::to_string(i), {variants[0], variants[1]}, HLC_2029 + 100 * (i + 1)))
            changes.push_back(c);
    ASSERT_TRUE(push(changes).body["conflicts"].empty());

    std::vector<int64_t> clocks;
    std::set<std::string> records;
    int64_t cursor = since;
    for (int pages = 0; pages < 20; ++pages) {
        const auto page = pull(cursor, 5).body;
        const auto& list = page["changes"];
        if (page["has_more"].get<bool>()) {
            ASSERT_EQ(list.size(), 5u);
            EXPECT_EQ(page["server_hlc"], list.back()["hlc_timestamp"]);
            EXPECT_EQ(page["next_hlc"], list.back()["hlc_timestamp"]);
        }
        for (const auto& c : list) {
            clocks.push_back(c["hlc_timestamp"].get<int64_t>());
            records.insert(c["table_name"].get<std::string>() + "/" +
                           c["record_id"].get<std::string>());
        }
        cursor = page["server_hlc"].get<int64_t>();
        if (!page["has_more"].get<bool>()) break;
    }
    // Every change once, each with a clock of its own, rising: the next page starts exactly
    // after the last clock of the one before.
    EXPECT_EQ(clocks.size(), 7u * 7 + 2);
    EXPECT_TRUE(std::is_sorted(clocks.begin(), clocks.end()));
    EXPECT_EQ(std::set<int64_t>(clocks.begin(), clocks.end()).size(), clocks.size());
    EXPECT_EQ(records.size(), clocks.size());
    EXPECT_TRUE(pull(cursor).body["changes"].empty());
}

TEST_F(Sync, APulledPageCarriesEachStoredChangeAsItsText) {
    const int64_t since = pull(0).body["server_hlc"].get<int64_t>();
    const int64_t hlc = HLC_2029 + 777;
    json changes = sale("t1", {variants[0]}, hlc);
    json txn = json::parse(changes[0]["change_data"].get<std::string>());
    txn["notes"] = "Meja \"3\" \\ baris\nbaru\t\x01 kopi \u2615 caf\u00e9 \u2028";
    changes[0]["change_data"] = txn.dump();
    json line = json::parse(changes[1]["change_data"].get<std::string>());
    line["quantity"] = 0.25;
    line["unit_price"] = 12345.5;
    changes[1]["change_data"] = line.dump();
    ASSERT_TRUE(push(changes).body["conflicts"].empty());

    auto stored = srv.server().services().store.read([&](Db& db) {
        return db.all("SELECT data FROM sync_changes WHERE org_id = ? AND hlc > ? ORDER BY hlc",
                      {org_id, since});
    });
    ASSERT_TRUE(stored) << stored.error();
    ASSERT_EQ(stored->size(), 7u) << "the sale, its line and payment, the stock row, the journal "
                                     "and its two lines";
    for (const int limit : {500, 2}) {
        SCOPED_TRACE(limit);
        const auto page = pull(since, limit);
        ASSERT_EQ(page.status, 200) << page.raw;
        // Byte for byte what a dumped json object is, as the reply always was.
        EXPECT_EQ(page.raw, page.body.dump());
        // Each stored text, in order.
        size_t at = 0;
        for (size_t i = 0; i < page.body["changes"].size(); ++i) {
            const std::string text = (*stored)[i].text(0);
            at = page.raw.find(R"("change_data":)" + text + ",", at);
            ASSERT_NE(at, std::string::npos) << text;
        }
    }
    const auto all = pull(since);
    EXPECT_EQ(all.body["changes"][0]["change_data"]["notes"], txn["notes"]);
    EXPECT_NE(all.raw.find(R"("crdt_clock":)" + std::to_string(hlc)), std::string::npos);
    EXPECT_EQ(all.body["changes"][0]["change_data"]["crdt_clock"].get<int64_t>(), hlc);
    EXPECT_FALSE(all.body["has_more"].get<bool>());
    EXPECT_TRUE(all.body["next_hlc"].is_null());
}

TEST_F(Sync, ADeviceClockFarAheadDoesNotDragTheOrganisationsClock) {
    constexpr int64_t DAY = 24LL * 60 * 60 * 1000 << 16;
    // A device whose clock is a year ahead: its sale is taken, but the server follows a device
    // by at most a day, so one wrong clock cannot use up the organisation's clock values.
    const auto r = push(sale("ahead", {variants[0]}, HLC_2029 + 365 * DAY));
    ASSERT_TRUE(r.body["conflicts"].empty()) << r.raw;
    EXPECT_LT(r.body["server_hlc"].get<int64_t>(), HLC_2029 + 2 * DAY);
    // A device a minute ahead is followed: its sale comes back later than it was made.
    const int64_t minute = HLC_2029 + (60LL * 1000 << 16);
    const auto near = push(sale("near", {variants[0]}, minute));
    EXPECT_GT(near.body["server_hlc"].get<int64_t>(), minute);
}

TEST_F(Sync, WhatADeviceMayNotSendIsRejected) {
    const std::string other =
        srv.register_org("Toko Sebelah", "owner@sebelah.test")["access_token"];
    const std::string foreign_org = srv.get("/api/v1/users/me", other).body["org_id"];
    const std::string foreign_outlet = srv.get("/api/v1/outlets", other).body["data"][0]["id"];
    const std::string cashier = srv.cashier_token();
    const std::string cashier_device = register_device(cashier);
    const int64_t h = HLC_2029 + 7000;
    ASSERT_TRUE(push(sale("mine", {variants[0]}, h)).body["conflicts"].empty());

    json foreign = sale("f1", {variants[0]}, h)[0];
    json data = json::parse(foreign["change_data"].get<std::string>());
    data["org_id"] = foreign_org;
    foreign["change_data"] = data.dump();
    json line_of_unknown_sale = sale("ghost", {variants[0]}, h)[1];
    json delta_elsewhere =
        change("inventory_items", variants[0] + "_" + foreign_outlet,
               {{"variant_id", variants[0]}, {"outlet_id", foreign_outlet}, {"delta_qty", -1}}, h,
               "update");
    json no_clock = sale("n1", {variants[0]}, h)[0];
    no_clock.erase("hlc_timestamp");
    json completed_again =
        change("transactions", "mine", {{"status", "completed"}}, h + 9, "update");

    const std::vector<std::pair<std::string, json>> cases = {
        {"another organisation's sale", foreign},
        {"a sale at a foreign outlet", sale("f2", {variants[0]}, h, foreign_outlet)[0]},
        {"a line of an unknown sale", line_of_unknown_sale},
        {"stock at a foreign outlet", delta_elsewhere},
        {"a catalogue change", change("products", "px", {{"id", "px"}, {"name", "X"}}, h)},
        {"a customer", change("customers", "cx", {{"id", "cx"}, {"org_id", org_id}}, h)},
        {"a delete", change("transactions", "mine", {{"id", "mine"}}, h + 8, "delete")},
        {"a change of a sale other than a void", completed_again},
        {"a change without a clock", no_clock},
    };
    json all = json::array();
    for (const auto& [name, c] : cases) all.push_back(c);
    const auto r = push(all);
    ASSERT_EQ(r.status, 200) << r.raw;
    ASSERT_EQ(r.body["conflicts"].size(), cases.size()) << r.raw;
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(r.body["conflicts"][i]["resolution"], "rejected") << cases[i].first;
        EXPECT_FALSE(r.body["conflicts"][i]["reason"].get<std::string>().empty());
    }
    EXPECT_EQ(snapshot("transactions", owner)["data"].size(), 1u);
    EXPECT_EQ(snapshot("transactions", owner)["data"][0]["status"], "completed");

    // The cashier may not sell at the outlet they do not work in.
    const auto at_utara = push(sale("u1", {variants[0]}, h), cashier, cashier_device);
    EXPECT_TRUE(at_utara.body["conflicts"].empty()) << at_utara.raw;  // the central outlet
    const auto refused = push(sale("u2", {variants[0]}, h, utara), cashier, cashier_device);
    ASSERT_EQ(refused.body["conflicts"].size(), 4u) << refused.raw;
    EXPECT_EQ(refused.body["conflicts"][0]["resolution"], "rejected");

    // Malformed pushes as a whole are a 400, never applied in part.
    EXPECT_EQ(srv.post("/api/v1/sync/push", {{"device_id", device}}, owner).status, 400);
    EXPECT_EQ(srv.post("/api/v1/sync/push", {{"changes", json::array()}}, owner).status, 422);
    EXPECT_EQ(srv.get("/api/v1/sync/pull?device_id=" + device + "&since_hlc=abc", owner).status,
              400);
}

}  // namespace
}  // namespace quilby::server::testing
