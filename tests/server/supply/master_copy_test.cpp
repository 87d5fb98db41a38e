// The copy of master data between two outlets over real HTTP: names the target has are left
// out whatever their case, stock arrives at 0, raw materials and supplies point at the target's
// supplier of the same name, and only users who may see every outlet of their own organisation
// copy.
#include "server/supply/supply_fixture.hpp"

namespace quilby::server::testing {
namespace {

// Tests run against two outlets of one organisation, pusat as the source and utara as the target.
// Copies are asked for with copy(), and the result is read back through the lists.
class MasterCopy : public SupplyFixture {
  protected:
    // The target outlet goes out twice, in the body and as X-Outlet-ID. The answer is returned
    // unchecked, because half of the callers expect a refusal.
    Answer copy(const json& entities, const std::string& token, const std::string& from,
                const std::string& to) {
        return srv.post(
            "/api/v1/master-data/copy",
            {{"source_outlet_id", from}, {"target_outlet_id", to}, {"entities", entities}}, token,
            {{"X-Outlet-ID", to}});
    }
    // Reads with the owner's token, which reaches both outlets. The 100 rows per page keep the few
    // rows of a test on one page, so a missing name means a missing row.
    json list_at(const std::string& path, const std::string& outlet) {
        const auto r = srv.get("/api/v1/" + path + "?per_page=100&outlet_id=" + outlet, owner);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["data"];
    }
    // Compares the name exactly, case included, and returns null JSON when no row has it. A field
    // read from that null is null again, so a comparison fails instead of matching some other row.
    static json named(const json& rows, const std::string& name) {
        for (const auto& r : rows)
            if (r["name"] == name) return r;
        return {};
    }
    json everything = {"suppliers", "equipment", "ingredients", "supplies"};
};

TEST_F(MasterCopy, SkipsNamesTheTargetHasAndLinksTheCopiesByName) {
    const std::string kopi = supplier("CV Kopi Nusantara"), susu = supplier("UD Susu Segar");
    // Spaces around the name and other capitals still make it the same name as CV Kopi Nusantara,
    // so the copy must leave that supplier out.
    supplier("  cv kopi NUSANTARA ", "0899", utara);  // the target's own, by another spelling
    material("Biji Arabika", "kg", 150000, 12, {{"supplier_id", kopi}});
    material("Susu Segar", "liter", 18000, 30, {{"supplier_id", susu}});
    const auto cup = srv.post("/api/v1/supplies",
                              {{"name", "Cup 12oz"}, {"current_stock", 40}, {"supplier_id", susu}},
                              owner, at_pusat);
    ASSERT_EQ(cup.status, 201) << cup.raw;
    ASSERT_EQ(srv.post("/api/v1/equipment", {{"name", "Mesin Espresso"}, {"brand", "Rancilio"}},
                       owner, at_pusat)
                  .status,
              201);
    // The same machine in capitals already stands at the target, which is why the copy reports 0
    // for equipment.
    ASSERT_EQ(
        srv.post("/api/v1/equipment", {{"name", "MESIN ESPRESSO"}}, owner, {{"X-Outlet-ID", utara}})
            .status,
        201);

    const auto done = copy(everything, owner, pusat, utara);
    ASSERT_EQ(done.status, 200) << done.raw;
    // Of two suppliers one is already there, so 1 is copied; both materials and the one cup are
    // new to the target. A skipped name is not counted.
    EXPECT_EQ(done.body["copied"],
              json({{"suppliers", 1}, {"equipment", 0}, {"ingredients", 2}, {"supplies", 1}}));

    const json suppliers = list_at("suppliers", utara);
    ASSERT_EQ(suppliers.size(), 2u);
    // The target's own supplier keeps its odd spelling, so it is taken by position and not by
    // name. This relies on the list putting it before UD Susu Segar.
    const std::string own_kopi = suppliers[0]["id"],
                      new_susu = named(suppliers, "UD Susu Segar")["id"];
    const json materials = list_at("ingredients", utara);
    EXPECT_EQ(named(materials, "Biji Arabika")["current_stock"], 0);
    // The material pointed at the source's supplier id. The copy must carry the target's id, found
    // through the name, even where that supplier was there before the copy.
    EXPECT_EQ(named(materials, "Biji Arabika")["supplier_id"], own_kopi);
    EXPECT_EQ(named(materials, "Biji Arabika")["cost_per_unit"], 150000);
    EXPECT_EQ(named(materials, "Susu Segar")["supplier_id"], new_susu);
    const json supplies = list_at("supplies", utara);
    EXPECT_EQ(named(supplies, "Cup 12oz")["current_stock"], 0);
    EXPECT_EQ(named(supplies, "Cup 12oz")["supplier_name"], "UD Susu Segar");
    // The source keeps its stock.
    EXPECT_EQ(named(list_at("ingredients", pusat), "Biji Arabika")["current_stock"], 12);

    // Copied twice, nothing more arrives.
    const auto again = copy(everything, owner, pusat, utara);
    // The first run's copies now count as names the target has, so a repeat makes no duplicates.
    EXPECT_EQ(again.body["copied"],
              json({{"suppliers", 0}, {"equipment", 0}, {"ingredients", 0}, {"supplies", 0}}));
}

TEST_F(MasterCopy, OnlyThoseWhoSeeEveryOutletCopyWithinTheirOrganisation) {
    supplier("CV Satu");
    EXPECT_EQ(copy({"suppliers"}, cashier, pusat, utara).status, 403);
    // The same request was refused just above; this one permission turns the 403 into a 200. The
    // token is asked for again after the change instead of reusing the earlier one.
    permissions("kasir@kopisenja.test", {"report.view_all"});
    const auto granted = copy({"suppliers"}, srv.cashier_token(), pusat, utara);
    ASSERT_EQ(granted.status, 200) << granted.raw;
    EXPECT_EQ(granted.body["copied"]["suppliers"], 1);

    const json other = srv.register_org("Toko Lain", "lain@toko.test");
    const auto foreign = srv.get("/api/v1/outlets", other["access_token"]);
    const std::string theirs = foreign.body["data"][0]["id"];
    // Another organisation's outlet is answered as not found, whether it is the target, as here,
    // or the source, as in the next line.
    EXPECT_EQ(copy({"suppliers"}, owner, pusat, theirs).status, 404);
    EXPECT_EQ(copy({"suppliers"}, other["access_token"], theirs, pusat).status, 404);
    // Copying an outlet onto itself and copying an empty list are both 422, while an entity name
    // the endpoint does not know is 400.
    EXPECT_EQ(copy({"suppliers"}, owner, pusat, pusat).status, 422);
    EXPECT_EQ(copy(json::array(), owner, pusat, utara).status, 422);
    EXPECT_EQ(copy({"recipes"}, owner, pusat, utara).status, 400);
}

}  // namespace
}  // namespace quilby::server::testing
