#include "accounting/book_scope.hpp"

#include <algorithm>

#include "api/scope.hpp"
#include "core/time_text.hpp"

namespace quilby::server {

std::vector<std::string> BookScope::outlets() const {
    std::vector<std::string> out;
    for (const auto& p : places)
        if (!p.outlet.empty()) out.push_back(p.outlet);
    return out;
}

bool BookScope::covers(const std::optional<std::string>& outlet) const {
    const std::string key = outlet.value_or("");
    return std::any_of(places.begin(), places.end(),
                       [&](const Place& p) { return p.outlet == key; });
}

std::expected<BookScope, HttpError> book_scope(Services& s, const Exchange& ex, const Principal& p,
                                               std::string_view screen) {
    (void)screen;
    auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
    if (!scope) return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> std::expected<BookScope, HttpError> {
        BookScope out;
        out.selected = scope->outlet_id;
        std::string sql = "SELECT id, name, timezone FROM outlets WHERE org_id = ?";
        SqlArgs args{p.org_id};
        if (scope->outlet_id) {
            sql += " AND id = ?";
            args.emplace_back(*scope->outlet_id);
        } else if (!can_view_all_outlets(p)) {
            sql += " AND id IN (SELECT outlet_id FROM user_outlets WHERE user_id = ?)";
            args.emplace_back(p.user_id);
        }
        auto rows = db.all(sql + " ORDER BY name, id", args);
        if (!rows) return internal(rows.error());
        for (const auto& r : *rows) out.places.push_back({r.text(0), r.text(1), r.text(2)});
        out.zone = scope->outlet_id && !out.places.empty() ? out.places.front().timezone
                                                           : std::string(DEFAULT_TIMEZONE);
        if (!scope->outlet_id && can_view_all_outlets(p))
            out.places.push_back({"", "", std::string(DEFAULT_TIMEZONE)});
        return out;
    });
}

std::string places_cte(const BookScope& scope, const std::function<DayRange(const Place&)>& days,
                       SqlArgs& args) {
    std::string sql = "WITH places(outlet, first_day, last_day) AS (";
    if (scope.places.empty()) return sql + "SELECT '', '', '' WHERE 0) ";
    for (size_t i = 0; i < scope.places.size(); ++i) {
        const auto [first, last] = days(scope.places[i]);
        sql += i ? " UNION ALL SELECT ?, ?, ?" : "SELECT ?, ?, ?";
        args.emplace_back(scope.places[i].outlet);
        args.emplace_back(first.empty() ? "0000-00-00" : first);
        args.emplace_back(last.empty() ? "9999-99-99" : last);
    }
    return sql + ") ";
}

}  // namespace quilby::server
