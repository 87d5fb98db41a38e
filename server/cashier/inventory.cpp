// Stock rows per variant and outlet (the cashier's stock map reads the first page). The rows
// are the synced `inventory_items`, named with their variant and product.
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "cashier/routes.hpp"

namespace quilby::server {
namespace {

// Ends inside an open WHERE whose first argument is the organisation, so callers add their
// conditions with " AND ...". The joins are inner: a stock row whose variant or product is gone is
// left out of both count and list.
constexpr std::string_view FROM =
    " FROM inventory_items i JOIN product_variants v ON v.id = i.variant_id "
    "JOIN products p ON p.id = v.product_id WHERE i.org_id = ?";
// item_json reads these columns by position, from 0 for i.id to 13 for i.updated_at. A column
// added in the middle shifts the indexes there.
constexpr std::string_view COLUMNS =
    "SELECT i.id, i.outlet_id, i.variant_id, v.product_id, p.name, v.variant_name, v.sku, "
    "i.quantity, i.reserved_qty, i.min_stock, i.max_stock, i.unit, i.location, i.updated_at";

json item_json(const Row& r) {
    auto opt = [&](size_t i) { return r.null(i) ? json() : json(r.text(i)); };
    auto num = [&](size_t i) { return r.null(i) ? json() : json(r.real(i)); };
    // Status and is_active are constants, not stored values, and both times come from column 13,
    // since no creation time is selected.
    return {{"id", r.text(0)},         {"outlet_id", r.text(1)},    {"variant_id", r.text(2)},
            {"product_id", r.text(3)}, {"product_name", r.text(4)}, {"variant_name", opt(5)},
            {"sku", opt(6)},           {"quantity", r.real(7)},     {"reserved_qty", r.real(8)},
            {"min_stock", r.real(9)},  {"max_stock", num(10)},      {"unit", r.text(11)},
            {"location", opt(12)},     {"status", "active"},        {"is_active", true},
            {"created_at", opt(13)},   {"updated_at", opt(13)}};
}

Outcome list(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    std::string where(FROM);
    SqlArgs args{p.org_id};
    // Without an outlet in the scope the list spans the organisation's outlets.
    if (scope->outlet_id) {
        where += " AND i.outlet_id = ?";
        args.emplace_back(*scope->outlet_id);
    }
    // Column names come from this fixed list and the request supplies just the bound values.
    // Filters given together must all match.
    for (const auto& [key, column] :
         {std::pair{"variant_id", "i.variant_id"}, std::pair{"product_id", "v.product_id"},
          std::pair{"sku", "v.sku"}}) {
        if (auto v = ex.query_value(key); v && !v->empty()) {
            where += std::string(" AND ") + column + " = ?";
            args.emplace_back(*v);
        }
    }
    // One pattern fills the three placeholders. A null variant name or SKU does not match LIKE,
    // which leaves the other columns to decide.
    if (auto term = ex.query_value("search"); term && !term->empty()) {
        const std::string pattern = like_pattern(*term);
        where +=
            " AND (p.name LIKE ? ESCAPE '\\' OR v.variant_name LIKE ? ESCAPE '\\' OR v.sku LIKE ? "
            "ESCAPE '\\')";
        for (int i = 0; i < 3; ++i) args.emplace_back(pattern);
    }
    // `where` already carries the joins, so the count runs over the same joined rows as the page.
    return s.store.read([&](Db& db) -> Outcome {
        auto total = db.one("SELECT COUNT(*)" + where, args);
        if (!total) return internal(total.error());
        SqlArgs page_args = args;
        page_args.emplace_back(paging->per_page);
        page_args.emplace_back(paging->offset());
        auto rows = db.all(
            std::string(COLUMNS) + where + " ORDER BY p.name, v.sort_order, i.id LIMIT ? OFFSET ?",
            page_args);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) data.push_back(item_json(r));
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

// The organisation is part of the query, but the outlet can be checked only once the row is found,
// since the row names it.
Outcome read(Services& s, Exchange& ex, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        auto row = db.one(std::string(COLUMNS) + std::string(FROM) + " AND i.id = ?",
                          {p.org_id, ex.params.at("id")});
        if (!row) return internal(row.error());
        if (!*row) return not_found();
        auto ok = user_has_outlet(db, p, (*row)->text(1));
        if (!ok) return std::unexpected(ok.error());
        // A row at an outlet the user does not work in gets the same answer as an unknown id, so
        // the reply does not reveal that it exists.
        if (!*ok) return not_found();
        return Reply::of(item_json(**row));
    });
}

}  // namespace

void register_inventory_routes(Api& api) {
    // Adjustments carry their own logic (movements, approvals) and come with their family;
    // devices change stock through the sync push.
    api.authed({
        {http::verb::get, "/inventory", list},
        {http::verb::get, "/inventory/:id", read},
    });
}

}  // namespace quilby::server
