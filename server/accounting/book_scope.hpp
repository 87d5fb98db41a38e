#pragma once
// Which entries a request sees: a selected outlet narrows to that outlet's entries; the
// all-outlets view covers the outlets the user may see, and the organisation-wide entries
// only for users who may view all outlets. Each place keeps its zone, so a day or a month is
// counted where it happened.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

struct Place {
    std::string outlet;  // empty: entries of the organisation as a whole
    std::string name;
    std::string timezone;
};

struct BookScope {
    std::vector<Place> places;
    std::optional<std::string> selected;  // the outlet the request named
    std::string zone;                     // the selected outlet's zone, else the default

    std::vector<std::string> outlets() const;
    bool covers(const std::optional<std::string>& outlet) const;
};

// The screens whose pages call an endpoint; a user any of them is open to may call it.
using Screens = std::initializer_list<std::string_view>;

// The menu rule of one of the screens first (403 otherwise), then the outlets.
std::expected<BookScope, HttpError> book_scope(Services& s, const Exchange& ex, const Principal& p,
                                               Screens screens);

// Inclusive first and last day ("YYYY-MM-DD"); "" leaves that end open.
using DayRange = std::pair<std::string, std::string>;

// "WITH places(outlet, first_day, last_day) AS (…) ": every place of the scope with the days
// the query covers there; join entries to it with PLACES_JOIN.
std::string places_cte(const BookScope& scope, const std::function<DayRange(const Place&)>& days,
                       SqlArgs& args);
inline constexpr std::string_view PLACES_JOIN =
    " JOIN places pl ON pl.outlet = COALESCE(j.outlet_id, '') AND j.entry_date >= pl.first_day "
    "AND j.entry_date <= pl.last_day";

}  // namespace quilby::server
