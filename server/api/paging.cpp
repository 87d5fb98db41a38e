/*
 * Reads the page a list request wants, wraps the rows with their totals and prepares search text
 * for LIKE. Two styles are accepted, `page` with `per_page` and `offset` with `limit`, the first
 * winning where both are given.
 */
#include "api/paging.hpp"

#include <charconv>

namespace quilby::server {
namespace {

std::expected<std::optional<int64_t>, HttpError> query_int(const Exchange& ex,
                                                           const std::string& key) {
    const auto v = ex.query_value(key);
    if (!v || v->empty()) return std::optional<int64_t>{};
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    // The whole text must be used up, so "12a" is refused, as is a number too large for 64 bits.
    if (ec != std::errc() || end != v->data() + v->size()) return bad_request(key + " harus angka");
    return std::optional<int64_t>(n);
}

}  // namespace

std::expected<Paging, HttpError> parse_paging(const Exchange& ex, int64_t default_per_page) {
    Paging paging;
    paging.per_page = default_per_page;
    auto page = query_int(ex, "page"), per_page = query_int(ex, "per_page");
    auto limit = query_int(ex, "limit"), offset = query_int(ex, "offset");
    // All four are checked, even one that is then overruled.
    for (const auto* r : {&page, &per_page, &limit, &offset})
        if (!*r) return std::unexpected(r->error());
    if (*per_page)
        paging.per_page = **per_page;
    else if (*limit)
        paging.per_page = **limit;
    if (paging.per_page < 1) return bad_request("per_page harus lebih dari 0");
    // Capped before the offset is divided, so the page is counted in the size really served:
    // offset 40 with limit 20 is page 3.
    paging.per_page = std::min(paging.per_page, MAX_PER_PAGE);
    if (*page)
        paging.page = **page;
    else if (*offset)
        paging.page = **offset / paging.per_page + 1;
    if (paging.page < 1) return bad_request("page harus lebih dari 0");
    return paging;
}

json paged(json data, int64_t total, const Paging& paging) {
    // Rounds up: 41 rows at 20 a page give 60 / 20 = 3, and no rows give 0. `per_page` must be at
    // least 1.
    const int64_t pages = (total + paging.per_page - 1) / paging.per_page;
    return {{"data", std::move(data)},
            {"total", total},
            {"page", paging.page},
            {"per_page", paging.per_page},
            {"total_pages", pages}};
}

std::string like_pattern(std::string_view term) {
    std::string pattern = "%";
    for (const char c : term) {
        // Makes typed wildcards literal: 50% becomes %50\%%. The query's LIKE must treat the
        // backslash as its escape character.
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

}  // namespace quilby::server
