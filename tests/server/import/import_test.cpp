// Data import over real HTTP: the dry run leaves nothing behind and counts what the real run
// does, the upsert keys of each kind, empty cells that keep stored values, categories and
// opening stock, and who may import what where.
#include <map>
#include <set>

#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

// Each test gets its own server and database, so rows imported by one are not seen by another.
// Within a test the steps share that database and often build on one another.
class Import : public ::testing::Test {
  protected:
    void SetUp() override {
        owner = srv.owner_token();
        pusat = srv.outlet_id("KSP");
        utara = srv.outlet_id("KSU");
    }
    // Sends the outlet_id key only when an outlet is given, so its absence can be tested. An empty
    // token stands for the owner, which means this helper cannot send an anonymous request.
    Answer run(const std::string& kind, const json& rows, bool dry,
               const std::optional<std::string>& outlet = std::nullopt,
               const std::string& token = "") {
        json body = {{"dry_run", dry}, {"rows", rows}};
        if (outlet) body["outlet_id"] = *outlet;
        return srv.post("/api/v1/import/" + kind, body, token.empty() ? owner : token);
    }
    // A real run as the owner that is expected to be accepted as a whole. Rows can still fail one
    // by one inside a 200 answer, so callers check the counts in the returned body.
    json imported(const std::string& kind, const json& rows,
                  const std::optional<std::string>& outlet = std::nullopt) {
        const auto r = run(kind, rows, false, outlet);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    // Compares the exact spelling, case included, which lets tests see which spelling was stored.
    // Returns null when nothing matches, and looks only at the first page of up to 500 products.
    json product_named(const std::string& name) {
        const auto r = srv.get("/api/v1/products?per_page=500", owner);
        for (const auto& p : r.body["data"])
            if (p["name"] == name) return p;
        return {};
    }
    // Starts from -1 so that a failed query cannot pass for an empty table. The table name is
    // joined into the SQL because names cannot be bound as parameters, so pass only fixed names.
    int64_t count(const std::string& table) {
        int64_t n = -1;
        srv.server().services().store.read([&](Db& db) -> Result<void> {
            auto row = db.one("SELECT COUNT(*) FROM " + table);
            if (row && *row) n = (*row)->integer(0);
            return {};
        });
        return n;
    }
    // Returns -1 when the outlet has no inventory row for the variant. An expected 0 therefore
    // also proves that the row exists.
    double stock(const std::string& variant, const std::string& outlet) {
        const auto r = srv.get("/api/v1/inventory?per_page=500&outlet_id=" + outlet, owner,
                               {{"X-Outlet-ID", outlet}});
        for (const auto& row : r.body["data"])
            if (row["variant_id"] == variant) return row["quantity"].get<double>();
        return -1;
    }

    TestServer srv;
    std::string owner, pusat, utara;
};

TEST_F(Import, TheDryRunCountsWhatTheRealRunDoesAndWritesNothing) {
    // The five rows cover each outcome checked below: Es Kopi Baru and Roti Baru are created, kopi
    // susu gula aren is updated, and the empty name and the price "18.000,00" are errors, giving
    // 2, 1 and 2.
    const json rows = json::array({
        {{"name", "Es Kopi Baru"}, {"price", "18000"}, {"sku", "EKB-1"}, {"category", "Musiman"}},
        {{"name", "kopi susu gula aren"}, {"price", "23000"}},  // an existing product, by name
        {{"name", ""}, {"price", "1000"}},
        {{"name", "Teh Baru"}, {"price", "18.000,00"}},
        {{"name", "Roti Baru"}, {"price", "9000"}, {"cost", "4000"}, {"stock", "12"}},
    });
    // Everything a product import could add to, including the changelog that feeds device sync, so
    // a dry run that announced changes would show up too.
    const std::vector<std::string> tables{"products",   "product_variants", "inventory_items",
                                          "categories", "stock_movements",  "sync_changelog"};
    std::map<std::string, int64_t> before;
    for (const auto& t : tables) before[t] = count(t);

    // The dry run has to come first: after the real one the same rows would meet products that
    // already exist, and the counts would differ.
    const auto dry = run("products", rows, true, pusat);
    ASSERT_EQ(dry.status, 200) << dry.raw;
    EXPECT_EQ(dry.body["dry_run"], true);
    // Row counts reveal added or removed rows but not a value changed in place. The "updated"
    // count of 1 in the real run covers that, because a price already written by the dry run would
    // leave nothing to update.
    for (const auto& t : tables) EXPECT_EQ(count(t), before[t]) << t;

    const auto real = run("products", rows, false, pusat);
    ASSERT_EQ(real.status, 200) << real.raw;
    EXPECT_EQ(real.body["dry_run"], false);
    for (const char* k : {"created", "updated", "skipped", "errors"})
        EXPECT_EQ(real.body[k], dry.body[k]) << k;
    EXPECT_EQ(real.body["results"], dry.body["results"]);
    EXPECT_EQ(real.body["created"], 2);
    EXPECT_EQ(real.body["updated"], 1);
    EXPECT_EQ(real.body["errors"], 2);
    const json& results = real.body["results"];
    // Rows are numbered from 1, so index 2 is row 3. The whole object is compared, so a new field
    // in an error result needs a change here.
    EXPECT_EQ(results[2], (json{{"row", 3},
                                {"name", ""},
                                {"action", "error"},
                                {"message", "Nama Produk wajib diisi"}}));
    // A price with thousands and decimal marks is refused, not read as 18 or 18000.
    EXPECT_EQ(results[3]["action"], "error");

    const json made = product_named("Es Kopi Baru");
    // Stops here if the product is missing, since looking up a key in a null const json throws.
    ASSERT_FALSE(made.is_null());
    EXPECT_EQ(made["category_name"], "Musiman");
    EXPECT_EQ(made["variants"][0]["sku"], "EKB-1");
    EXPECT_EQ(made["variants"][0]["price"], 18000);
    // The name matched without case and kept its own spelling.
    EXPECT_EQ(product_named("Kopi Susu Gula Aren")["variants"][0]["price"], 23000);
    const json roti = product_named("Roti Baru");
    // The stock of 12 goes only to the outlet named in the import. The other outlet answers 0 and
    // not -1, so it has an inventory row as well.
    EXPECT_EQ(stock(roti["variants"][0]["id"], pusat), 12);
    EXPECT_EQ(stock(roti["variants"][0]["id"], utara), 0);
}

// The steps run in order on the same product: created with all its fields, renamed by SKU, then
// sent again unchanged. Moving one changes the counts expected of those after it.
TEST_F(Import, ProductsMatchBySkuElseNameAndEmptyCellsKeepValues) {
    ASSERT_EQ(imported("products", json::array({{{"name", "Kue Lapis"},
                                                 {"price", "15000"},
                                                 {"cost", "6000"},
                                                 {"sku", "KL-1"},
                                                 {"barcode", "8990001"},
                                                 {"category", "Kue"}}}))["created"],
              1);
    // By SKU: the name may change; empty cells keep cost, barcode and category.
    const json r = imported("products", json::array({{{"name", "Kue Lapis Legit"},
                                                      {"price", "16000"},
                                                      {"sku", "KL-1"},
                                                      {"cost", ""},
                                                      {"category", ""}}}));
    EXPECT_EQ(r["updated"], 1);
    // Finding the product under the new name proves the rename. The cost of 6000 and the category
    // were sent as empty cells and the barcode was left out altogether; all three must survive.
    const json p = product_named("Kue Lapis Legit");
    ASSERT_FALSE(p.is_null());
    EXPECT_EQ(p["variants"][0]["price"], 16000);
    EXPECT_EQ(p["variants"][0]["cost"], 6000);
    EXPECT_EQ(p["barcode"], "8990001");
    EXPECT_EQ(p["category_name"], "Kue");
    // The same row again changes nothing; a category named in other case is the same one.
    EXPECT_EQ(imported("products", json::array({{{"name", "Kue Lapis Legit"},
                                                 {"price", "16000"},
                                                 {"sku", "KL-1"}}}))["skipped"],
              1);
    // No SKU this time, so the match is by name. "skipped" shows that a difference in case alone
    // counts as no change, for the product name as for the category.
    EXPECT_EQ(imported("products", json::array({{{"name", "KUE LAPIS LEGIT"},
                                                 {"price", "16000"},
                                                 {"category", "kue"}}}))["skipped"],
              1);
    // Opening stock needs an outlet: without one the product comes without stock.
    ASSERT_EQ(imported("products", json::array({{{"name", "Kue Tanpa Outlet"},
                                                 {"price", "5000"},
                                                 {"stock", "30"}}}))["created"],
              1);
    // A result of 0 at both outlets means the inventory rows were made but the 30 was not booked
    // anywhere; a missing row would give -1.
    const std::string bare = product_named("Kue Tanpa Outlet")["variants"][0]["id"];
    EXPECT_EQ(stock(bare, pusat), 0);
    EXPECT_EQ(stock(bare, utara), 0);
    // Opening stock only for what the import makes.
    const std::string variant = p["variants"][0]["id"];
    // Read before the import so that the check does not depend on a fixed number; the 40 sent for
    // this existing product must leave it as it was.
    const double was = stock(variant, pusat);
    imported("products",
             json::array({{{"name", "Kue Lapis Legit"}, {"price", "16000"}, {"stock", "40"}}}),
             pusat);
    EXPECT_EQ(stock(variant, pusat), was);
    // Values stay values.
    const std::string odd = "Kopi'); DROP TABLE products;--";
    // The name holds a quote and a second SQL statement. Finding it again through the API, spelled
    // the same, shows that it was stored as text and the products table still answers.
    EXPECT_EQ(imported("products", json::array({{{"name", odd}, {"price", "1"}}}))["created"], 1);
    EXPECT_FALSE(product_named(odd).is_null());
}

TEST_F(Import, NewProductsAndCustomersReachDevices) {
    const auto reg = srv.post("/api/v1/sync/register", {{"device_name", "kasir-2"}}, owner);
    ASSERT_EQ(reg.status, 201) << reg.raw;
    const std::string device = reg.body["device_id"];
    // Pulls from 0 only to learn the server's present position. The later pull starts from there,
    // so seed data cannot satisfy the checks; the imports must stay between the two pulls.
    const auto first = srv.get("/api/v1/sync/pull?device_id=" + device + "&since_hlc=0", owner);
    const int64_t since = first.body["server_hlc"];
    imported("products", json::array({{{"name", "Sate Baru"}, {"price", "25000"}}}));
    imported("customers",
             json::array({{{"name", "Pak Harjo"}, {"phone", "0812000111"}, {"gender", "L"}}}));
    const auto pull = srv.get(
        "/api/v1/sync/pull?device_id=" + device + "&since_hlc=" + std::to_string(since), owner);
    std::set<std::string> tables;
    for (const auto& c : pull.body["changes"]) tables.insert(c["table_name"]);
    // One product without stock must still bring changes in three tables, the product, its variant
    // and its inventory rows, or a device would receive an incomplete product.
    for (const char* t : {"products", "product_variants", "inventory_items", "customers"})
        EXPECT_TRUE(tables.contains(t)) << t << " " << pull.raw;
}

// The first row matches an existing customer by phone and takes the new name; the second matches
// by name and gains an address. The third is new and the fourth has an unknown gender, hence 2
// updated, 1 created, 1 error.
TEST_F(Import, CustomersMatchByPhoneElseName) {
    json r = imported("customers",
                      json::array({{{"name", "Andi S."}, {"phone", "081234560001"}},
                                   {{"name", "sari anggraini"}, {"address", "Jl. Melati 3"}},
                                   {{"name", "Baru Sekali"}, {"gender", "p"}},
                                   {{"name", "Salah Gender"}, {"gender", "X"}}}));
    EXPECT_EQ(r["updated"], 2);
    EXPECT_EQ(r["created"], 1);
    EXPECT_EQ(r["errors"], 1);
    const auto list = srv.get("/api/v1/customers?per_page=100", owner);
    std::map<std::string, json> by_name;
    for (const auto& c : list.body["data"]) by_name[c["name"]] = c;
    EXPECT_EQ(by_name["Andi S."]["phone"], "081234560001");
    // The old name must be gone: its presence would mean that a second customer was added instead
    // of the first being renamed.
    EXPECT_FALSE(by_name.contains("Andi Saputra"));
    EXPECT_EQ(by_name["sari anggraini"]["address"], "Jl. Melati 3");
    EXPECT_EQ(by_name["sari anggraini"]["phone"], "081234560002");  // kept
    // A lower-case "p" is accepted and stored as "female", so the cell is translated on the way in
    // and not kept as typed.
    EXPECT_EQ(by_name["Baru Sekali"]["gender"], "female");
}

TEST_F(Import, SuppliersAreKeptPerOutletByName) {
    EXPECT_EQ(run("suppliers", json::array({{{"name", "PT Sumber"}}}), false).status,
              422);  // no outlet
    // The same rows count as created at both outlets, which shows that the name is matched within
    // one outlet and not across the organisation.
    const json rows = json::array({{{"name", "PT Sumber Rejeki"}, {"city", "Bekasi"}}});
    EXPECT_EQ(imported("suppliers", rows, pusat)["created"], 1);
    EXPECT_EQ(imported("suppliers", rows, utara)["created"], 1);
    const json again = imported(
        "suppliers",
        json::array({{{"name", "pt sumber rejeki"}, {"city", ""}, {"phone", "021555"}}}), pusat);
    EXPECT_EQ(again["updated"], 1);
    // Reads the table directly to see exactly what was stored. One row proves the match ignored
    // case, and it keeps its first spelling and its city despite the empty cell, while the phone
    // is filled in. EXPECT is used because ASSERT cannot return from a lambda that yields a
    // Result.
    srv.server().services().store.read([&](Db& db) -> Result<void> {
        auto rows = db.all(
            "SELECT name, city, phone FROM suppliers WHERE outlet_id = ? ORDER BY name", {pusat});
        EXPECT_TRUE(rows);
        EXPECT_EQ(rows->size(), 1u);
        EXPECT_EQ((*rows)[0].text(0), "PT Sumber Rejeki");
        EXPECT_EQ((*rows)[0].text(1), "Bekasi");
        EXPECT_EQ((*rows)[0].text(2), "021555");
        return {};
    });
}

// Starts with a cashier who lacks the right, then grants exactly one, so each later 403 has a
// single cause: the wrong kind, the wrong outlet or another organisation.
TEST_F(Import, EachKindNeedsItsRightAndTheOutletMustBeTheCallers) {
    const json rows = json::array({{{"name", "Siapa Saja"}, {"price", "1000"}}});
    const std::string kasir = srv.cashier_token();
    EXPECT_EQ(run("products", rows, true, std::nullopt, kasir).status, 403);
    srv.sql("UPDATE users SET permissions = '[\"product.import\"]' WHERE email = ?",
            {{"kasir@kopisenja.test"}});
    // Signs in again after the permissions change, so the test does not depend on whether a token
    // issued earlier would pick up the new right.
    const std::string importer = srv.cashier_token();
    EXPECT_EQ(run("products", rows, true, std::nullopt, importer).status, 200);
    EXPECT_EQ(run("customers", rows, true, std::nullopt, importer).status, 403);
    EXPECT_EQ(run("suppliers", rows, true, pusat, importer).status, 403);
    // The cashier works only at the main outlet.
    EXPECT_EQ(run("products", rows, true, utara, importer).status, 403);
    // An owner with full standing in another organisation is still refused, because the outlet
    // belongs to the demo one.
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    EXPECT_EQ(run("products", rows, true, pusat, other).status, 403);
    // Sent as the owner, so the 404 comes from the unknown kind and not from a missing right.
    EXPECT_EQ(run("vendors", rows, true).status, 404);
}

// Tests both sides of the limit: 2001 rows are refused with 422, and the same list less its first
// row, exactly 2000, is accepted. Dry runs are enough, since the counts are reported without
// writing the products.
TEST_F(Import, RowsAreAtMostTwoThousandTexts) {
    json many = json::array();
    for (int i = 0; i < 2001; ++i)
        many.push_back({{"name", "P" + std::to_string(i)}, {"price", "1"}});
    EXPECT_EQ(run("products", many, true).status, 422);
    many.erase(many.begin());
    const auto full = run("products", many, true);
    // The answer can list a result for each of the 2000 rows, so the failure message is cut to 300
    // characters.
    ASSERT_EQ(full.status, 200) << full.raw.substr(0, 300);
    EXPECT_EQ(full.body["created"], 2000);
    // Three malformed bodies: a price sent as a number instead of text, a row that is an array,
    // and rows that are not a list. They get 400 for the wrong shape, where too many well-formed
    // rows got 422.
    for (const json& bad : {json::array({{{"name", "A"}, {"price", 1000}}}),
                            json::array({json::array()}), json("not rows")})
        EXPECT_EQ(run("products", bad, true).status, 400) << bad;
}

}  // namespace
}  // namespace quilby::server::testing
