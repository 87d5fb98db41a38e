// The back office's catalogue over real HTTP: the stock history every writer leaves, the
// low-stock rule, adjustments and their guard, what devices hear of deletes and in which
// order, the outlets' own prices, and uploads judged by their bytes.
#include <regex>

#include "server/sale_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Exercises stock, prices, deletes and uploads, mostly with the owner's token, and checks what the
// server records and tells devices about them. It builds on SaleFixture's server, tokens and
// sample variant, adding a second outlet and a registered device. Tests follow a change through
// the stock row, that row's movements and the sync feed. For the feed, `feed_position` must be
// called before the action and `fed_since` after it, so that just the entries in between are
// compared.
class Catalogue : public SaleFixture {
  protected:
    // The base class must go first: the requests below use the server and the owner's token that
    // it prepares. The device is registered with that same token, which the feed helpers also use.
    void SetUp() override {
        SaleFixture::SetUp();
        utara = srv.outlet_id("KSU");
        owner_user = srv.login("owner@kopisenja.test", "senja-owner-2024")["user"];
        const auto reg = srv.post("/api/v1/sync/register", {{"device_name", "kasir-1"}}, owner);
        ASSERT_EQ(reg.status, 201) << reg.raw;
        device = reg.body["device_id"];
    }

    // A new product with its one variant; answers the variant id.
    std::string new_product(const std::string& name, const json& extra = json::object()) {
        // Fields in `extra` are added to these defaults or replace them, for example to put the
        // product into a category.
        json body = {{"name", name}, {"price", 10000}, {"product_type", "simple"}};
        body.update(extra);
        const auto r = srv.post("/api/v1/products", body, owner);
        EXPECT_EQ(r.status, 201) << r.raw;
        // The product's id is kept here by name because the function answers the variant's id,
        // while deletes need the product's. A second product of the same name would replace the
        // entry.
        product_ids[name] = r.body.value("id", "");
        return r.body["variants"][0].value("id", "");
    }
    // Expects exactly one stock row for a variant at an outlet. A newly made product already has
    // one, so this also works before any adjustment. The row's `id` is what the movement and
    // reorder addresses need.
    json item_of(const std::string& variant, const std::string& outlet) {
        const auto r =
            srv.get("/api/v1/inventory?outlet_id=" + outlet + "&variant_id=" + variant, owner);
        EXPECT_EQ(r.body["data"].size(), 1u) << r.raw;
        return r.body["data"][0];
    }
    // Sends the body untouched, so tests can pass invalid ones. Without `headers` the outlet has
    // to come from the body.
    Answer adjust(const json& body, const std::string& token, const Headers& headers = {}) {
        return srv.post("/api/v1/inventory/adjust", body, token, headers);
    }
    json movements_of(const std::string& item) {
        const auto r = srv.get("/api/v1/inventory/" + item + "/movements", owner);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["data"];
    }
    // Pulls the whole feed just to learn how far the server has got. The value serves as the
    // starting point for `fed_since`.
    int64_t feed_position() {
        return srv.get("/api/v1/sync/pull?device_id=" + device + "&since_hlc=0", owner)
            .body["server_hlc"]
            .get<int64_t>();
    }
    // What the feed carries after `since`, as "table operation" in order.
    std::vector<std::string> fed_since(int64_t since) {
        const auto r = srv.get(
            "/api/v1/sync/pull?device_id=" + device + "&since_hlc=" + std::to_string(since), owner);
        // The feed's order is kept, as tests compare the whole sequence: a delete that comes too
        // early must show up as a difference.
        std::vector<std::string> out;
        for (const auto& c : r.body["changes"])
            out.push_back(c["table_name"].get<std::string>() + " " +
                          c["operation"].get<std::string>());
        return out;
    }
    // Builds the form by hand so that tests control its bytes, file name and field name. A text
    // field comes before the file, so the server has to find the image by its name rather than
    // take the first part. The part claims to be a PNG whatever `bytes` holds, which lets tests
    // show that the claim does not decide the type.
    Answer upload(const std::string& bytes, const std::string& filename, const std::string& token,
                  const std::string& field = "image") {
        // Each delimiter in the body is this text with two more dashes in front, and the closing
        // one has two behind it as well. The text must not occur in the uploaded bytes, or the
        // file would be cut short there.
        const std::string boundary = "----quilbyBoundary7MA4YWxk";
        const std::string body =
            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nfoto\r\n" +
            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
            "\"; filename=\"" + filename + "\"\r\nContent-Type: image/png\r\n\r\n" + bytes +
            "\r\n--" + boundary + "--\r\n";
        return srv.request_raw(bhttp::verb::post, "/api/v1/uploads/image", body,
                               "multipart/form-data; boundary=" + boundary,
                               {{"Authorization", "Bearer " + token}});
    }

    std::string utara, device;
    json owner_user;
    std::map<std::string, std::string> product_ids;
};

// Changes one variant's stock in four ways, by adjustment, server sale, refund and a device's
// pushed sale, then checks that the history lists them newest first with running totals that add
// up.
TEST_F(Catalogue, EveryStockWriterLeavesItsMovementNewestFirst) {
    const std::string item = item_of(variant, pusat)["id"];
    ASSERT_EQ(adjust({{"variant_id", variant},
                      {"outlet_id", pusat},
                      {"quantity", 10},
                      {"movement_type", "purchase"},
                      {"notes", "kiriman pagi"}},
                     owner, at)
                  .status,
              200);
    const json sold = cash_sale(owner);  // two of the variant, completed on the server
    // Refunding puts the two sold back, so the sale and the refund cancel out in the stock but
    // both stay in the history.
    ASSERT_EQ(srv.post("/api/v1/transactions/" + sold["id"].get<std::string>() + "/refund",
                       {{"reason", "salah input"}}, owner, at)
                  .status,
              200);
    // A sale a device made, pushed with its stock delta.
    const std::string pushed = "dev-sale-1";
    // One push carries the sale, its line and the stock change. The stock change is a delta of -1
    // rather than a new quantity, so it applies on top of whatever the server has by then.
    const auto r = srv.post("/api/v1/sync/push",
                            {{"device_id", device},
                             {"changes",
                              {{{"table_name", "transactions"},
                                {"record_id", pushed},
                                {"operation", "insert"},
                                {"hlc_timestamp", 10},
                                {"change_data",
                                 {{"id", pushed},
                                  {"org_id", owner_user["org_id"]},
                                  {"outlet_id", pusat},
                                  {"user_id", owner_user["id"]},
                                  {"transaction_number", "TRX-KSP-DEV-0001"},
                                  {"status", "completed"},
                                  {"total", 20000},
                                  {"created_at", "2026-01-01T02:00:00.000Z"}}}},
                               // A delta travels with the sale line it belongs to.
                               {{"table_name", "transaction_items"},
                                {"record_id", pushed + "-l0"},
                                {"operation", "insert"},
                                {"hlc_timestamp", 10},
                                {"change_data",
                                 {{"id", pushed + "-l0"},
                                  {"transaction_id", pushed},
                                  {"variant_id", variant},
                                  {"product_name", "Kopi"},
                                  {"quantity", 1},
                                  {"unit_price", 20000},
                                  {"total", 20000}}}},
                               {{"table_name", "inventory_items"},
                                {"record_id", variant + "_" + pusat},
                                {"operation", "update"},
                                {"hlc_timestamp", 10},
                                {"change_data",
                                 {{"variant_id", variant},
                                  {"outlet_id", pusat},
                                  {"delta_qty", -1},
                                  {"reason", "sale"},
                                  {"transaction_id", pushed}}}}}}},
                            owner);
    ASSERT_EQ(r.status, 200) << r.raw;
    ASSERT_TRUE(r.body["conflicts"].empty()) << r.raw;

    struct Expected {
        std::string type;
        double quantity;
    };
    // The reverse of the order in which the steps above ran: the device's sale came last, the
    // purchase first.
    const std::vector<Expected> expected = {
        {"sale", -1}, {"refund", 2}, {"sale", -2}, {"purchase", 10}};
    const json history = movements_of(item);
    // Fatal on purpose, because the loop below indexes `history` by the expected rows.
    ASSERT_EQ(history.size(), expected.size()) << history.dump();
    const double now = stock();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(history[i]["movement_type"], expected[i].type) << i;
        EXPECT_EQ(history[i]["quantity"].get<double>(), expected[i].quantity) << i;
    }
    // Each movement says where the stock stood after it.
    double after = now;
    for (const auto& m : history) {
        EXPECT_EQ(m["quantity_after"].get<double>(), after) << m.dump();
        after -= m["quantity"].get<double>();
    }
    // The device's sale can be traced from its movement: the note holds the transaction number and
    // `device_id` the device that pushed it. The refund's movement refers to the sale it reverses.
    EXPECT_EQ(history[0]["notes"], "TRX-KSP-DEV-0001");
    EXPECT_EQ(history[0]["device_id"], device);
    EXPECT_EQ(history[1]["reference_id"], sold["id"]);
    EXPECT_EQ(history[3]["notes"], "kiriman pagi");
}

// Low means a quantity of zero or less, or a minimum above zero that the quantity does not exceed.
// A minimum of 0 sets no threshold, so 3 in stock with minimum 0 is fine, while 3 with minimum 3
// is low.
TEST_F(Catalogue, LowStockIsAtOrBelowZeroOrAPositiveMinimumLowestFirst) {
    struct Row {
        std::string name;
        double quantity;
        double min_stock;
        bool low;
    };
    const std::vector<Row> rows = {
        {"Habis", 0, 0, true},  {"Aman", 3, 0, false},    {"Pas minimum", 3, 3, true},
        {"Minus", -2, 0, true}, {"Di atas", 4, 3, false}, {"Pecahan", 2.5, 2.5, true},
    };
    std::map<std::string, std::string> names;  // variant -> name
    for (const auto& row : rows) {
        const std::string v = new_product(row.name);
        names[v] = row.name;
        // A new product already stands at zero, and an adjustment by zero is refused, so that row
        // is left as it is.
        if (row.quantity != 0) {
            ASSERT_EQ(
                adjust({{"variant_id", v}, {"outlet_id", utara}, {"quantity", row.quantity}}, owner)
                    .status,
                200);
        }
        const std::string item = item_of(v, utara)["id"];
        ASSERT_EQ(srv.put("/api/v1/inventory/" + item + "/reorder-config",
                          {{"min_stock", row.min_stock}}, owner)
                      .status,
                  200);
    }
    // The GET's own outlet wins over the header's.
    const auto low =
        srv.get("/api/v1/inventory/low-stock?outlet_id=" + utara, owner, {{"X-Outlet-ID", pusat}});
    ASSERT_EQ(low.status, 200) << low.raw;
    std::vector<std::string> listed;
    for (const auto& r : low.body["data"]) {
        EXPECT_EQ(r["outlet_id"], utara);
        // Other products at the outlet may be low too; keeping just the ones made here makes the
        // list comparable.
        if (names.contains(r["variant_id"])) listed.push_back(names[r["variant_id"]]);
    }
    // By rising quantity: -2, 0, 2.5, 3. This differs from the order in which the rows were made,
    // so the sorting is really tested.
    EXPECT_EQ(listed, (std::vector<std::string>{"Minus", "Habis", "Pecahan", "Pas minimum"}));
}

// First the checks on the body, made as the owner, then the rules for a cashier: own outlet, and
// an approval that lasts for one adjustment.
TEST_F(Catalogue, AdjustmentsAreCheckedAndNeedAnApprovalForOthers) {
    struct Case {
        std::string what;
        json body;
        int status;
    };
    const std::vector<Case> cases = {
        {"zero", {{"variant_id", variant}, {"quantity", 0}}, 400},
        {"no quantity", {{"variant_id", variant}}, 400},
        {"text quantity", {{"variant_id", variant}, {"quantity", "5"}}, 400},
        {"a sale", {{"variant_id", variant}, {"quantity", -1}, {"movement_type", "sale"}}, 400},
        {"unknown variant", {{"variant_id", "nope"}, {"quantity", 1}}, 404},
        {"another outlet", {{"variant_id", variant}, {"outlet_id", utara}, {"quantity", 1}}, 400},
        {"signed", {{"variant_id", variant}, {"quantity", -5}, {"movement_type", "waste"}}, 200},
    };
    // The header names the main outlet, which also serves the cases without an `outlet_id`. A body
    // naming another outlet contradicts it and gets 400. The last case shows that a negative
    // quantity is accepted when its type allows it.
    for (const auto& c : cases) EXPECT_EQ(adjust(c.body, owner, at).status, c.status) << c.what;

    // The cashier works at the main outlet only, and needs a grant for each adjustment.
    const json body = {{"variant_id", variant}, {"outlet_id", pusat}, {"quantity", 1}};
    EXPECT_EQ(
        adjust({{"variant_id", variant}, {"outlet_id", utara}, {"quantity", 1}}, cashier).status,
        403);
    const auto refused = adjust(body, cashier);
    EXPECT_EQ(refused.status, 403);
    // The refusal names what needs approving, and the PIN check below must be made for that same
    // name.
    EXPECT_EQ(refused.body["surface"], "inventory.adjust");
    ASSERT_EQ(srv.post("/api/v1/verify-owner-pin",
                       {{"pin", pin_of("Owner")}, {"surface", "inventory.adjust"}}, cashier)
                  .status,
              200);
    // The first adjustment uses the grant up and the second is refused again, so the stock rises
    // by one, not two.
    const double before = stock();
    EXPECT_EQ(adjust(body, cashier).status, 200);
    EXPECT_EQ(adjust(body, cashier).status, 403);
    EXPECT_EQ(stock(), before + 1);
    const std::string item = item_of(variant, pusat)["id"];
    EXPECT_EQ(
        srv.put("/api/v1/inventory/" + item + "/reorder-config", {{"min_stock", -1}}, owner).status,
        400);
    EXPECT_EQ(srv.put("/api/v1/inventory/" + item + "/reorder-config", {{"min_stock", 2}}, cashier)
                  .status,
              403);
}

// A plain delete switches a product off, while a permanent one removes it along with its variant
// and stock rows. Rows that refer to others go first, so a device applying the feed in order does
// not hold a row whose parent is already gone.
TEST_F(Catalogue, DevicesHearOfDeletesAfterWhatTheyFree) {
    const std::string v = new_product("Roti Sisir");
    ASSERT_EQ(adjust({{"variant_id", v}, {"outlet_id", pusat}, {"quantity", 4}}, owner).status,
              200);
    const std::string item = item_of(v, pusat)["id"];
    const std::string id = product_ids["Roti Sisir"];

    int64_t since = feed_position();
    ASSERT_EQ(srv.del("/api/v1/products/" + id, owner).status, 200);
    // Devices hear of an update, not a delete, and the product can still be found, marked
    // inactive.
    EXPECT_EQ(fed_since(since), (std::vector<std::string>{"products update"}));
    const auto inactive = srv.get("/api/v1/products?search=Roti%20Sisir", owner);
    ASSERT_EQ(inactive.body["data"].size(), 1u);
    EXPECT_EQ(inactive.body["data"][0]["is_active"], false);

    // The position is taken again, or the earlier update would show up among the deletes.
    since = feed_position();
    ASSERT_EQ(srv.del("/api/v1/products/" + id + "?permanent=true", owner).status, 200);
    // Stock rows at both outlets, then the variant, then the product.
    EXPECT_EQ(fed_since(since),
              (std::vector<std::string>{"inventory_items delete", "inventory_items delete",
                                        "product_variants delete", "products delete"}));
    EXPECT_TRUE(srv.get("/api/v1/products?search=Roti%20Sisir", owner).body["data"].empty());
    // The history can no longer be reached once its stock row is gone.
    EXPECT_EQ(srv.get("/api/v1/inventory/" + item + "/movements", owner).status, 404);

    // A category's products let go of it before it goes.
    const auto cat =
        srv.post("/api/v1/categories", {{"name", "Roti"}, {"color", "#F59E0B"}}, owner);
    ASSERT_EQ(cat.status, 201) << cat.raw;
    const std::string cid = cat.body["id"];
    new_product("Roti Tawar", {{"category_id", cid}});
    // Taken after the category and its product are made, so that their creation stays out of the
    // comparison.
    since = feed_position();
    ASSERT_EQ(srv.del("/api/v1/categories/" + cid, owner).status, 200);
    EXPECT_EQ(fed_since(since), (std::vector<std::string>{"products update", "categories delete"}));
    // The product outlives its category and is left without one.
    const auto kept = srv.get("/api/v1/products?search=Roti%20Tawar", owner).body["data"][0];
    EXPECT_TRUE(kept["category_id"].is_null());
    EXPECT_TRUE(kept["category_name"].is_null());
}

// Reads all pages of an outlet's price list and checks that no product is missing or repeated on
// the way.
TEST_F(Catalogue, OutletPricesArePagedForTheCallersOwnOutlets) {
    std::set<std::string> ids;
    json americano;
    int64_t pages = 1;
    for (int64_t page = 1; page <= pages; ++page) {
        const auto r =
            srv.get("/api/v1/outlets/" + utara + "/products?page=" + std::to_string(page), owner);
        ASSERT_EQ(r.status, 200) << r.raw;
        // The loop starts out knowing of one page and learns the real number from each answer, so
        // it ends after the last page.
        pages = r.body["total_pages"];
        EXPECT_EQ(r.body["total"], 58);
        for (const auto& row : r.body["data"]) {
            // A set ignores repeats, so a product listed on two pages in place of another would
            // leave fewer than 58 ids.
            ids.insert(row["id"].get<std::string>());
            EXPECT_EQ(row["outlet_id"], utara);
            // Picks out the row with a price of its own for this outlet; the others have null
            // there.
            if (!row["price_override"].is_null()) americano = row;
        }
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(ids.size(), 58u);
    EXPECT_EQ(americano["price_override"], 26000);
    EXPECT_EQ(americano["is_available"], 1);
    EXPECT_EQ(srv.get("/api/v1/outlets/" + utara + "/products", cashier).status, 403);
}

// The type is taken from the first bytes of the file, not from its name or claimed type, and the
// stored name owes nothing to the one sent.
TEST_F(Catalogue, UploadsAreJudgedByTheirBytesAndStoredUnderAnewName) {
    // The signature a PNG file begins with, followed by filler: the server accepts it without a
    // complete image behind it.
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "png-body";
    const auto stored = upload(png, "../../etc/passwd", owner);
    ASSERT_EQ(stored.status, 201) << stored.raw;
    const std::string url = stored.body["url"];
    EXPECT_TRUE(std::regex_match(url, std::regex("/uploads/[0-9a-f]{32}\\.png"))) << url;
    // Fetched without a token. The bytes must come back unchanged and with the type found at
    // upload; `nosniff` tells browsers to keep to that type.
    const auto served = srv.get(url);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.raw, png);
    EXPECT_EQ(served.headers["Content-Type"], "image/png");
    EXPECT_EQ(served.headers["X-Content-Type-Options"], "nosniff");
    // A JPEG named as a PNG is a JPEG.
    const auto jpeg = upload(std::string("\xFF\xD8\xFF\xE0", 4) + "jfif", "foto.png", owner);
    ASSERT_EQ(jpeg.status, 201) << jpeg.raw;
    EXPECT_TRUE(jpeg.body["url"].get<std::string>().ends_with(".jpg"));

    struct Case {
        std::string what;
        std::string bytes;
        std::string field;
        int status;
    };
    // Each case is wrong in one respect. The large one begins as a JPEG and exceeds 5 MiB by its
    // three leading bytes, so its size is what gets it refused. The last is a valid PNG sent in a
    // field other than `image`.
    const std::vector<Case> refused = {
        {"text named .jpg", "bukan gambar", "image", 400},
        {"over 5 MiB", std::string("\xFF\xD8\xFF", 3) + std::string(5 * 1024 * 1024, 'x'), "image",
         413},
        {"another field", png, "file", 400},
    };
    for (const auto& c : refused) {
        const auto r = upload(c.bytes, "a.jpg", owner, c.field);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_TRUE(r.body["error"].is_string()) << c.what;
    }
    // Three names that must not be served: one with an encoded slash leading out of the folder,
    // one not shaped like a stored name, and one with 32 valid hex digits but an extension that
    // uploads are not given here.
    for (const std::string& name :
         std::vector<std::string>{"/uploads/..%2Fserver.db", "/uploads/server.db",
                                  "/uploads/" + std::string(32, 'a') + ".svg"})
        EXPECT_EQ(srv.get(name).status, 404) << name;

    // Others need a grant, used up by one upload.
    EXPECT_EQ(upload(png, "a.png", cashier).status, 403);
    ASSERT_EQ(srv.post("/api/v1/verify-owner-pin",
                       {{"pin", pin_of("Owner")}, {"surface", "products.upload_image"}}, cashier)
                  .status,
              200);
    // The first upload after the approval spends it, so the same request straight after is refused
    // again.
    EXPECT_EQ(upload(png, "a.png", cashier).status, 201);
    EXPECT_EQ(upload(png, "a.png", cashier).status, 403);
}

}  // namespace
}  // namespace quilby::server::testing
