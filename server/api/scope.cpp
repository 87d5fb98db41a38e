/*
 * Decides which outlets a request may touch and turns that decision into SQL conditions.
 * outlet_scope collects the ids a request names, has user_has_outlet check them, and for some
 * reads without a name takes the list from visible_outlets. OutletScope::sql then extends a
 * caller's query with the result. Condition text and arguments grow together, so a caller must add
 * its own arguments in the order its placeholders stand in the final text.
 */
#include "api/scope.hpp"

#include <fmt/format.h>

namespace quilby::server {

// On a GET the query value wins over the header; an empty value in either place counts as not
// given.
std::optional<std::string> named_outlet(const Exchange& ex) {
    if (ex.method() == http::verb::get) {
        if (auto q = ex.query_value("outlet_id"); q && !q->empty()) return q;
    }
    std::string header = ex.header("X-Outlet-ID");
    if (!header.empty()) return header;
    return std::nullopt;
}

std::expected<bool, HttpError> user_has_outlet(Db& db, const Principal& p,
                                               const std::string& outlet_id) {
    // No row means the id is unknown or belongs to another organisation, which is refused even for
    // a user who may view all outlets. Column 1 tells whether user_outlets links this user to the
    // outlet.
    auto row = db.one(
        "SELECT o.id, EXISTS (SELECT 1 FROM user_outlets WHERE user_id = ? AND outlet_id = o.id) "
        "FROM outlets o WHERE o.id = ? AND o.org_id = ?",
        {p.user_id, outlet_id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return false;
    return can_view_all_outlets(p) || (*row)->integer(1) != 0;
}

std::string visible_outlet_filter(const Principal& p, SqlArgs& args) {
    // The three pushes must keep the order of the three placeholders below. The middle one is 1 or
    // 0: with 1 the OR is already true and only the organisation limits the rows.
    args.emplace_back(p.org_id);
    args.emplace_back(can_view_all_outlets(p) ? 1 : 0);
    args.emplace_back(p.user_id);
    return "o.org_id = ? AND (? OR EXISTS (SELECT 1 FROM user_outlets uo WHERE uo.user_id = ? "
           "AND uo.outlet_id = o.id))";
}

std::expected<std::vector<std::string>, HttpError> visible_outlets(Db& db, const Principal& p) {
    SqlArgs args;
    const std::string filter = visible_outlet_filter(p, args);
    auto rows = db.all(
        "SELECT o.id FROM outlets o WHERE " + filter + " ORDER BY o.created_at, o.name", args);
    if (!rows) return internal(rows.error());
    std::vector<std::string> ids;
    for (const auto& r : *rows) ids.push_back(r.text(0));
    return ids;
}

std::string OutletScope::sql(std::string_view column, SqlArgs& args) const {
    if (outlet_id) {
        args.emplace_back(*outlet_id);
        return fmt::format(" AND {} = ?", column);
    }
    if (!visible) return "";
    // A user who may see no outlet must match no row; an empty string here would lift the
    // restriction instead.
    if (visible->empty()) return " AND 0";
    std::string marks;
    // Two visible ids give "?, ?" and two arguments, so the placeholder count matches the values.
    for (const auto& id : *visible) {
        marks += marks.empty() ? "?" : ", ?";
        args.emplace_back(id);
    }
    return fmt::format(" AND {} IN ({})", column, marks);
}

std::expected<OutletScope, HttpError> outlet_scope(Services& s, const Exchange& ex,
                                                   const Principal& p, ScopeRule rule) {
    // Both the query and the header are checked when both are given.
    std::vector<std::string> named;
    if (ex.method() == http::verb::get)
        if (auto q = ex.query_value("outlet_id"); q && !q->empty()) named.push_back(*q);
    if (const std::string h = ex.header("X-Outlet-ID"); !h.empty()) named.push_back(h);
    for (const auto& id : named) {
        auto ok = s.store.read([&](Db& db) { return user_has_outlet(db, p, id); });
        if (!ok) return std::unexpected(ok.error());
        if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
    }
    // With both given, the query id was pushed first and becomes the scope; a different id in the
    // header still had to pass the check above.
    if (!named.empty()) return OutletScope{named.front()};
    if (!rule.require_outlet) return OutletScope{};
    if (rule.allow_all_outlets && ex.method() == http::verb::get) {
        auto visible = s.store.read([&](Db& db) { return visible_outlets(db, p); });
        if (!visible) return std::unexpected(visible.error());
        return OutletScope{std::nullopt, std::move(*visible)};
    }
    return bad_request("Outlet belum dipilih");
}

}  // namespace quilby::server
