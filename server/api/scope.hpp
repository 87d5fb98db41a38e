#pragma once
// Outlet scoping. A request names its outlet by the query `outlet_id` (GET) or the header
// "X-Outlet-ID"; the outlet must belong to the user's organisation and to the user (users who
// may view all outlets have every outlet of the organisation).
#include <optional>
#include <string>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

struct OutletScope {
    std::optional<std::string> outlet_id;  // none: every outlet (the all-outlets view)
};

struct ScopeRule {
    bool require_outlet = true;      // an outlet-less request is refused…
    bool allow_all_outlets = false;  // …unless this is an all-outlets read and the user may
};

std::expected<bool, HttpError> user_has_outlet(Db& db, const Principal& p,
                                               const std::string& outlet_id);
std::expected<OutletScope, HttpError> outlet_scope(Services& s, const Exchange& ex,
                                                   const Principal& p, ScopeRule rule);
// The outlet a request names, if any, before any check.
std::optional<std::string> named_outlet(const Exchange& ex);

}  // namespace quilby::server
