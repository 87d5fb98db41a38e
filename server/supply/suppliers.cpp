// Suppliers of an outlet as the other supply pages read them: the bare list of names for their
// choices, and one supplier whole (its phone for WhatsApp), with what was ordered from it.
#include <array>

#include "api/scope.hpp"
#include "food_service/records.hpp"
#include "supply/routes.hpp"

namespace quilby::server {
namespace {

constexpr std::array<std::string_view, 23> COLUMNS{"id",
                                                   "outlet_id",
                                                   "name",
                                                   "category",
                                                   "contact_person",
                                                   "phone",
                                                   "email",
                                                   "address",
                                                   "city",
                                                   "province",
                                                   "payment_terms",
                                                   "bank_name",
                                                   "bank_account",
                                                   "bank_holder",
                                                   "tax_id",
                                                   "notes",
                                                   "is_active",
                                                   "created_at",
                                                   "updated_at",
                                                   "total_orders",
                                                   "total_spent",
                                                   "ingredient_count",
                                                   "outlet_name"};

// Cancelled orders were never bought.
constexpr std::string_view SELECT =
    "SELECT s.id, s.outlet_id, s.name, s.category, s.contact_person, s.phone, s.email, "
    "s.address, s.city, s.province, s.payment_terms, s.bank_name, s.bank_account, "
    "s.bank_holder, s.tax_id, s.notes, s.is_active, s.created_at, s.updated_at, "
    "(SELECT COUNT(*) FROM purchase_orders po WHERE po.supplier_id = s.id AND po.status <> "
    "'cancelled'), (SELECT COALESCE(SUM(po.total), 0) FROM purchase_orders po WHERE "
    "po.supplier_id = s.id AND po.status <> 'cancelled'), (SELECT COUNT(*) FROM ingredients i "
    "WHERE i.supplier_id = s.id), o.name FROM suppliers s LEFT JOIN outlets o ON o.id = "
    "s.outlet_id";

Outcome names(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    SqlArgs args{p.org_id};
    const std::string where = " WHERE org_id = ? AND is_active = 1" + scope->sql("outlet_id", args);
    return s.store.read([&](Db& db) -> Outcome {
        auto rows = db.all(
            "SELECT id, name FROM suppliers" + where + " ORDER BY name COLLATE NOCASE, id", args);
        if (!rows) return internal(rows.error());
        json out = json::array();
        for (const auto& r : *rows) out.push_back({{"id", r.text(0)}, {"name", r.text(1)}});
        return Reply::of(out);
    });
}

Outcome read(Services& s, Exchange& ex, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        auto row = db.one(std::string(SELECT) + " WHERE s.id = ? AND s.org_id = ?",
                          {ex.params.at("id"), p.org_id});
        if (!row) return internal(row.error());
        if (!*row) return not_found("Supplier tidak ditemukan");
        auto ok = user_has_outlet(db, p, (*row)->text(1));
        if (!ok) return std::unexpected(ok.error());
        if (!*ok) return not_found("Supplier tidak ditemukan");
        json out = record_json(COLUMNS, **row);
        out["is_active"] = (*row)->integer(16) != 0;
        return Reply::of(out);
    });
}

}  // namespace

void register_supplier_routes(Api& api) {
    api.authed({
        {http::verb::get, "/suppliers/names", names},
        {http::verb::get, "/suppliers/:id", read},
    });
}

}  // namespace quilby::server
