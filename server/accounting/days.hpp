#pragma once
// Calendar days as "YYYY-MM-DD" texts, the form journals are dated in.
#include <optional>
#include <string>

#include "http/exchange.hpp"

namespace quilby::server {

bool is_day(const std::string& text);
std::string add_days(const std::string& day, int n);
// The first day of the month `months` away from the day's month.
std::string month_start(const std::string& day, int months = 0);
std::string month_end(const std::string& day);

// An optional "YYYY-MM-DD" query parameter; 400 when it is not a day.
std::expected<std::optional<std::string>, HttpError> query_day(const Exchange& ex,
                                                               const std::string& key);
// A whole-number query parameter within bounds, or its default.
std::expected<int, HttpError> query_count(const Exchange& ex, const std::string& key, int fallback,
                                          int low, int high);

}  // namespace quilby::server
