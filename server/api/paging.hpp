#pragma once
// Lists: the paging every list takes and the envelope it answers, and the LIKE pattern of a
// search term.
#include <string>

#include "http/exchange.hpp"

namespace quilby::server {

struct Paging {
    int64_t page = 1;
    int64_t per_page = 20;
    int64_t offset() const { return (page - 1) * per_page; }
};
inline constexpr int64_t MAX_PER_PAGE = 500;
// `page`/`per_page`, or `limit`/`offset`; per_page at most 500. Lists a page reads whole (a
// history, the low-stock list) default to the most.
std::expected<Paging, HttpError> parse_paging(const Exchange& ex, int64_t default_per_page = 20);
// {data, total, page, per_page, total_pages}
json paged(json data, int64_t total, const Paging& paging);

// "%term%" with the term's own % _ \ escaped, for `LIKE ? ESCAPE '\'`.
std::string like_pattern(std::string_view term);

}  // namespace quilby::server
