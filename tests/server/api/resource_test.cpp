// The base of plain back-office records, over a real table that the test creates: typed
// validation, organisation and outlet scope, the list envelope, writable columns, constraints.
#include "api/resource.hpp"

#include "api/api.hpp"
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// The number is unique per organisation, not per outlet, and the 409 test rests on that
// constraint. Of the columns a caller may send, only rate and lines can be NULL.
constexpr std::string_view BILLS_TABLE = R"(
CREATE TABLE test_bills (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
  number TEXT NOT NULL, vendor TEXT NOT NULL,
  amount INTEGER NOT NULL CHECK (amount >= 0), rate REAL, paid INTEGER NOT NULL,
  due_on TEXT NOT NULL, kind TEXT NOT NULL, lines TEXT, status TEXT NOT NULL,
  UNIQUE (org_id, number));
)";

// Bills per outlet: the number is set once, the status only by the void action, deletes sit
// behind an approval surface.
ServerConfig with_bills() {
    ServerConfig config = test_config();
    // The table has to exist before requests reach its routes. ASSERT_TRUE works here because the
    // lambda returns void; on failure it leaves the lambda before any route is registered.
    config.extra_routes = [](Api& api) {
        auto made = api.services().store.write([](Db& db) { return db.exec(BILLS_TABLE); });
        ASSERT_TRUE(made) << made.error();
        TableSpec shape;
        shape.path = "/test-bills";
        shape.table = "test_bills";
        shape.scope = RecordScope::outlet;
        // Lets a list request leave out outlet_id and get the bills of all outlets the caller may
        // see.
        shape.all_outlets_list = true;
        // The number settles the order of bills due on the same day, so that pages don't repeat or
        // skip rows.
        shape.sort = "due_on ASC, number";
        // A required column must be sent and a fallback fills in one that wasn't. Only columns
        // marked filter, search or sortable can be used that way in a list query, so sorting by
        // vendor is refused.
        shape.columns = {
            {.name = "number",
             .required = true,
             .writable = Writable::on_create,
             .max = 12,
             .search = true,
             .sortable = true},
            {.name = "vendor", .required = true, .min = 1, .search = true},
            {.name = "amount",
             .type = ColumnType::money,
             .required = true,
             .min = 0,
             .filter = true,
             .sortable = true},
            {.name = "rate", .type = ColumnType::real, .min = 0, .max = 1},
            {.name = "paid",
             .type = ColumnType::boolean,
             .nullable = false,
             .fallback = false,
             .filter = true},
            {.name = "due_on", .type = ColumnType::date, .required = true, .filter = true},
            {.name = "kind", .fallback = "goods", .allowed = {"goods", "services"}, .filter = true},
            {.name = "lines", .type = ColumnType::json},
            {.name = "status",
             .writable = Writable::never,
             .fallback = "open",
             .allowed = {"open", "void"}},
        };
        shape.status_column = "status";
        // Adds POST /test-bills/{id}/void, which sets the status column to "void" although a
        // request body can't write it.
        shape.actions = {{"void", "void"}};
        shape.delete_surface = "bills.delete";
        register_resource(api, std::move(shape));

        // Organisation-wide, over a table devices keep in step.
        TableSpec customers;
        customers.path = "/test-customers";
        customers.table = "customers";
        customers.columns = {
            {.name = "name", .required = true},
            {.name = "tier", .fallback = "bronze", .allowed = {"bronze", "silver", "gold"}},
        };
        // Ties writes made through this resource to the change feed: each insert, update and
        // delete also adds a row to sync_changes.
        customers.synced = snapshot_table("customers");
        register_resource(api, std::move(customers));
    };
    return config;
}

// Sends just the four required columns, so tests can see the fallbacks for kind, status and paid.
// Callers choose the number because it must be unique within the organisation.
json bill(const std::string& number, int64_t amount = 150000,
          const std::string& due = "2026-02-01") {
    return {{"number", number}, {"vendor", "CV Sumber Kopi"}, {"amount", amount}, {"due_on", due}};
}

class Resource : public ::testing::Test {
  protected:
    // Must stay the first member: members are initialised in declaration order, and the tokens and
    // outlet ids below are read from this server. GoogleTest builds a new fixture for each test,
    // so tests can reuse numbers such as B-1.
    TestServer srv{with_bills()};
    std::string owner = srv.owner_token(), cashier = srv.cashier_token();
    std::string pusat = srv.outlet_id("KSP"), utara = srv.outlet_id("KSU");
    Headers at(const std::string& outlet) { return {{"X-Outlet-ID", outlet}}; }
    // Posts as the owner, who may write to both outlets. It uses EXPECT because ASSERT can't be
    // used in a function that returns a value, so after a refusal the test goes on, with an empty
    // id if the answer has none.
    std::string make(const json& body, const std::string& outlet) {
        const auto made = srv.post("/api/v1/test-bills", body, owner, at(outlet));
        EXPECT_EQ(made.status, 201) << made.raw;
        return made.body.value("id", "");
    }
};

TEST_F(Resource, CreateChecksEachColumnByItsType) {
    struct Case {
        const char* what;
        json change;  // merged over a valid bill
        std::string error;
    };
    // A null replaces the value in the merged body and does not remove the key. A null in a
    // required column reads "wajib diisi", while one in a column that is only not nullable reads
    // "tidak boleh kosong". Values aren't converted: 1 is no boolean and "150000" is no amount.
    // 2026-02-30 has the right form but is still refused as a day that doesn't exist.
    const std::vector<Case> cases = {
        {"no vendor", {{"vendor", nullptr}}, "vendor wajib diisi"},
        {"paid null", {{"paid", nullptr}}, "paid tidak boleh kosong"},
        {"empty vendor", {{"vendor", ""}}, "vendor minimal 1 karakter"},
        {"number too long", {{"number", "INV-2026-00001"}}, "number maksimal 12 karakter"},
        {"vendor a number", {{"vendor", 7}}, "vendor harus berupa teks"},
        {"amount in cents", {{"amount", 1500.5}}, "amount harus rupiah bulat"},
        {"amount as text", {{"amount", "150000"}}, "amount harus rupiah bulat"},
        {"negative amount", {{"amount", -1}}, "amount minimal 0"},
        {"rate above 1", {{"rate", 11}}, "rate maksimal 1"},
        {"paid as 1", {{"paid", 1}}, "paid harus berupa boolean"},
        {"no such day", {{"due_on", "2026-02-30"}}, "due_on harus tanggal (YYYY-MM-DD)"},
        {"kind not offered", {{"kind", "rent"}}, "kind harus salah satu dari: goods, services"},
        {"status set by hand", {{"status", "void"}}, "status tidak dapat diisi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from a valid bill each time, so the one changed column is the only possible
        // cause of the error.
        json body = bill("B-1");
        body.update(c.change);
        const auto refused = srv.post("/api/v1/test-bills", body, owner, at(pusat));
        EXPECT_EQ(refused.status, 400) << refused.raw;
        EXPECT_EQ(refused.body["error"], c.error);
    }
    // Leaves the key out altogether, which must give the same message as an explicit null.
    json missing = bill("B-1");
    missing.erase("due_on");
    EXPECT_EQ(srv.post("/api/v1/test-bills", missing, owner, at(pusat)).body["error"],
              "due_on wajib diisi");
    // None of the refused bodies left a row, which also keeps the number B-1 free for the creation
    // below.
    EXPECT_EQ(srv.get("/api/v1/test-bills?outlet_id=" + pusat, owner).body["total"], 0);

    // The id and org_id sent here are ignored, not refused as a status would be: the server picks
    // its own id and leaves org_id out of the answer.
    json full = bill("B-1", 1500000);
    full.update({{"rate", 0.11},
                 {"paid", true},
                 {"lines", {{{"sku", "KOPI-1"}, {"qty", 2}}}},
                 {"id", "mine"},
                 {"org_id", "theirs"}});
    const auto made = srv.post("/api/v1/test-bills", full, owner, at(pusat));
    ASSERT_EQ(made.status, 201) << made.raw;
    EXPECT_NE(made.body["id"], "mine");
    EXPECT_FALSE(made.body.contains("org_id"));
    EXPECT_EQ(made.body["outlet_id"], pusat);
    EXPECT_EQ(made.body["amount"], 1500000);
    // JSON numbers compare by value, so 1500000.0 would pass the line above; this one makes sure
    // the amount is still an integer.
    EXPECT_TRUE(made.body["amount"].is_number_integer());
    EXPECT_EQ(made.body["rate"], 0.11);
    EXPECT_EQ(made.body["paid"], true);
    EXPECT_EQ(made.body["lines"][0]["sku"], "KOPI-1");
    EXPECT_EQ(made.body["kind"], "goods");
    EXPECT_EQ(made.body["status"], "open");
    // Reading the record back must give exactly what the creation answered, so the boolean, the
    // fraction and the nested lines survive storage.
    EXPECT_EQ(srv.get("/api/v1/test-bills/" + made.body["id"].get<std::string>(), owner).body,
              made.body);
}

TEST_F(Resource, ListsAnswerTheEnvelopeWithFiltersSearchAndSort) {
    // Amounts rise while due dates fall: B-1 is 100000 due 02-05 and B-5 is 500000 due 02-01. The
    // default order is therefore the reverse of the numbering. Only B-2 and B-4 are paid.
    for (int i = 1; i <= 5; ++i) {
        json b = bill("B-" + std::to_string(i), 100000 * i, "2026-02-0" + std::to_string(6 - i));
        b["paid"] = i % 2 == 0;
        make(b, pusat);
    }
    // A bill in the other outlet, which must stay out of every count for the first outlet and
    // appear only in the owner's list at the end.
    make(bill("U-1"), utara);
    const std::string list = "/api/v1/test-bills?outlet_id=" + pusat;

    const auto page2 = srv.get(list + "&page=2&per_page=2", cashier);
    ASSERT_EQ(page2.status, 200) << page2.raw;
    EXPECT_EQ(page2.body["total"], 5);
    EXPECT_EQ(page2.body["page"], 2);
    EXPECT_EQ(page2.body["per_page"], 2);
    // Five bills at two a page make three pages, the last one holding a single bill.
    EXPECT_EQ(page2.body["total_pages"], 3);
    // Earliest due first: B-5 (02-01), B-4, then B-3, B-2 on page 2.
    ASSERT_EQ(page2.body["data"].size(), 2u);
    EXPECT_EQ(page2.body["data"][0]["number"], "B-3");
    // Offset 4 with limit 2 is page 4 / 2 + 1 = 3, and its only row is the one due last, B-1.
    const auto by_offset = srv.get(list + "&limit=2&offset=4", cashier);
    EXPECT_EQ(by_offset.body["page"], 3);
    EXPECT_EQ(by_offset.body["data"][0]["number"], "B-1");
    EXPECT_EQ(srv.get(list + "&per_page=1000", cashier).body["per_page"], 500);

    EXPECT_EQ(srv.get(list + "&paid=true", cashier).body["total"], 2);
    EXPECT_EQ(srv.get(list + "&amount=300000", cashier).body["total"], 1);
    // Both ends of the range count: B-4 is due 02-02, B-3 on 02-03 and B-2 on 02-04.
    EXPECT_EQ(srv.get(list + "&due_on_from=2026-02-02&due_on_to=2026-02-04", cashier).body["total"],
              3);
    EXPECT_EQ(srv.get(list + "&search=B-4", cashier).body["data"][0]["number"], "B-4");
    // %25 decodes to a percent sign, the wildcard of SQL LIKE. It has to be searched for
    // literally; as a wildcard it would match all five bills.
    EXPECT_EQ(srv.get(list + "&search=%25", cashier).body["total"], 0);
    // The minus sign sorts descending, so the largest amount, 500000, comes first.
    EXPECT_EQ(srv.get(list + "&sort=-amount", cashier).body["data"][0]["number"], "B-5");
    // A value that can't be read, or a sort column not marked sortable, answers 400. Ignoring it
    // would return a list the caller didn't ask for.
    for (const auto* bad : {"&page=abc", "&paid=maybe", "&due_on_from=kemarin", "&sort=vendor"})
        EXPECT_EQ(srv.get(list + bad, cashier).status, 400) << bad;

    // Without an outlet: every outlet the caller may see, and no other.
    const auto own = srv.get("/api/v1/test-bills", cashier);
    ASSERT_EQ(own.status, 200) << own.raw;
    EXPECT_EQ(own.body["total"], 5);
    for (const auto& b : own.body["data"]) EXPECT_EQ(b["outlet_id"], pusat);
    // The five bills of the first outlet plus U-1 in the second.
    EXPECT_EQ(srv.get("/api/v1/test-bills", owner).body["total"], 6);
}

TEST_F(Resource, RowsOfAnotherOrganisationOrOutletDoNotExistForTheCaller) {
    const std::string north = make(bill("U-1"), utara);
    const std::string stranger =
        srv.register_org("Toko Sebelah", "owner@sebelah.test")["access_token"];
    const std::string path = "/api/v1/test-bills/" + north;
    // One caller belongs to another organisation, the other to the same organisation but a
    // different outlet. Both get 404 on every route, so the answer doesn't reveal that the id
    // exists.
    for (const auto& token : {stranger, cashier}) {
        EXPECT_EQ(srv.get(path, token).status, 404);
        EXPECT_EQ(srv.put(path, {{"vendor", "x"}}, token).status, 404);
        EXPECT_EQ(srv.post(path + "/void", json::object(), token).status, 404);
        EXPECT_EQ(srv.del(path, token).status, 404);
    }
    // Naming an outlet the caller may not use answers 403, unlike the 404 for a record reached by
    // its id.
    EXPECT_EQ(srv.get("/api/v1/test-bills?outlet_id=" + utara, cashier).status, 403);
    EXPECT_EQ(srv.post("/api/v1/test-bills", bill("U-2"), cashier, at(utara)).status, 403);
    // The owner still finds the bill unchanged, so the refused update, void and delete had no
    // effect behind their 404.
    EXPECT_EQ(srv.get(path, owner).body["vendor"], "CV Sumber Kopi");
    EXPECT_EQ(srv.get(path, owner).body["status"], "open");
}

TEST_F(Resource, UpdatesChangeWritableColumnsOnlyAndConstraintsAnswer409) {
    const std::string id = make(bill("B-1"), pusat);
    const std::string path = "/api/v1/test-bills/" + id;
    json stored = srv.get(path, owner).body;

    // Updates have their own wording, "tidak dapat diubah", where creation says "tidak dapat
    // diisi".
    EXPECT_EQ(srv.put(path, {{"number", "B-9"}}, owner).body["error"], "number tidak dapat diubah");
    EXPECT_EQ(srv.put(path, {{"status", "void"}}, owner).body["error"],
              "status tidak dapat diubah");
    // A body with one column is enough for an update, and that column passes the same type check
    // as on creation.
    EXPECT_EQ(srv.put(path, {{"amount", 12.5}}, owner).body["error"], "amount harus rupiah bulat");
    // The whole record sent back, unchanged where it may not change.
    stored["amount"] = 175000;
    stored["vendor_name"] = "ignored";
    // The body still carries number and status, which an update can't change. They pass because
    // they equal the stored values, whereas B-9 above was refused. The unknown vendor_name is
    // dropped without an error.
    const auto updated = srv.put(path, stored, owner);
    ASSERT_EQ(updated.status, 200) << updated.raw;
    EXPECT_EQ(updated.body["amount"], 175000);
    EXPECT_EQ(updated.body["number"], "B-1");
    EXPECT_FALSE(updated.body.contains("vendor_name"));

    const auto voided = srv.post(path + "/void", json::object(), owner);
    EXPECT_EQ(voided.body["status"], "void");

    // The bill is valid column by column, so it gets as far as the UNIQUE (org_id, number)
    // constraint. The first B-1 keeps its number even though it is now void.
    const auto twice = srv.post("/api/v1/test-bills", bill("B-1"), owner, at(pusat));
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.body["error"], "Data dengan nilai yang sama sudah ada");
}

TEST_F(Resource, GuardedDeleteNeedsAnExemptRoleOrOneGrant) {
    // Created with the cashier's token, not through make, which posts as the owner: creating needs
    // no approval, only deleting does. The first bill is for the grants, the second for a spent
    // and an expired grant, the third for the owner.
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        const auto made =
            srv.post("/api/v1/test-bills", bill("N-" + std::to_string(i)), cashier, at(pusat));
        ASSERT_EQ(made.status, 201) << made.raw;
        ids.push_back(made.body["id"]);
    }

    // The refusal names the surface, so the client knows which approval to request before it tries
    // again.
    const auto refused = srv.del("/api/v1/test-bills/" + ids[0], cashier);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["approval_required"], true);
    EXPECT_EQ(refused.body["surface"], "bills.delete");

    // A PIN grant for another surface does not help; one for this surface works once.
    const std::string security_pin = srv.demo()["organization"]["security_pin"];
    // ASSERT inside a lambda leaves only the lambda, so after a failed PIN check the test still
    // runs on to the deletes below.
    const auto grant = [&](const char* surface) {
        ASSERT_EQ(srv.post("/api/v1/verify-owner-pin",
                           {{"pin", security_pin}, {"surface", surface}}, cashier)
                      .status,
                  200);
    };
    grant("products.delete");
    EXPECT_EQ(srv.del("/api/v1/test-bills/" + ids[0], cashier).status, 403);
    grant("bills.delete");
    EXPECT_EQ(srv.del("/api/v1/test-bills/" + ids[0], cashier).status, 200);
    EXPECT_EQ(srv.get("/api/v1/test-bills/" + ids[0], cashier).status, 404);
    // Deleting the first bill used up the grant, so the second bill is refused although no time
    // has passed.
    EXPECT_EQ(srv.del("/api/v1/test-bills/" + ids[1], cashier).status, 403);

    // A grant lasts five minutes.
    grant("bills.delete");
    // Moves the clock 301 seconds, one past the limit. This grant was never used, so only its age
    // can explain the refusal.
    srv.advance_clock(5 * 60 + 1);
    EXPECT_EQ(srv.del("/api/v1/test-bills/" + ids[1], cashier).status, 403);

    // The owner deletes without any grant, because the role is exempt.
    EXPECT_EQ(srv.del("/api/v1/test-bills/" + ids[2], owner).status, 200);
}

TEST_F(Resource, WritesToASyncedTableEnterTheChangeFeed) {
    // Returns the operation and parsed data of each change to one customer, ordered by hlc so they
    // follow the order of the writes. A failed read is reported and then yields an empty list,
    // which the size check below catches.
    const auto fed = [&](const std::string& id) {
        auto rows = srv.server().services().store.read([&](Db& db) {
            return db.all(
                "SELECT operation, data FROM sync_changes WHERE table_name = 'customers' AND "
                "record_id = ? ORDER BY hlc",
                {id});
        });
        EXPECT_TRUE(rows) << rows.error();
        std::vector<std::pair<std::string, json>> out;
        for (const auto& r : rows.value_or(std::vector<Row>{}))
            out.emplace_back(r.text(0), json::parse(r.text(1)));
        return out;
    };
    const auto made = srv.post("/api/v1/test-customers", {{"name", "Bu Sari"}}, owner);
    ASSERT_EQ(made.status, 201) << made.raw;
    const std::string id = made.body["id"];
    EXPECT_EQ(made.body["tier"], "bronze");
    // The customers spec sets no outlet scope, so its records carry no outlet_id, unlike the
    // bills.
    EXPECT_FALSE(made.body.contains("outlet_id"));
    // Together with the creation above, these are exactly three writes, and each must succeed for
    // the feed to hold three entries.
    ASSERT_EQ(srv.put("/api/v1/test-customers/" + id, {{"tier", "gold"}}, owner).status, 200);
    ASSERT_EQ(srv.del("/api/v1/test-customers/" + id, owner).status, 200);

    const auto changes = fed(id);
    // Has to be an ASSERT, since the lines below index the entries and would read past the end of
    // a shorter list.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].first, "insert");
    EXPECT_EQ(changes[0].second["name"], "Bu Sari");
    EXPECT_EQ(changes[1].first, "update");
    EXPECT_EQ(changes[1].second["tier"], "gold");
    EXPECT_EQ(changes[2].first, "delete");
    // Only the demo's six remain: the refused one was never written, the other is deleted.
    EXPECT_EQ(srv.post("/api/v1/test-customers", {{"name", "X"}, {"tier", "vip"}}, owner).status,
              400);
    EXPECT_EQ(srv.get("/api/v1/test-customers", owner).body["total"], 6);
}

}  // namespace
}  // namespace quilby::server::testing
