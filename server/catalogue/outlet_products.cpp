// An outlet's own prices and availability, as rows in the devices' `outlet_products` layout,
// which seeding stores. A variant without a row sells at its own price.
#include "api/cashier_common.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "catalogue/routes.hpp"

namespace quilby::server {
namespace {

// Answers one page of an outlet's rows. Paging is checked before the store is touched; access,
// count and page then run inside the same read callback.
Outcome outlet_products(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    const std::string& outlet = ex.params.at("id");
    return s.store.read([&](Db& db) -> Outcome {
        // An error means the check itself failed, while a false value means this user has no
        // access to the outlet. No price is read until both are ruled out.
        auto ok = user_has_outlet(db, p, outlet);
        if (!ok) return std::unexpected(ok.error());
        if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
        // COUNT(*) yields a row even when the outlet has no prices, so the total is used below
        // without testing for a missing row.
        auto total =
            db.one("SELECT COUNT(*) FROM outlet_products WHERE outlet_id = ? AND org_id = ?",
                   {outlet, p.org_id});
        if (!total) return internal(total.error());
        // The id breaks ties between equal created_at values, so the order stays fixed from page
        // to page.
        auto rows = db.all(
            "SELECT id, outlet_id, variant_id, is_available, price_override, cost_override, "
            "online_price_override, created_at, updated_at FROM outlet_products WHERE outlet_id "
            "= ? AND org_id = ? ORDER BY created_at, id LIMIT ? OFFSET ?",
            {outlet, p.org_id, paging->per_page, paging->offset()});
        if (!rows) return internal(rows.error());
        // Null stays null instead of turning into 0, because 0 is itself a possible price.
        auto num = [](const Row& r, size_t i) {
            return r.null(i) ? json() : money_json(r.real(i));
        };
        auto opt = [](const Row& r, size_t i) { return r.null(i) ? json() : json(r.text(i)); };
        json data = json::array();
        // Values are read by position, so the SELECT list and these indexes must change together.
        for (const auto& r : *rows)
            data.push_back({{"id", r.text(0)},
                            {"outlet_id", r.text(1)},
                            {"variant_id", r.text(2)},
                            {"is_available", r.integer(3) != 0 ? 1 : 0},
                            {"price_override", num(r, 4)},
                            {"cost_override", num(r, 5)},
                            {"online_price_override", num(r, 6)},
                            {"created_at", opt(r, 7)},
                            {"updated_at", opt(r, 8)}});
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

}  // namespace

void register_outlet_product_routes(Api& api) {
    api.authed({
        {http::verb::get, "/outlets/:id/products", outlet_products},
    });
}

}  // namespace quilby::server
