// Purchase orders over real HTTP: the approval that asks a PIN of every role and uses it once,
// the steps each status allows, the sums, and deliveries that raise stock in the material's
// unit and book what arrived.
#include "server/supply/supply_fixture.hpp"

namespace quilby::server::testing {
namespace {

class PurchaseOrders : public SupplyFixture {
  protected:
    // The base SetUp goes first because the helpers called after it use what the fixture prepares.
    // Both materials are made without a stock, so the tests count deliveries up from 0.
    void SetUp() override {
        SupplyFixture::SetUp();
        vendor = supplier("CV Sumber Pangan");
        flour = material("Tepung Terigu", "gram", 12)["id"];
        eggs = material("Telur", "pcs", 2000)["id"];
    }
    std::string vendor, flour, eggs;
};

TEST_F(PurchaseOrders, ApprovalTakesAPinGrantFromEveryRoleAndUsesItOnce) {
    // Two orders are needed: the first uses the grant, and the second shows that nothing is left
    // of it.
    const json first = order(vendor, {{flour, 1, "kg", 12000}}, manager);
    const json second = order(vendor, {{eggs, 30, "pcs", 2000}}, manager);
    const std::string a = first["id"], b = second["id"];
    EXPECT_EQ(first["status"], "draft");
    EXPECT_EQ(first["payment_status"], "unpaid");
    EXPECT_TRUE(first["po_number"].get<std::string>().starts_with("PO-KSP-")) << first;

    // Not even the owner passes without the PIN, nor with a grant left for another action.
    EXPECT_EQ(step(a, "approve", owner).status, 403);
    // The PIN is right but given for another surface, so it is accepted and still does not open
    // the approval.
    ASSERT_EQ(verify_pin(security_pin, owner, {{"surface", "products.save"}}), 200);
    EXPECT_EQ(step(a, "approve", owner).status, 403);
    EXPECT_EQ(verify_pin("000000", owner), 422);
    EXPECT_EQ(step(a, "approve", owner).status, 403) << "a wrong PIN leaves no grant";

    ASSERT_EQ(verify_pin(security_pin, owner), 200);
    const auto approved = step(a, "approve", owner);
    ASSERT_EQ(approved.status, 200) << approved.raw;
    EXPECT_EQ(approved.body["status"], "approved");
    // One PIN entry approves one order. A grant that outlived its use would let this second order
    // through.
    EXPECT_EQ(step(b, "approve", owner).status, 403) << "the grant was used up";

    // A cashier approves with a manager's own PIN, which is the same rule.
    ASSERT_EQ(verify_pin("864200", cashier), 200);
    EXPECT_EQ(step(b, "approve", cashier).status, 200);
    // The name recorded is that of the cashier who sent the approval, not of the manager whose PIN
    // was typed.
    EXPECT_EQ(read_order(b)["approved_by_name"],
              srv.login("kasir@kopisenja.test", "senja-kasir-2024")["user"]["name"]);
}

TEST_F(PurchaseOrders, EachStatusAllowsOnlyItsSteps) {
    const std::string id = order(vendor, {{flour, 2, "kg", 12000}}, owner)["id"];
    const std::string line = read_order(id)["items"][0]["id"];
    // Tries the three steps that a draft must refuse; approve is missing because a draft allows
    // it. Receive gets a proper line and quantity, so that its 409 comes from the status and not
    // from an empty delivery.
    auto refused_in = [&](const char* status) {
        for (const char* action : {"order", "cancel", "receive"}) {
            json body = std::string(action) == "receive"
                            ? json{{"items", {{{"item_id", line}, {"received_qty", 1}}}}}
                            : json::object();
            EXPECT_EQ(step(id, action, owner, body).status, 409) << action << " in " << status;
        }
    };
    refused_in("draft");
    ASSERT_EQ(verify_pin(security_pin, owner), 200);
    ASSERT_EQ(step(id, "approve", owner).status, 200);
    // A fresh grant before the second approval, so that the answer is 409 for the status and not
    // 403 for a missing PIN.
    ASSERT_EQ(verify_pin(security_pin, owner), 200);
    EXPECT_EQ(step(id, "approve", owner).status, 409) << "approved twice";
    // Once approved, an order can be neither deleted nor given new lines. The draft at the end of
    // this test shows that deleting is allowed before that.
    EXPECT_EQ(srv.del("/api/v1/purchase-orders/" + id, owner, at_pusat).status, 409);
    EXPECT_EQ(
        srv.post("/api/v1/purchase-orders/" + id + "/items",
                 {{"ingredient_id", eggs}, {"quantity", 1}, {"unit", "pcs"}, {"unit_cost", 1}},
                 owner, at_pusat)
            .status,
        409)
        << "lines change only in a draft";
    // Approval alone does not open the order for deliveries; the order step has to come between.
    EXPECT_EQ(
        step(id, "receive", owner, {{"items", {{{"item_id", line}, {"received_qty", 1}}}}}).status,
        409)
        << "approved, not ordered";
    ASSERT_EQ(step(id, "order", owner).status, 200);
    EXPECT_EQ(step(id, "cancel", owner).status, 409) << "an ordered PO is not cancelled";

    // A second order, because the first is already ordered and past cancelling. Approved but not
    // yet ordered is the status from which cancel works.
    const std::string other = order(vendor, {{eggs, 1, "pcs", 2000}}, owner)["id"];
    ASSERT_EQ(verify_pin(security_pin, owner), 200);
    ASSERT_EQ(step(other, "approve", owner).status, 200);
    const auto cancelled = step(other, "cancel", owner);
    EXPECT_EQ(cancelled.body["status"], "cancelled");
    const json delivery = {
        {"items", {{{"item_id", read_order(other)["items"][0]["id"]}, {"received_qty", 1}}}}};
    // Cancelled is final. The delivery names a real line, so receive has no other reason to
    // refuse.
    for (const char* action : {"order", "approve", "receive"})
        EXPECT_EQ(step(other, action, owner, delivery).status, 409) << action;

    // An order without lines is allowed as a draft.
    const std::string draft = order(vendor, {}, owner)["id"];
    EXPECT_EQ(srv.del("/api/v1/purchase-orders/" + draft, owner, at_pusat).status, 200);
    EXPECT_EQ(srv.get("/api/v1/purchase-orders/" + draft, owner).status, 404);
}

TEST_F(PurchaseOrders, SumsAreRecomputedFromTheLines) {
    // Line totals are quantity times unit cost: 2.5 × 12000 = 30000 and 10 × 1999.6 = 19996,
    // together 49996. Tax is added and the discount taken off, which gives 52996.
    const json po = order(vendor, {{flour, 2.5, "kg", 12000}, {eggs, 10, "pcs", 1999.6}}, owner,
                          {{"tax_amount", 5000}, {"discount_amount", 2000}});
    EXPECT_EQ(po["items"][0]["total"], 30000);
    EXPECT_EQ(po["items"][1]["total"], 19996);
    EXPECT_EQ(po["subtotal"], 49996);
    EXPECT_EQ(po["total"], 49996 + 5000 - 2000);
    const auto removed =
        srv.post("/api/v1/purchase-orders/" + po["id"].get<std::string>() + "/items/" +
                     po["items"][0]["id"].get<std::string>() + "/remove",
                 json::object(), owner, at_pusat);
    ASSERT_EQ(removed.status, 200) << removed.raw;
    EXPECT_EQ(removed.body["subtotal"], 19996);
    // Removing the flour line takes its 30000 out of the subtotal, while tax and discount stay as
    // typed: 19996 + 5000 - 2000 = 22996.
    EXPECT_EQ(removed.body["total"], 19996 + 5000 - 2000);
    EXPECT_EQ(removed.body["items"].size(), 1u);
}

TEST_F(PurchaseOrders, TwoDeliveriesRaiseStockInTheMaterialsUnitAndBookWhatArrived) {
    // Both lines are bought in another unit than the material is kept in, kilograms for grams and
    // dozens for pieces, so each delivery has to convert.
    const json po = order(vendor, {{flour, 2, "kg", 12000}, {eggs, 3, "lusin", 24000}}, manager);
    const std::string id = po["id"], number = po["po_number"];
    const std::string kg = po["items"][0]["id"], dozen = po["items"][1]["id"];
    release(id, manager);

    // A line with 0 is accepted as long as another line brings something, and its blank batch
    // number is no error. The eggs line stays open and the order becomes partial.
    auto first = step(id, "receive", manager,
                      {{"items",
                        {{{"item_id", kg},
                          {"received_qty", 1.5},
                          {"batch_number", "TG-01"},
                          {"expiry_date", "2029-09-30"}},
                         {{"item_id", dozen}, {"received_qty", 0}, {"batch_number", ""}}}}});
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_EQ(first.body["status"], "partial");
    // The order line counts in the unit it was ordered in, 1.5 kg, while the stock below counts
    // 1500 grams.
    EXPECT_EQ(first.body["items"][0]["received_qty"], 1.5);
    EXPECT_EQ(first.body["items"][1]["received_qty"], 0);
    // A fixed date can be expected because the server runs on the test's clock.
    EXPECT_EQ(first.body["received_date"], "2029-03-01");
    EXPECT_EQ(stock(flour), 1500) << "kilograms arrive as grams";
    EXPECT_EQ(stock(eggs), 0);
    const json moved = history(flour)[0];
    EXPECT_EQ(moved["movement_type"], "receive");
    EXPECT_EQ(moved["quantity"], 1500);
    EXPECT_EQ(moved["unit"], "gram");
    EXPECT_EQ(moved["batch_number"], "TG-01");
    EXPECT_EQ(moved["expiry_date"], "2029-09-30");
    // The movement carries the order number, which ties the stock history back to the purchase.
    EXPECT_EQ(moved["reference"], number);
    // 12000 per kg over 1000 grams. Quantity and price must be converted together, or the value of
    // the stock would be off by the factor.
    EXPECT_EQ(moved["unit_cost"], 12) << "the price per gram";

    // The second delivery brings the rest of each line.
    auto second = step(id, "receive", manager,
                       {{"items",
                         {{{"item_id", kg}, {"received_qty", 0.5}, {"batch_number", "TG-02"}},
                          {{"item_id", dozen}, {"received_qty", 3}, {"expiry_date", ""}}}}});
    ASSERT_EQ(second.status, 200) << second.raw;
    // The order turns to received when both lines have their full quantity.
    EXPECT_EQ(second.body["status"], "received");
    EXPECT_EQ(stock(flour), 2000);
    EXPECT_EQ(stock(eggs), 36) << "three dozen are 36 pieces";
    // Each delivery writes a movement with its own batch, and the newest comes first.
    EXPECT_EQ(history(flour)[0]["batch_number"], "TG-02");
    EXPECT_EQ(
        step(id, "receive", manager, {{"items", {{{"item_id", kg}, {"received_qty", 1}}}}}).status,
        409)
        << "a received order takes no more";

    // One entry per delivery, each at what arrived: 1.5 kg, then 0.5 kg and three dozen.
    const auto entries = journals("purchase_receipt");
    ASSERT_EQ(entries.size(), 2u);
    // The first entry is 1.5 × 12000 = 18000. The second is 0.5 × 12000 + 3 × 24000 = 78000, one
    // pair of lines for the whole delivery and not one for each material.
    EXPECT_EQ(lines_of(entries[0]), (Lines{{"1400", {18000, 0}}, {"2100", {0, 18000}}}));
    EXPECT_EQ(lines_of(entries[1]), (Lines{{"1400", {78000, 0}}, {"2100", {0, 78000}}}));
}

TEST_F(PurchaseOrders, ADeliveryRefusesWhatCannotBeReceived) {
    // Kept in millilitres but ordered by the bottle, a pair without a conversion. The refusals
    // come first, and the last part receives it.
    const std::string syrup = material("Sirup", "ml", 30)["id"];
    const json po = order(vendor, {{syrup, 4, "botol", 45000}, {eggs, 10, "pcs", 2000}}, owner);
    const std::string id = po["id"];
    release(id, owner);
    const std::string bottles = po["items"][0]["id"];

    // A null "error" means that only the status is checked.
    struct Case {
        const char* what;
        json items;
        int status;
        const char* error;
    };
    // A negative quantity or a date in another form is 400. A well-formed delivery that brings
    // nothing, or names a line this order does not have, is 422.
    const std::vector<Case> cases = {
        {"nothing above 0", json::array({{{"item_id", bottles}, {"received_qty", 0}}}), 422,
         "Tidak ada barang yang diterima"},
        {"an empty list", json::array(), 422, "Tidak ada barang yang diterima"},
        {"a negative quantity", json::array({{{"item_id", bottles}, {"received_qty", -1}}}), 400,
         nullptr},
        {"another order's line", json::array({{{"item_id", "nope"}, {"received_qty", 1}}}), 422,
         nullptr},
        {"a date that is none",
         json::array({{{"item_id", bottles}, {"received_qty", 1}, {"expiry_date", "31/12/2029"}}}),
         400, nullptr},
    };
    for (const auto& c : cases) {
        const auto r = step(id, "receive", owner, {{"items", c.items}});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw;
        // Keeps a null pointer out of the comparison, which would try to read it as text.
        if (c.error) {
            EXPECT_EQ(r.body["error"], c.error) << c.what;
        }
    }
    // Neither the status nor the books may move on a refused delivery, and the order must still be
    // open for the real one below.
    EXPECT_EQ(read_order(id)["status"], "ordered") << "nothing was received";
    EXPECT_TRUE(journals("purchase_receipt").empty());

    // Bottles have no factor to millilitres: the stock takes the number as it is, noted.
    const auto r =
        step(id, "receive", owner, {{"items", {{{"item_id", bottles}, {"received_qty", 2}}}}});
    ASSERT_EQ(r.status, 200) << r.raw;
    // Two bottles raise the stock by 2, not by some guessed volume.
    EXPECT_EQ(stock(syrup), 2);
    const json moved = history(syrup)[0];
    EXPECT_EQ(moved["quantity"], 2);
    // Looks for one phrase of the note, so the wording around it may change without breaking the
    // test.
    EXPECT_NE(moved["notes"].get<std::string>().find("tidak terkonversi"), std::string::npos)
        << moved;
}

TEST_F(PurchaseOrders, ListsSearchAndFilterTheOutletsOrders) {
    const std::string other = supplier("UD Kopi Nusantara");
    const json a = order(vendor, {{flour, 1, "kg", 12000}}, owner, {{"notes", "untuk roti"}});
    const json b = order(other, {{eggs, 1, "pcs", 2000}}, owner);
    // Sets the two apart by status: b is now ordered, a is still a draft.
    release(b["id"], owner);
    // Keeps the order of the answer, which the first check relies on. The outlet is fixed to
    // pusat, and "query" adds further filters.
    auto list = [&](const std::string& query) {
        const auto r = srv.get("/api/v1/purchase-orders?outlet_id=" + pusat + query, owner);
        EXPECT_EQ(r.status, 200) << r.raw;
        std::vector<std::string> numbers;
        for (const auto& o : r.body["data"]) numbers.push_back(o["po_number"]);
        return numbers;
    };
    const std::string na = a["po_number"], nb = b["po_number"];
    EXPECT_EQ(list(""), (std::vector<std::string>{nb, na})) << "newest first";
    EXPECT_EQ(list("&status=ordered"), std::vector<std::string>{nb});
    // The search reaches the supplier's name whatever its case, then the notes, then the order
    // number in the next two checks.
    EXPECT_EQ(list("&search=nusantara"), std::vector<std::string>{nb});
    EXPECT_EQ(list("&search=roti"), std::vector<std::string>{na});
    EXPECT_EQ(list("&search=" + na), std::vector<std::string>{na});
    const auto utara_list = srv.get("/api/v1/purchase-orders?outlet_id=" + utara, owner);
    // Both orders belong to pusat, so the other outlet's list must be empty.
    EXPECT_EQ(utara_list.body["total"], 0);

    // A supplier or material of another outlet has no place on this outlet's order.
    const std::string theirs = supplier("Toko Utara", "", utara);
    // The supplier exists and the owner may see it, yet it belongs to utara, so an order at pusat
    // refuses it.
    EXPECT_EQ(
        srv.post("/api/v1/purchase-orders", {{"supplier_id", theirs}}, owner, at_pusat).status,
        422);
    EXPECT_EQ(srv.post("/api/v1/purchase-orders", json::object(), owner, at_pusat).body["error"],
              "Supplier wajib dipilih");
}

}  // namespace
}  // namespace quilby::server::testing
