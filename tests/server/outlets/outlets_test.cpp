// The outlet page's endpoints: who may use them, what a form may hold, an edit that clears a
// field, deactivation that keeps the outlet and never takes the last active one.
#include "server/harness.hpp"

namespace quilby::server::testing {
namespace {

class Outlets : public ::testing::Test {
  protected:
    TestServer srv;
    std::string owner = srv.owner_token();

    json form(const std::string& name, const std::string& code) {
        return {{"name", name}, {"code", code}, {"timezone", "Asia/Makassar"}};
    }
    Answer add(const json& body, const std::string& token = {}) {
        return srv.post("/api/v1/outlets", body, token.empty() ? owner : token);
    }
    json listed(const std::string& query = "") {
        const auto a = srv.get("/api/v1/outlets" + query, owner);
        EXPECT_EQ(a.status, 200) << a.raw;
        return a.body["data"];
    }
    static const json* find(const json& list, const std::string& id) {
        for (const auto& o : list)
            if (o["id"] == id) return &o;
        return nullptr;
    }
    // The demo cashier under another role name and permissions, signed in again.
    std::string cashier_as(const std::string& role, const std::string& permissions) {
        srv.sql("UPDATE users SET role_name = ?, permissions = ? WHERE email = ?",
                {{role, permissions, "kasir@kopisenja.test"}});
        return srv.cashier_token();
    }
};

TEST_F(Outlets, OnlyTheOutletPagesRuleManagesOutlets) {
    const std::string cashier = srv.cashier_token(), manager = srv.manager_token();
    // The cashier reads the outlets the session needs, but not the page's list.
    EXPECT_EQ(srv.get("/api/v1/outlets", cashier).status, 200);
    EXPECT_EQ(srv.get("/api/v1/outlets?include_inactive=true", cashier).status, 403);
    const auto refused = add(form("Kios", "K-1"), cashier);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["error"], "Anda tidak punya akses ke pengelolaan outlet");
    const std::string pusat = srv.outlet_id("KSP");
    EXPECT_EQ(srv.put("/api/v1/outlets/" + pusat, form("X", "KSP"), cashier).status, 403);
    EXPECT_EQ(srv.del("/api/v1/outlets/" + pusat, cashier).status, 403);
    // The manager holds "settings.outlet".
    EXPECT_EQ(add(form("Kios Manager", "K-2"), manager).status, 201);

    // A user without a role or permissions is refused, whatever the menu shows them.
    const std::string nobody = cashier_as("", "[]");
    EXPECT_EQ(srv.get("/api/v1/outlets?include_inactive=true", nobody).status, 403);
    EXPECT_EQ(add(form("Kios", "K-3"), nobody).status, 403);
}

TEST_F(Outlets, AFormIsCheckedBeforeItIsKept) {
    const std::string twenty(20, 'A');
    struct Case {
        json body;
        int status;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{{"name", "   "}}, 422, "Nama outlet wajib diisi"},
        {form("Panjang", twenty + "B"), 422, "Kode outlet maksimal 20 karakter"},
        {form("Sama", "ksp"), 409, "Kode outlet ksp sudah dipakai outlet lain"},
        {{{"name", "Tokyo"}, {"timezone", "Asia/Tokyo"}},
         422,
         "Zona waktu harus Asia/Jakarta, Asia/Makassar, Asia/Jayapura atau Asia/Pontianak"},
        {{{"name", "BBM"}, {"is_bbm_final_location", true}},
         422,
         "Lokasi BBM final hanya untuk organisasi SPBU"},
        {{{"name", 7}}, 400, "name harus berupa teks"},
    };
    for (const auto& c : cases) {
        const auto a = add(c.body);
        EXPECT_EQ(a.status, c.status) << c.body.dump() << " " << a.raw;
        EXPECT_EQ(a.body["error"], c.error) << c.body.dump();
    }
    // Twenty characters are enough; a form without a code gets a free one, trimmed texts.
    const auto kept = add({{"name", "  Kios Stasiun "}, {"code", twenty}, {"city", " Cilacap "}});
    ASSERT_EQ(kept.status, 201) << kept.raw;
    EXPECT_EQ(kept.body["name"], "Kios Stasiun");
    EXPECT_EQ(kept.body["city"], "Cilacap");
    EXPECT_EQ(kept.body["timezone"], "Asia/Jakarta");
    EXPECT_EQ(kept.body["is_bbm_final_location"], false);
    const auto first = add({{"name", "Tanpa Kode"}});
    const auto second = add({{"name", "Tanpa Kode Lagi"}});
    EXPECT_EQ(first.body["code"], "OTL-001");
    EXPECT_EQ(second.body["code"], "OTL-002");

    // A fuel-station organisation marks its final-tax locations.
    const json station = srv.register_org("SPBU Maju", "owner@spbu.test");
    srv.sql("UPDATE organizations SET industry_type = 'spbu' WHERE id = ?",
            {{station["user"]["org_id"].get<std::string>()}});
    const std::string spbu = station["access_token"];
    const auto fuel =
        add({{"name", "Pompa 2"}, {"code", "P2"}, {"is_bbm_final_location", true}}, spbu);
    ASSERT_EQ(fuel.status, 201) << fuel.raw;
    EXPECT_EQ(fuel.body["is_bbm_final_location"], true);
    // Codes are the organisation's own: another organisation may use KSP.
    EXPECT_EQ(add(form("Pompa KSP", "KSP"), spbu).status, 201);
}

TEST_F(Outlets, AnEditReplacesTheOptionalTextsAndKeepsALeftOutCode) {
    const auto made = add({{"name", "Kios Alun-Alun"},
                           {"code", "KAA"},
                           {"address", "Jl. Alun-Alun 1"},
                           {"city", "Purwokerto"},
                           {"province", "Jawa Tengah"},
                           {"phone", "0281-1"},
                           {"timezone", "Asia/Pontianak"}});
    ASSERT_EQ(made.status, 201) << made.raw;
    const std::string id = made.body["id"];
    // The page leaves the cleared city and phone out.
    const auto edited = srv.put("/api/v1/outlets/" + id,
                                {{"name", "Kios Alun-Alun"},
                                 {"address", "Jl. Alun-Alun 2"},
                                 {"province", "Jawa Tengah"},
                                 {"timezone", "Asia/Jakarta"}},
                                owner);
    ASSERT_EQ(edited.status, 200) << edited.raw;
    const json now = listed();
    const json* after = find(now, id);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ((*after)["city"], "");
    EXPECT_EQ((*after)["phone"], "");
    EXPECT_EQ((*after)["address"], "Jl. Alun-Alun 2");
    EXPECT_EQ((*after)["province"], "Jawa Tengah");
    EXPECT_EQ((*after)["timezone"], "Asia/Jakarta");
    EXPECT_EQ((*after)["code"], "KAA");
    // Its own code is no clash; another outlet's is.
    EXPECT_EQ(srv.put("/api/v1/outlets/" + id, form("Kios", "kaa"), owner).status, 200);
    EXPECT_EQ(srv.put("/api/v1/outlets/" + id, form("Kios", "KSU"), owner).status, 409);
    // Another organisation's outlet is not there for this one.
    const std::string other = srv.register_org("Toko Lain", "owner@lain.test")["access_token"];
    EXPECT_EQ(srv.put("/api/v1/outlets/" + id, form("Diambil", "X"), other).status, 404);
    EXPECT_EQ(srv.del("/api/v1/outlets/" + id, other).status, 404);
}

TEST_F(Outlets, DeactivationKeepsTheOutletAndNeverTheLastActiveOne) {
    const std::string pusat = srv.outlet_id("KSP"), utara = srv.outlet_id("KSU");
    const auto gone = srv.del("/api/v1/outlets/" + utara, owner);
    ASSERT_EQ(gone.status, 200) << gone.raw;
    EXPECT_EQ(gone.body["message"], "Kopi Senja Utara dinonaktifkan");

    // Sessions read the active outlets; the page reads both, and the outlet itself stays.
    const json active = listed();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]["id"], pusat);
    const json all = listed("?include_inactive=true");
    ASSERT_EQ(all.size(), 2u);
    ASSERT_NE(find(all, utara), nullptr);
    EXPECT_EQ((*find(all, utara))["is_active"], false);
    const auto read = srv.get("/api/v1/outlets/" + utara, owner);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body["name"], "Kopi Senja Utara");
    // Its stock is still there.
    EXPECT_EQ(srv.get("/api/v1/inventory?outlet_id=" + utara, owner).body["total"].get<int>() > 0,
              true);

    const auto last = srv.del("/api/v1/outlets/" + pusat, owner);
    EXPECT_EQ(last.status, 409);
    EXPECT_EQ(last.body["error"], "Outlet aktif terakhir tidak dapat dinonaktifkan");
    EXPECT_EQ(listed().size(), 1u);
    // Deactivating the inactive one again changes nothing.
    EXPECT_EQ(srv.del("/api/v1/outlets/" + utara, owner).status, 200);
}

TEST_F(Outlets, ARoleOutsideTheExemptOnesNeedsAnApprovalAndWorksInWhatItAdds) {
    const std::string supervisor = cashier_as("Supervisor", R"(["settings.outlet"])");
    const auto asked = add(form("Kios Supervisor", "KS"), supervisor);
    EXPECT_EQ(asked.status, 403);
    EXPECT_EQ(asked.body["approval_required"], true);
    EXPECT_EQ(asked.body["surface"], "outlets.create");

    const auto pin = srv.post(
        "/api/v1/verify-owner-pin",
        {{"pin", srv.demo()["organization"]["security_pin"]}, {"surface", "outlets.create"}},
        supervisor);
    ASSERT_EQ(pin.status, 200) << pin.raw;
    const auto made = add(form("Kios Supervisor", "KS"), supervisor);
    ASSERT_EQ(made.status, 201) << made.raw;
    // The grant was used up.
    EXPECT_EQ(add(form("Kios Kedua", "KS2"), supervisor).status, 403);
    const auto own = srv.get("/api/v1/outlets", supervisor).body["data"];
    EXPECT_NE(find(own, made.body["id"]), nullptr) << own.dump();
}

}  // namespace
}  // namespace quilby::server::testing
