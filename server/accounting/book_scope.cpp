/*
 * Turns a request into the set of places whose entries it may read, and turns that set into the
 * opening of an SQL statement. book_scope comes first; the BookScope it returns then goes to
 * places_cte, which asks its callback for the days of one place at a time. Entries without an
 * outlet are keyed by an empty outlet id, both in covers and in the join that goes with
 * places_cte.
 */
#include "accounting/book_scope.hpp"

#include <algorithm>

#include "api/menu_rules.hpp"
#include "api/scope.hpp"
#include "core/time_text.hpp"

namespace quilby::server {

// The organisation-wide place is left out, so callers that work per outlet, such as the sale
// backfill, get real outlet ids.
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
                                               Screens screens) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
    if (!scope) return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> std::expected<BookScope, HttpError> {
        bool allowed = false;
        for (const auto screen : screens) {
            auto ok = screen_allowed(db, p, screen);
            if (!ok) return std::unexpected(ok.error());
            // The loop goes on after a screen is allowed, so an error on a later screen still
            // fails the request.
            allowed = allowed || *ok;
        }
        if (!allowed) return forbidden("Anda tidak punya akses ke halaman ini");
        std::vector<std::string> ids;
        if (scope->outlet_id) {
            ids.push_back(*scope->outlet_id);
        } else {
            auto visible = visible_outlets(db, p);
            if (!visible) return std::unexpected(visible.error());
            ids = std::move(*visible);
        }
        BookScope out;
        out.selected = scope->outlet_id;
        for (const auto& id : ids) {
            auto row = db.one("SELECT name, timezone FROM outlets WHERE id = ? AND org_id = ?",
                              {id, p.org_id});
            if (!row) return internal(row.error());
            // An id without a row in this organisation is dropped, so places can be empty even
            // when an outlet was selected; the zone then falls back to the default.
            if (*row) out.places.push_back({id, (*row)->text(0), (*row)->text(1)});
        }
        out.zone = scope->outlet_id && !out.places.empty() ? out.places.front().timezone
                                                           : std::string(DEFAULT_TIMEZONE);
        // The organisation's own entries (capital, adjustments made outside any outlet) belong
        // to the all-outlets view of users who may view all outlets.
        if (!scope->outlet_id && can_view_all_outlets(p))
            out.places.push_back({"", "", std::string(DEFAULT_TIMEZONE)});
        return out;
    });
}

std::string places_cte(const BookScope& scope, const std::function<DayRange(const Place&)>& days,
                       SqlArgs& args) {
    std::string sql = "WITH places(outlet, first_day, last_day) AS (";
    // A SELECT without rows keeps the statement valid, and the join then matches no entry. No
    // arguments are added.
    if (scope.places.empty()) return sql + "SELECT '', '', '' WHERE 0) ";
    for (size_t i = 0; i < scope.places.size(); ++i) {
        const auto [first, last] = days(scope.places[i]);
        sql += i ? " UNION ALL SELECT ?, ?, ?" : "SELECT ?, ?, ?";
        // Three arguments per place, in placeholder order: two places give six. The caller has to
        // put this text first and append its own arguments afterwards.
        args.emplace_back(scope.places[i].outlet);
        // Days compare as text, so these two bounds sort before and after real dates.
        args.emplace_back(first.empty() ? "0000-00-00" : first);
        args.emplace_back(last.empty() ? "9999-99-99" : last);
    }
    return sql + ") ";
}

}  // namespace quilby::server
