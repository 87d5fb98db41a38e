// The supplier page's records over real HTTP: what was bought from a supplier (orders that were
// not cancelled) and how many raw materials it supplies, the list's search, the name as the
// key within an outlet, and a delete that leaves its orders their copied name.
#include "server/supply/supply_fixture.hpp"

namespace quilby::server::testing {
namespace {

class Suppliers : public SupplyFixture {
  protected:
    // Creates the supplier at pusat, by the owner unless a token is given, and returns the stored
    // record with its defaults filled in.
    json make(const json& body, const std::string& token = {}) {
        const auto r = srv.post("/api/v1/suppliers", body, token.empty() ? owner : token, at_pusat);
        EXPECT_EQ(r.status, 201) << r.raw;
        return r.body;
    }
    // Returns the whole body and not just the rows, because the page count is checked as well.
    json listed(const std::string& query = "") {
        const auto r = srv.get("/api/v1/suppliers?outlet_id=" + pusat + query, owner);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body;
    }
    // Goes through the list, so the figures are checked as the supplier page shows them. Returns
    // null JSON when the id is not on the first page.
    json row_of(const std::string& id) {
        // Held in a variable because a loop over listed()["data"] would walk a part of a temporary
        // that is already gone.
        const json list = listed();
        for (const auto& s : list["data"])
            if (s["id"] == id) return s;
        return {};
    }
};

TEST_F(Suppliers, FiguresCountTheOrdersThatWereNotCancelled) {
    const json vendor = make({{"name", "CV Kopi Nusantara"}, {"phone", "0812"}});
    EXPECT_EQ(vendor["payment_terms"], "cod");
    EXPECT_EQ(vendor["total_orders"], 0);
    const std::string id = vendor["id"];
    const std::string beans =
        material("Biji Arabika", "kg", 150000, 0, {{"supplier_id", id}})["id"];
    material("Gula Aren", "kg", 30000, 0, {{"supplier_id", id}});
    // Has no supplier, so it must not raise the count of 2 below.
    material("Susu", "liter", 18000);

    const json first = order(id, {{beans, 2, "kg", 150000}}, owner);
    release(first["id"], owner);
    order(id, {{beans, 1, "kg", 140000}}, owner);  // still a draft: it counts
    // Worth 750000, so counting it by mistake would show clearly. It has to be approved first,
    // since a draft cannot be cancelled.
    const std::string dropped = order(id, {{beans, 5, "kg", 150000}}, owner)["id"];
    ASSERT_EQ(verify_pin(security_pin, owner), 200);
    ASSERT_EQ(step(dropped, "approve", owner).status, 200);
    ASSERT_EQ(step(dropped, "cancel", owner).status, 200);

    const json row = row_of(id);
    // The released order and the draft count: 2 × 150000 + 1 × 140000 = 440000. The amounts are
    // those ordered, as nothing was delivered.
    EXPECT_EQ(row["total_orders"], 2);
    EXPECT_EQ(row["total_spent"], 440000);
    EXPECT_EQ(row["ingredient_count"], 2);
}

TEST_F(Suppliers, TheListSearchesNameContactAndPhoneOfTheOutlet) {
    make({{"name", "UD Susu Segar"}, {"contact_person", "Bu Rina"}, {"phone", "0813-1111"}});
    make({{"name", "Toko Plastik Jaya"}, {"contact_person", "Pak Budi"}, {"phone", "0857-2222"}});
    // Its name contains "Rina", so a search that forgot the outlet would find it together with Bu
    // Rina's supplier.
    srv.post("/api/v1/suppliers", {{"name", "CV Rina Utara"}}, owner, {{"X-Outlet-ID", utara}});
    const auto names = [&](const std::string& term) {
        std::vector<std::string> out;
        const json list = listed("&search=" + term);
        for (const auto& s : list["data"]) out.push_back(s["name"]);
        return out;
    };
    using V = std::vector<std::string>;
    // Each term occurs in one field alone: susu in a name, budi in a contact person, 2222 in a
    // phone number.
    EXPECT_EQ(names("susu"), V{"UD Susu Segar"});
    EXPECT_EQ(names("budi"), V{"Toko Plastik Jaya"});
    EXPECT_EQ(names("2222"), V{"Toko Plastik Jaya"});
    EXPECT_EQ(names("rina"), V{"UD Susu Segar"});  // not the other outlet's
    // Two suppliers at one per page make two pages; the one at utara would make it three.
    EXPECT_EQ(listed("&per_page=1")["total_pages"], 2);
}

TEST_F(Suppliers, ANameIsTakenOnceInAnOutletWhateverItsCase) {
    const std::string id = make({{"name", "CV Kopi Nusantara"}})["id"];
    EXPECT_EQ(
        srv.post("/api/v1/suppliers", {{"name", "cv kopi nusantara"}}, owner, at_pusat).status,
        409);
    // A name of nothing but spaces counts as empty.
    EXPECT_EQ(srv.post("/api/v1/suppliers", {{"name", "  "}}, owner, at_pusat).status, 422);
    const std::string other = make({{"name", "UD Lain"}})["id"];
    // A rename passes the same check as a new record, or an edit could bring in the duplicate that
    // creating refuses.
    EXPECT_EQ(srv.put("/api/v1/suppliers/" + other, {{"name", "CV KOPI NUSANTARA"}}, owner).status,
              409);
    // Sending the whole record back, its own name unchanged, is no clash; empty terms are COD.
    json whole = row_of(id);
    whole["bank_name"] = "BCA";
    whole["payment_terms"] = "";
    const auto saved = srv.put("/api/v1/suppliers/" + id, whole, owner);
    ASSERT_EQ(saved.status, 200) << saved.raw;
    EXPECT_EQ(saved.body["bank_name"], "BCA");
    EXPECT_EQ(saved.body["payment_terms"], "cod");
    // The same name at the other outlet is another supplier.
    EXPECT_EQ(srv.post("/api/v1/suppliers", {{"name", "CV Kopi Nusantara"}}, owner,
                       {{"X-Outlet-ID", utara}})
                  .status,
              201);
}

TEST_F(Suppliers, DeletingOneLeavesItsOrdersTheirNameAndItsMaterialsWithoutASupplier) {
    const std::string id = make({{"name", "CV Hilang"}})["id"];
    const std::string flour = material("Tepung", "kg", 12000, 0, {{"supplier_id", id}})["id"];
    // An order that still names the supplier does not block the delete.
    const std::string po = order(id, {{flour, 1, "kg", 12000}}, owner)["id"];
    // Sent with the cashier's token, so deleting a supplier of one's own outlet does not take the
    // owner.
    EXPECT_EQ(srv.del("/api/v1/suppliers/" + id, cashier, at_pusat).status, 200);
    EXPECT_EQ(srv.get("/api/v1/suppliers/" + id, owner).status, 404);
    // The supplier record is gone by now, so the name can come only from the order's own copy.
    EXPECT_EQ(read_order(po)["supplier_name"], "CV Hilang");
    // The material stays, and its link is cleared instead of pointing at a deleted record.
    EXPECT_EQ(material_row(flour)["supplier_id"], nullptr);
}

TEST_F(Suppliers, AnotherOutletsSupplierIsOutOfACashiersReach) {
    const auto made =
        srv.post("/api/v1/suppliers", {{"name", "CV Utara"}}, owner, {{"X-Outlet-ID", utara}});
    ASSERT_EQ(made.status, 201);
    const std::string id = made.body["id"];
    // Answered 404 and not 403, so the cashier does not learn that the record exists. The owner
    // made it at utara, where this cashier does not work.
    EXPECT_EQ(srv.put("/api/v1/suppliers/" + id, {{"notes", "x"}}, cashier).status, 404);
    EXPECT_EQ(srv.del("/api/v1/suppliers/" + id, cashier).status, 404);
}

}  // namespace
}  // namespace quilby::server::testing
