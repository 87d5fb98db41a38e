/*
 * Turns the from and to query values into SQL conditions on a sale's day.
 */
#include "sales/sale_days.hpp"

#include <fmt/format.h>

#include "core/time_text.hpp"

namespace quilby::server {

std::expected<DayRange, HttpError> day_range(const Exchange& ex, SqlArgs& args) {
    DayRange range;
    const char* keys[] = {"from", "to"};
    std::optional<std::string>* ends[] = {&range.from, &range.to};
    for (int i = 0; i < 2; ++i) {
        const auto v = ex.query_value(keys[i]);
        if (!v || v->empty()) continue;
        if (!is_calendar_date(*v))
            return bad_request(fmt::format("{} harus tanggal (YYYY-MM-DD)", keys[i]));
        *ends[i] = *v;
        // Each ? takes the argument appended next, so the caller must place range.sql after the
        // placeholders already in args.
        range.sql += fmt::format(" AND {} {} ?", SALE_DAY, i == 0 ? ">=" : "<=");
        args.emplace_back(*v);
    }
    // Comparing as text works because YYYY-MM-DD sorts by date.
    if (range.from && range.to && *range.from > *range.to)
        return unprocessable("from tidak boleh setelah to");
    return range;
}

}  // namespace quilby::server
