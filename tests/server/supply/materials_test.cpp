// Raw materials over real HTTP: the direction each movement type moves the stock, what each
// books, an edit that leaves the stock alone, the list's filters and the movement history, the
// categories with their counts, and the outlet a material belongs to.
#include "server/supply/supply_fixture.hpp"

namespace quilby::server::testing {
namespace {

class Materials : public SupplyFixture {};

TEST_F(Materials, EachTypeMovesTheStockItsWayAndBooksWhatItShould) {
    // One movement and what it must do. "typed" is the quantity as sent, "moved" the signed change
    // expected in the stock, and "books" the journal lines by account.
    struct Case {
        const char* type;
        double typed;
        json unit_cost;  // null: not sent
        double moved;
        Lines books;  // empty: no entry
    };
    // The material: 100 gram at 40 a gram.
    const std::vector<Case> cases = {
        {"receive", -5, 45, 5, {}},
        {"use", 5, nullptr, -5, {}},
        {"waste", -4, nullptr, -4, {{"5100", {160, 0}}, {"1400", {0, 160}}}},
        {"return", 3, nullptr, -3, {{"2100", {120, 0}}, {"1400", {0, 120}}}},
        {"return", 2, 55, -2, {{"2100", {110, 0}}, {"1400", {0, 110}}}},
        {"adjust", -3, nullptr, -3, {{"5200", {120, 0}}, {"1400", {0, 120}}}},
        {"adjust", 2.5, nullptr, 2.5, {{"1400", {100, 0}}, {"5200", {0, 100}}}},
    };
    for (const auto& c : cases) {
        // A material of its own for each case, so that all start from 100 and the newest history
        // row belongs to this movement.
        const std::string id = material(std::string("Gula ") + c.type, "gram", 40, 100)["id"];
        json body = {{"movement_type", c.type}, {"quantity", c.typed}, {"notes", "cek"}};
        // The key is left out, not sent as null, so the booking has to fall back on the material's
        // own cost.
        if (!c.unit_cost.is_null()) body["unit_cost"] = c.unit_cost;
        const auto r = adjust(id, body);
        ASSERT_EQ(r.status, 200) << c.type << ": " << r.raw;
        EXPECT_DOUBLE_EQ(stock(id), 100 + c.moved) << c.type << " " << c.typed;
        // The history holds the opening stock too, so the movement under test is row 0, the
        // newest.
        const json m = history(id)[0];
        EXPECT_EQ(m["movement_type"], c.type);
        EXPECT_DOUBLE_EQ(m["quantity"].get<double>(), c.moved);
        EXPECT_EQ(m["notes"], "cek");
        EXPECT_DOUBLE_EQ(m["stock_after"].get<double>(), 100 + c.moved);
        if (c.books.empty()) {
            // Receive and use must leave the key out altogether; a null journal_id would fail
            // here.
            EXPECT_FALSE(r.body.contains("journal_id")) << c.type;
            continue;
        }
        ASSERT_TRUE(r.body.contains("journal_id")) << c.type;
        // The entry is read back by its id, which shows that it was stored and not just named in
        // the answer.
        const auto entry = srv.get(
            "/api/v1/accounting/journals/" + r.body["journal_id"].get<std::string>(), owner);
        ASSERT_EQ(entry.status, 200) << entry.raw;
        EXPECT_EQ(lines_of(entry.body), c.books) << c.type << " " << c.typed;
        EXPECT_EQ(entry.body["source_type"], "ingredient_movement");
    }
    // Only waste, returns and adjustments booked.
    const auto booked =
        srv.get("/api/v1/accounting/journals?per_page=500&source_type=ingredient_movement", owner);
    // One waste, two returns and two adjustments make 5. The count would also show an entry booked
    // by a receive or a use although its answer named none.
    EXPECT_EQ(booked.body["total"], 5);
}

TEST_F(Materials, AMovementNeedsAKnownTypeAndAQuantity) {
    const std::string id = material("Garam", "gram", 5, 10)["id"];
    // Two types that are not offered, a missing quantity, a quantity sent as text, an adjustment
    // by 0 and a negative unit cost.
    for (const json& body :
         {json{{"movement_type", "transfer"}, {"quantity", 1}},
          json{{"movement_type", "steal"}, {"quantity", 1}}, json{{"movement_type", "use"}},
          json{{"movement_type", "use"}, {"quantity", "2"}},
          json{{"movement_type", "adjust"}, {"quantity", 0}},
          json{{"movement_type", "receive"}, {"quantity", 1}, {"unit_cost", -1}}}) {
        const auto r = adjust(id, body);
        // Either code will do: what matters is the refusal, and the checks after the loop show
        // that it left no trace.
        EXPECT_TRUE(r.status == 400 || r.status == 422) << body << ": " << r.raw;
    }
    // Stock and history are checked together, since a refused movement could change one without
    // the other. The single row is the opening stock of 10.
    EXPECT_EQ(stock(id), 10);
    EXPECT_EQ(history(id).size(), 1u) << "only the opening stock";
}

TEST_F(Materials, AnEditAfterAReceiptKeepsTheStock) {
    const std::string vendor = supplier("CV Susu Segar");
    // Created with stock 0, which writes no opening movement. The count of 1 at the end therefore
    // means the receipt alone.
    const json milk = material("Susu", "ml", 20, 0, {{"min_stock", 500}});
    const std::string id = milk["id"];
    const json po = order(vendor, {{id, 2, "liter", 36000}}, owner);
    // Takes the draft on to the ordered status, without which the delivery below would be refused.
    release(po["id"], owner);
    ASSERT_EQ(step(po["id"], "receive", owner,
                   {{"items", {{{"item_id", po["items"][0]["id"]}, {"received_qty", 2}}}}})
                  .status,
              200);
    // Two litres arrive as 2000 ml, the unit the material is kept in.
    ASSERT_EQ(stock(id), 2000);

    // The page sends the row back whole, stock included.
    json edited = material_row(id);
    edited["name"] = "Susu UHT";
    // A stale stock, as from a page opened before the receipt. Were it saved, the 2000 ml just
    // received would shrink to 5.
    edited["current_stock"] = 5;
    edited["cost_per_unit"] = 22;
    edited["supplier_id"] = vendor;
    const auto r = srv.put("/api/v1/ingredients/" + id, edited, owner, at_pusat);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["name"], "Susu UHT");
    EXPECT_EQ(r.body["current_stock"], 2000);
    EXPECT_EQ(r.body["cost_per_unit"], 22);
    EXPECT_EQ(r.body["supplier_name"], "CV Susu Segar");
    // 2000 ml at the new cost of 22 make 44000, so the value follows the edited price and the kept
    // stock.
    EXPECT_EQ(r.body["stock_value"], 44000);
    // 2000 is above the minimum of 500; the 5 that was sent would have raised the flag.
    EXPECT_EQ(r.body["is_low_stock"], false);
    EXPECT_EQ(history(id).size(), 1u) << "an edit is no movement";
}

TEST_F(Materials, TheListFiltersFlagsLowStockAndScopesTheOutlet) {
    const auto c = srv.post("/api/v1/ingredient-categories", {{"name", "Bumbu"}}, owner);
    ASSERT_EQ(c.status, 201) << c.raw;
    // No colour was sent, so this is the default.
    EXPECT_EQ(c.body["color"], "#6B7280");
    const std::string spices = c.body["id"];
    // Stock against minimum decides the low flag: 200 under 500 is low, 900 over 500 is not, and 3
    // under 5 is. Beras has no category but a SKU, which the category filter and the search use
    // below.
    material("Bawang Merah", "gram", 30, 200, {{"min_stock", 500}, {"category_id", spices}});
    material("Bawang Putih", "gram", 35, 900, {{"min_stock", 500}, {"category_id", spices}});
    material("Beras", "kg", 14000, 3, {{"min_stock", 5}, {"sku", "BRS-01"}});
    // Returns the names in the order of the answer, so the comparisons check the order as well as
    // the content. An empty token stands for the owner.
    auto names = [&](const std::string& query, const std::string& token = {}) {
        const auto r = srv.get("/api/v1/ingredients?outlet_id=" + pusat + query,
                               token.empty() ? owner : token);
        EXPECT_EQ(r.status, 200) << r.raw;
        std::vector<std::string> out;
        for (const auto& m : r.body["data"]) out.push_back(m["name"]);
        return out;
    };
    EXPECT_EQ(names(""), (std::vector<std::string>{"Bawang Merah", "Bawang Putih", "Beras"}));
    EXPECT_EQ(names("&low_stock=true"), (std::vector<std::string>{"Bawang Merah", "Beras"}));
    // Filters narrow each other: Bawang Putih matches the search but is not low, and Beras is low
    // but does not match.
    EXPECT_EQ(names("&low_stock=true&search=bawang"), std::vector<std::string>{"Bawang Merah"});
    EXPECT_EQ(names("&category_id=" + spices),
              (std::vector<std::string>{"Bawang Merah", "Bawang Putih"}));
    // "BRS" does not occur in the name Beras, so this match can come from the SKU alone.
    EXPECT_EQ(names("&search=BRS"), std::vector<std::string>{"Beras"});
    const auto page = srv.get("/api/v1/ingredients?outlet_id=" + pusat + "&search=beras", owner);
    // 3 kg at 14000.
    EXPECT_EQ(page.body["data"][0]["stock_value"], 42000);
    EXPECT_EQ(page.body["data"][0]["is_low_stock"], true);

    const auto cats = srv.get("/api/v1/ingredient-categories", owner);
    ASSERT_TRUE(cats.body.is_array()) << cats.raw;
    ASSERT_EQ(cats.body.size(), 1u);
    EXPECT_EQ(cats.body[0]["ingredient_count"], 2);
    // A category still in use may be deleted. Its two materials stay in the list and merely lose
    // the link.
    ASSERT_EQ(srv.del("/api/v1/ingredient-categories/" + spices, owner).status, 200);
    EXPECT_EQ(names("&search=bawang").size(), 2u);
    const auto row = srv.get("/api/v1/ingredients?outlet_id=" + pusat + "&search=merah", owner);
    EXPECT_TRUE(row.body["data"][0]["category_id"].is_null()) << "the material lost its category";

    // KSU keeps its own materials; the cashier works only at KSP.
    const auto theirs =
        srv.post("/api/v1/ingredients", {{"name", "Kopi Utara"}}, owner, {{"X-Outlet-ID", utara}});
    ASSERT_EQ(theirs.status, 201) << theirs.raw;
    // No unit was sent, so gram is the default.
    EXPECT_EQ(theirs.body["unit"], "gram");
    EXPECT_EQ(names("&search=Utara").size(), 0u);
    const std::string their_id = theirs.body["id"];
    // A single record of an outlet the cashier does not work at is answered 404, as if it did not
    // exist, for reading and for moving stock alike. Asking for that outlet's list by its id is
    // 403 instead.
    EXPECT_EQ(srv.get("/api/v1/ingredients/" + their_id, cashier).status, 404);
    EXPECT_EQ(srv.post("/api/v1/ingredients/" + their_id + "/adjust",
                       {{"movement_type", "receive"}, {"quantity", 1}}, cashier)
                  .status,
              404);
    EXPECT_EQ(srv.get("/api/v1/ingredients?outlet_id=" + utara, cashier).status, 403);
}

TEST_F(Materials, TheHistoryIsNewestFirstWithUnitAndReference) {
    const std::string id = material("Kopi Arabika", "gram", 300, 1000)["id"];
    ASSERT_EQ(adjust(id, {{"movement_type", "use"}, {"quantity", 18}}).status, 200);
    // Moves the server's clock on, so that the receipt is later than the use and newest first has
    // something to sort by.
    srv.advance_clock(60);
    ASSERT_EQ(adjust(id, {{"movement_type", "receive"},
                          {"quantity", 500},
                          {"unit_cost", 290},
                          {"batch_number", "ARB-7"}})
                  .status,
              200);
    const json h = history(id);
    ASSERT_EQ(h.size(), 3u);
    std::vector<std::string> order;
    for (const auto& m : h)
        order.push_back(m["movement_type"].get<std::string>() + " " + m["quantity"].dump());
    EXPECT_EQ(order, (std::vector<std::string>{"receive 500", "use -18", "receive 1000"}));
    EXPECT_EQ(h[0]["unit"], "gram");
    EXPECT_EQ(h[0]["ingredient_unit"], "gram");
    EXPECT_EQ(h[0]["ingredient_name"], "Kopi Arabika");
    EXPECT_EQ(h[0]["batch_number"], "ARB-7");
    EXPECT_EQ(h[0]["unit_cost"], 290);
    // Nothing but the presence of the key is asked here, since a movement typed in by hand has no
    // order to refer to.
    EXPECT_TRUE(h[0].contains("reference"));
    EXPECT_EQ(h[2]["notes"], "Stok awal");

    // The history outlives the material.
    ASSERT_EQ(srv.del("/api/v1/ingredients/" + id, owner, at_pusat).status, 200);
    const auto all = srv.get("/api/v1/ingredient-movements?outlet_id=" + pusat, owner);
    // The name must still be readable from the movement although the material itself answers 404
    // right after.
    EXPECT_EQ(all.body["data"][0]["ingredient_name"], "Kopi Arabika");
    EXPECT_EQ(srv.get("/api/v1/ingredients/" + id, owner).status, 404);
}

}  // namespace
}  // namespace quilby::server::testing
