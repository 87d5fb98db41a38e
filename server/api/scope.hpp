#pragma once
// Outlet scoping. A request names its outlet by the query `outlet_id` (GET) or the header
// "X-Outlet-ID"; the outlet must belong to the user's organisation and to the user (users who
// may view all outlets have every outlet of the organisation). A read that names none, where
// the all-outlets view reads, covers exactly the outlets the user may see.
#include <optional>
#include <string>
#include <vector>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

struct OutletScope {
    std::optional<std::string> outlet_id;  // the outlet the request names
    // Without a named outlet, on an all-outlets read: the outlets the user may see.
    std::optional<std::vector<std::string>> visible;

    // " AND <column> = ?" or " AND <column> IN (…)", its values added to `args`; empty when
    // the rule leaves outlets open.
    std::string sql(std::string_view column, SqlArgs& args) const;
};

struct ScopeRule {
    bool require_outlet = true;      // an outlet-less request is refused…
    bool allow_all_outlets = false;  // …unless it is a read the all-outlets view makes
};

std::expected<bool, HttpError> user_has_outlet(Db& db, const Principal& p,
                                               const std::string& outlet_id);
// Every outlet of the organisation when the user may view all outlets, else the user's own.
std::expected<std::vector<std::string>, HttpError> visible_outlets(Db& db, const Principal& p);
// The same rule as a condition on `outlets o`, its values added to `args`.
std::string visible_outlet_filter(const Principal& p, SqlArgs& args);
std::expected<OutletScope, HttpError> outlet_scope(Services& s, const Exchange& ex,
                                                   const Principal& p, ScopeRule rule);
// The outlet a request names, if any, before any check.
std::optional<std::string> named_outlet(const Exchange& ex);

}  // namespace quilby::server
