#pragma once
// A sale's day and the `from`/`to` filters on it, for every read over sales under the alias
// `t`: the day the sale was completed (else opened) in its outlet's zone.
#include <optional>
#include <string>
#include <string_view>

#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

inline constexpr std::string_view SALE_DAY =
    "business_date(COALESCE(t.completed_at, t.created_at), COALESCE((SELECT timezone FROM "
    "outlets WHERE id = t.outlet_id), 'Asia/Jakarta'))";

struct DayRange {
    std::optional<std::string> from, to;  // calendar days as given
    std::string sql;                      // " AND <day> >= ?", " AND <day> <= ?"
};

// `from`/`to`: calendar days, both ends included; a 400 for a text that is no day, a 422 for
// a `from` after `to`.
std::expected<DayRange, HttpError> day_range(const Exchange& ex, SqlArgs& args);

}  // namespace quilby::server
