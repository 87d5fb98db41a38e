// Recipes over real HTTP: a line's cost through each pair of units that converts by itself,
// through a manual factor, and none where the units do not meet; the lists by product and of
// every product.
#include "server/supply/supply_fixture.hpp"

namespace quilby::server::testing {
namespace {

class Recipes : public SupplyFixture {
  protected:
    // Makes a product to hang recipe lines on and returns its id. The price is needed to create it
    // and plays no part in the line costs.
    std::string new_product(const std::string& name) {
        const auto r = srv.post("/api/v1/products", {{"name", name}, {"price", 20000}}, owner);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body["id"];
    }
    // Returns the answer unchecked, since some callers expect a refusal.
    Answer add(const json& body) { return srv.post("/api/v1/recipes", body, owner); }
};

TEST_F(Recipes, ALineCostsItsQuantityInTheMaterialsUnit) {
    const std::string product = new_product("Nasi Goreng Spesial");
    // The material's unit and cost per that unit, then what the recipe line asks for and what it
    // must cost.
    struct Case {
        const char* material_unit;
        double cost;
        const char* unit;
        double quantity;
        json factor;     // sent as conversion_factor when not null
        json line_cost;  // null: the units do not convert
    };
    // The quantity is turned into the material's unit and then priced. 0.2 kg is 200 gram at 50,
    // so 10000. A sdm counts as 15 ml or 15 gram: 2 sdm of a kg material are 0.03 kg at 14000, so
    // 420. A sdt counts as 5: 2 × 5 × 50 = 500. 3 pcs are a quarter of a lusin, so 6000. A unit
    // equal to the material's, such as siung, needs no conversion. Spoons convert to grams but not
    // back.
    const std::vector<Case> cases = {
        {"gram", 50, "gram", 3, nullptr, 150},
        {"gram", 50, "kg", 0.2, nullptr, 10000},
        {"kg", 14000, "gram", 250, nullptr, 3500},
        {"gram", 50, "ons", 1, nullptr, 5000},
        {"gram", 50, "mg", 500, nullptr, 25},
        {"liter", 20000, "ml", 150, nullptr, 3000},
        {"ml", 30, "cl", 2, nullptr, 600},
        {"ml", 30, "sdm", 1, nullptr, 450},
        {"gram", 50, "sdt", 2, nullptr, 500},
        {"kg", 14000, "sdm", 2, nullptr, 420},
        {"pcs", 2000, "lusin", 1, nullptr, 24000},
        {"lusin", 24000, "pcs", 3, nullptr, 6000},
        {"siung", 500, "siung", 3, nullptr, 1500},
        // Grams are not spoons, and a bottle is no weight without a factor.
        {"sdm", 100, "gram", 10, nullptr, nullptr},
        {"kg", 14000, "botol", 2, nullptr, nullptr},
        {"ml", 30, "gram", 10, nullptr, nullptr},
        // Ten bottles make a kilogram: a bottle is 0.1 kg.
        {"kg", 14000, "botol", 2, 0.1, 2800},
        // A factor that is not above 0 is no factor.
        {"kg", 14000, "botol", 2, 0, nullptr},
        {"kg", 14000, "botol", 2, -0.5, nullptr},
    };
    for (const auto& c : cases) {
        // The factor is part of the name because four cases share kg and botol; without it their
        // materials would have the same name.
        const std::string what = std::string(c.unit) + " of " + c.material_unit + " " +
                                 (c.factor.is_null() ? "" : c.factor.dump());
        const std::string m =
            material("Bahan " + what, c.material_unit, c.cost)["id"].get<std::string>();
        json body = {{"product_id", product},
                     {"ingredient_id", m},
                     {"quantity", c.quantity},
                     {"unit", c.unit}};
        if (!c.factor.is_null()) body["conversion_factor"] = c.factor;
        const auto r = add(body);
        ASSERT_EQ(r.status, 201) << what << ": " << r.raw;
        // Compares null with null where units do not meet. Such a line is still saved with 201; it
        // just has no cost, and must not show 0.
        EXPECT_EQ(r.body["line_cost"], c.line_cost) << what;
        EXPECT_EQ(r.body["ingredient_unit"], c.material_unit);
        // A factor of 0 or below is not refused either but dropped, so the line reads as if none
        // had been sent.
        if (!c.factor.is_null() && c.factor.get<double>() <= 0) {
            EXPECT_TRUE(r.body["conversion_factor"].is_null()) << what;
        }
    }
    const auto lines = srv.get("/api/v1/recipes?product_id=" + product, owner);
    ASSERT_TRUE(lines.body.is_array()) << lines.raw;
    // All cases went onto one product, so each of them must appear here, those without a cost
    // included.
    EXPECT_EQ(lines.body.size(), cases.size());
    EXPECT_EQ(lines.body[0]["sort_order"], 0);
    EXPECT_EQ(lines.body[1]["sort_order"], 1) << "lines keep the order they were added in";
}

TEST_F(Recipes, LinesAreEditedAndListedForEveryProduct) {
    const std::string tea = new_product("Es Teh"), coffee = new_product("Kopi Susu");
    const std::string sugar = material("Gula Pasir", "kg", 16000, 5)["id"];
    const std::string milk = material("Susu Cair", "liter", 18000)["id"];
    const auto line = add({{"product_id", tea},
                           {"ingredient_id", sugar},
                           {"quantity", 2},
                           {"unit", "sdm"},
                           {"notes", "cair dulu"}});
    ASSERT_EQ(line.status, 201) << line.raw;
    // 2 sdm are 30 gram, 0.03 kg at 16000, so 480.
    EXPECT_EQ(line.body["line_cost"], 480);
    EXPECT_EQ(line.body["ingredient_stock"], 5);
    EXPECT_EQ(line.body["cost_per_unit"], 16000);
    // Sent without a unit on purpose; the list further down shows which one it was given.
    ASSERT_EQ(add({{"product_id", coffee}, {"ingredient_id", milk}, {"quantity", 100}}).status,
              201);

    // To a unit without a conversion, then its factor: 20 glasses to a kilogram.
    const std::string id = line.body["id"];
    // Edits the sugar line. The bodies below differ in what they leave out, which shows that
    // missing fields keep their value.
    auto put = [&](const json& body) { return srv.put("/api/v1/recipes/" + id, body, owner); };
    // "gelas" has no conversion to kg, and the null factor gives none by hand, so the cost becomes
    // unknown.
    auto r = put({{"quantity", 1},
                  {"unit", "gelas"},
                  {"conversion_factor", nullptr},
                  {"notes", "cair dulu"},
                  {"sort_order", 0}});
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_TRUE(r.body["line_cost"].is_null());
    // Sends the factor alone. Quantity 1, unit and notes stay from the edit before, so the cost is
    // 1 × 0.05 × 16000 = 800.
    r = put({{"conversion_factor", 1.0 / 20}});
    EXPECT_EQ(r.body["line_cost"], 800);
    EXPECT_EQ(r.body["notes"], "cair dulu");
    // A quantity of 0 and an empty unit are refused on an edit, although a field that is absent is
    // fine.
    EXPECT_EQ(put({{"quantity", 0}}).status, 422);
    EXPECT_EQ(put({{"unit", ""}}).status, 422);

    // Without a product_id the list covers the products of the whole organisation, and its rows
    // carry the product's name to tell them apart.
    const auto all = srv.get("/api/v1/recipes", owner);
    ASSERT_TRUE(all.body.is_array()) << all.raw;
    std::vector<std::string> rows;
    for (const auto& l : all.body)
        rows.push_back(l["product_name"].get<std::string>() + ": " +
                       l["ingredient_name"].get<std::string>());
    EXPECT_EQ(rows, (std::vector<std::string>{"Es Teh: Gula Pasir", "Kopi Susu: Susu Cair"}));
    EXPECT_EQ(all.body[1]["unit"], "liter") << "the material's unit when none is given";

    ASSERT_EQ(srv.del("/api/v1/recipes/" + id, owner).status, 200);
    // The second delete finds nothing, which shows that the first one removed the line.
    EXPECT_EQ(srv.del("/api/v1/recipes/" + id, owner).status, 404);
    EXPECT_EQ(add({{"product_id", "nope"}, {"ingredient_id", sugar}, {"quantity", 1}}).status, 422);
    const auto other = srv.register_org("Toko Lain", "lain@toko.test");
    // The Kopi Susu line still exists at this point, so an empty list means that it is hidden from
    // the other organisation.
    EXPECT_EQ(srv.get("/api/v1/recipes", other["access_token"]).body.size(), 0u);
}

}  // namespace
}  // namespace quilby::server::testing
