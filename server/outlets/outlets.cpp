// The outlets the signed-in user may work in.
#include "api/api.hpp"
#include "api/scope.hpp"
#include "outlets/routes.hpp"

namespace quilby::server {
namespace {

constexpr std::string_view OUTLET_COLUMNS =
    "o.id, o.org_id, o.name, o.code, o.address, o.city, o.phone, o.timezone, o.is_active, "
    "o.created_at, o.updated_at";

json outlet_json(const Row& r) {
    return {{"id", r.text(0)},         {"org_id", r.text(1)},     {"name", r.text(2)},
            {"code", r.text(3)},       {"address", r.text(4)},    {"city", r.text(5)},
            {"phone", r.text(6)},      {"timezone", r.text(7)},   {"is_active", r.integer(8) != 0},
            {"created_at", r.text(9)}, {"updated_at", r.text(10)}};
}

Outcome list_outlets(Services& s, Exchange&, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        SqlArgs args;
        const std::string visible = visible_outlet_filter(p, args);
        auto rows =
            db.all(std::string("SELECT ") + std::string(OUTLET_COLUMNS) + " FROM outlets o WHERE " +
                       visible + " ORDER BY o.created_at, o.name",
                   args);
        if (!rows) return internal(rows.error());
        auto org = db.one("SELECT slug FROM organizations WHERE id = ?", {p.org_id});
        if (!org || !*org) return internal("organisation not readable");
        json data = json::array();
        for (const auto& r : *rows) data.push_back(outlet_json(r));
        return Reply::of({{"data", data}, {"org_slug", (*org)->text(0)}});
    });
}

Outcome read_outlet(Services& s, Exchange& ex, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        const std::string& id = ex.params.at("id");
        auto ok = user_has_outlet(db, p, id);
        if (!ok) return std::unexpected(ok.error());
        if (!*ok) return not_found("Outlet tidak ditemukan");
        auto row = db.one(
            std::string("SELECT ") + std::string(OUTLET_COLUMNS) + " FROM outlets o WHERE o.id = ?",
            {id});
        if (!row || !*row) return not_found("Outlet tidak ditemukan");
        return Reply::of(outlet_json(**row));
    });
}

}  // namespace

void register_outlet_routes(Api& api) {
    api.authed({
        {http::verb::get, "/outlets", list_outlets},
        {http::verb::get, "/outlets/:id", read_outlet},
    });
}

}  // namespace quilby::server
