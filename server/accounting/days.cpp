/*
 * Does day and month arithmetic on date texts and reads days and counts from the query. The
 * arithmetic does not reject bad input, so request text has to pass is_day or query_day first.
 */
#include "accounting/days.hpp"

#include <fmt/format.h>

#include <charconv>

#include "core/time_text.hpp"

namespace quilby::server {
namespace {

constexpr int64_t DAY_MS = 86'400'000;

}  // namespace

bool is_day(const std::string& text) { return text.size() == 10 && parse_iso(text).has_value(); }

std::string add_days(const std::string& day, int n) {
    return iso_utc(parse_iso(day).value_or(0) + n * DAY_MS).substr(0, 10);
}

std::string month_start(const std::string& day, int months) {
    // Counts months from year 0 so that a shift can cross years: "2025-01-15" with -1 gives 24299,
    // which is 2024 and remainder 11, so "2024-12-01".
    const int index = std::stoi(day.substr(0, 4)) * 12 + std::stoi(day.substr(5, 2)) - 1 + months;
    return fmt::format("{:04}-{:02}-01", index / 12, index % 12 + 1);
}

// One day before the next month starts, which gets leap years right: 2024-02 ends on 2024-02-29.
std::string month_end(const std::string& day) { return add_days(month_start(day, 1), -1); }

std::expected<std::optional<std::string>, HttpError> query_day(const Exchange& ex,
                                                               const std::string& key) {
    const auto v = ex.query_value(key);
    if (!v || v->empty()) return std::optional<std::string>{};
    if (!is_day(*v)) return bad_request(key + " harus tanggal YYYY-MM-DD");
    return v;
}

std::expected<int, HttpError> query_count(const Exchange& ex, const std::string& key, int fallback,
                                          int low, int high) {
    const auto v = ex.query_value(key);
    if (!v || v->empty()) return fallback;
    int n = 0;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    // The end check refuses trailing text such as "12abc".
    if (ec != std::errc() || end != v->data() + v->size() || n < low || n > high)
        return bad_request(fmt::format("{} harus bilangan {}-{}", key, low, high));
    return n;
}

}  // namespace quilby::server
