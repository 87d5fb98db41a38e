#pragma once
// ISO 8601 texts and business days. Indonesia keeps no daylight saving, so its zones are
// fixed offsets; a business day is the calendar date in the outlet's zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilby::server {

inline constexpr std::string_view DEFAULT_TIMEZONE = "Asia/Jakarta";

// "2025-03-01T10:00:00.000Z"
std::string iso_utc(int64_t epoch_ms);
// Accepts "YYYY-MM-DDTHH:MM:SS[.mmm](Z|±HH:MM)" and "YYYY-MM-DD" (midnight UTC).
std::optional<int64_t> parse_iso(std::string_view text);

// "YYYY-MM-DD" naming a day that exists.
bool is_calendar_date(std::string_view text);
// Offset of a known zone in minutes; unknown zones count as Asia/Jakarta.
int zone_offset_minutes(std::string_view timezone);
// "YYYY-MM-DD" of the instant in the zone.
std::string business_date(int64_t epoch_ms, std::string_view timezone = DEFAULT_TIMEZONE);

}  // namespace quilby::server
