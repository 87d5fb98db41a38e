/*
 * Converts between epoch milliseconds and ISO texts, and finds the calendar date of an instant in
 * an outlet's zone. Everything is computed in UTC: a zone is just a number of minutes, added to
 * the instant for a local date or taken off when parsing a text with an offset. Bad input to the
 * parser yields an empty optional rather than an exception.
 */
#include "core/time_text.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <chrono>

namespace quilby::server {
namespace {

using namespace std::chrono;

std::string date_text(sys_days day) {
    const year_month_day ymd{day};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
}

// Reads exactly count characters at pos as a number; a text that is too short, or a field such as
// "1a", gives nullopt. Callers rely on the length check when they index the text afterwards.
std::optional<int> digits(std::string_view text, size_t pos, size_t count) {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    const char* first = text.data() + pos;
    const auto [end, ec] = std::from_chars(first, first + count, value);
    if (ec != std::errc() || end != first + count) return std::nullopt;
    return value;
}

}  // namespace

std::string iso_utc(int64_t epoch_ms) {
    const sys_time<milliseconds> t{milliseconds(epoch_ms)};
    // floor, not truncation, so instants before 1970 work: -1 ms falls on 1969-12-31 with
    // 23:59:59.999 as its time of day.
    const auto day = floor<days>(t);
    const hh_mm_ss hms{t - day};
    return fmt::format("{}T{:02}:{:02}:{:02}.{:03}Z", date_text(day), hms.hours().count(),
                       hms.minutes().count(), hms.seconds().count(), hms.subseconds().count());
}

std::optional<int64_t> parse_iso(std::string_view text) {
    const auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    if (!y || !mo || !d || text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const year_month_day ymd{year(*y), month(static_cast<unsigned>(*mo)),
                             day(static_cast<unsigned>(*d))};
    // Refuses days that do not exist, such as 2025-02-30.
    if (!ymd.ok()) return std::nullopt;
    int64_t ms = duration_cast<milliseconds>(sys_days(ymd).time_since_epoch()).count();
    if (text.size() == 10) return ms;
    if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
    const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    // Second 60 is let through for leap seconds and simply counts on: 23:59:60 becomes midnight of
    // the next day.
    if (!h || !mi || !s || *h > 23 || *mi > 59 || *s > 60) return std::nullopt;
    ms += ((*h * 60LL + *mi) * 60 + *s) * 1000;
    // The three reads above reach up to index 18, so the text has at least 19 characters and pos
    // is at most its end.
    size_t pos = 19;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        int scale = 100;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Scale goes 100, 10, 1, 0: ".5" adds 500 ms, and ".1239" adds 123, the fourth digit
            // counting for nothing.
            ms += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
    }
    if (pos == text.size()) return ms;  // no zone: taken as UTC
    if (text[pos] == 'Z' && pos + 1 == text.size()) return ms;
    if ((text[pos] == '+' || text[pos] == '-') && text.size() == pos + 6) {
        const auto oh = digits(text, pos + 1, 2), om = digits(text, pos + 4, 2);
        if (!oh || !om) return std::nullopt;
        const int64_t offset = (*oh * 60LL + *om) * 60000;
        // The text gives local time, so a zone ahead of UTC is subtracted: 10:00+07:00 is 03:00
        // UTC.
        return text[pos] == '+' ? ms - offset : ms + offset;
    }
    return std::nullopt;
}

bool is_calendar_date(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    int y = 0;
    unsigned m = 0, d = 0;
    // Checking each digit first means the from_chars calls below cannot fail, and signs or spaces
    // are refused.
    for (const size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (s[i] < '0' || s[i] > '9') return false;
    std::from_chars(s.data(), s.data() + 4, y);
    std::from_chars(s.data() + 5, s.data() + 7, m);
    std::from_chars(s.data() + 8, s.data() + 10, d);
    return std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m},
                                       std::chrono::day{d}}
        .ok();
}

int zone_offset_minutes(std::string_view timezone) {
    struct Zone {
        std::string_view name;
        int minutes;
    };
    static constexpr std::array<Zone, 6> zones{{{"UTC", 0},
                                                {"Etc/UTC", 0},
                                                {"Asia/Jakarta", 420},
                                                {"Asia/Pontianak", 420},
                                                {"Asia/Makassar", 480},
                                                {"Asia/Jayapura", 540}}};
    for (const auto& z : zones)
        if (z.name == timezone) return z.minutes;
    // The same offset as DEFAULT_TIMEZONE; an unknown name is not reported to the caller.
    return 420;
}

std::string business_date(int64_t epoch_ms, std::string_view timezone) {
    // Shifts the instant so that its UTC date reads as the local one: 18:00Z on 1 March plus 420
    // minutes is 01:00 on 2 March in Jakarta.
    const int64_t local = epoch_ms + zone_offset_minutes(timezone) * 60000LL;
    return date_text(floor<days>(sys_time<milliseconds>{milliseconds(local)}));
}

}  // namespace quilby::server
