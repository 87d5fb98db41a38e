#include "api/scope.hpp"

namespace quilby::server {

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
    auto row = db.one(
        "SELECT o.id, EXISTS (SELECT 1 FROM user_outlets WHERE user_id = ? AND outlet_id = o.id) "
        "FROM outlets o WHERE o.id = ? AND o.org_id = ?",
        {p.user_id, outlet_id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return false;
    return can_view_all_outlets(p) || (*row)->integer(1) != 0;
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
    if (!named.empty()) return OutletScope{named.front()};
    if (!rule.require_outlet) return OutletScope{};
    if (rule.allow_all_outlets && ex.method() == http::verb::get) {
        if (can_view_all_outlets(p)) return OutletScope{};
        return forbidden("Anda tidak punya akses ke semua outlet");
    }
    return bad_request("Outlet belum dipilih");
}

}  // namespace quilby::server
