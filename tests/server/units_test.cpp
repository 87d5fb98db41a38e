// The small pure pieces: one-time codes, time texts and business days, log redaction, origins.
#include <gtest/gtest.h>

#include "api/http_app.hpp"
#include "core/throttle.hpp"
#include "core/time_text.hpp"
#include "core/totp.hpp"
#include "http/url.hpp"

namespace quilby::server {
namespace {

// Codes depend on the number of whole 30-second steps since the epoch, so the second argument is a
// step and not a time: 59000 / 30000 is step 1.
TEST(Totp, MatchesTheRfc6238Vectors) {
    const std::string secret = base32_encode("12345678901234567890");
    EXPECT_EQ(secret, "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
    // The RFC's 8-digit codes cut to 6 digits.
    EXPECT_EQ(totp_code(secret, 59000 / 30000), "287082");
    // The LL suffix keeps the product in 64 bits; 1111111109 * 1000 does not fit in 32.
    EXPECT_EQ(totp_code(secret, 1111111109LL * 1000 / 30000), "081804");
    EXPECT_EQ(totp_code(secret, 20000000000LL * 1000 / 30000), "353130");
    // This moment is 29 seconds into step 37037036. A code from one step back is still accepted,
    // while one from two steps ahead is refused.
    const int64_t now = 1111111109LL * 1000;
    EXPECT_TRUE(totp_match(secret, "081804", now));
    EXPECT_TRUE(totp_match(secret, totp_code(secret, totp_step(now) - 1), now));
    EXPECT_FALSE(totp_match(secret, totp_code(secret, totp_step(now) + 2), now));
    // Decoding takes lower case too; a character outside the alphabet gives no value at all.
    EXPECT_EQ(base32_decode("gezdgnbvgy3tqojqgezdgnbvgy3tqojq"), "12345678901234567890");
    EXPECT_FALSE(base32_decode("not base32!"));
}

// The offsets are 7 hours for Jakarta, 8 for Makassar and 9 for Jayapura, so 16:30Z in Makassar
// and 15:30Z in Jayapura are both 00:30 on the next day. An unknown zone does not fall back to
// UTC: at 17:00Z it already gives the 2nd, as Jakarta does. The last case crosses a year.
TEST(BusinessDay, IsTheDateInTheOutletsZone) {
    struct Case {
        const char* utc;
        const char* zone;
        const char* date;
    };
    // 00:00-07:00 WIB is still the previous UTC day.
    const std::vector<Case> cases = {{"2025-03-01T16:59:59Z", "Asia/Jakarta", "2025-03-01"},
                                     {"2025-03-01T17:00:00Z", "Asia/Jakarta", "2025-03-02"},
                                     {"2025-03-01T23:30:00Z", "Asia/Jakarta", "2025-03-02"},
                                     {"2025-03-01T16:30:00Z", "Asia/Makassar", "2025-03-02"},
                                     {"2025-03-01T15:30:00Z", "Asia/Jayapura", "2025-03-02"},
                                     {"2025-03-01T17:00:00Z", "UTC", "2025-03-01"},
                                     {"2025-03-01T17:00:00Z", "Mars/Olympus", "2025-03-02"},
                                     {"2024-12-31T18:00:00Z", "Asia/Jakarta", "2025-01-01"}};
    for (const auto& c : cases)
        EXPECT_EQ(business_date(*parse_iso(c.utc), c.zone), c.date) << c.utc << " " << c.zone;
}

TEST(TimeText, ParsesAndFormatsIso8601) {
    EXPECT_EQ(iso_utc(*parse_iso("2025-03-01T10:00:00.250Z")), "2025-03-01T10:00:00.250Z");
    // An offset is taken off to reach UTC: 17:00 at +07:00 is 10:00Z. A bare date means midnight
    // UTC.
    EXPECT_EQ(parse_iso("2025-03-01T17:00:00+07:00"), parse_iso("2025-03-01T10:00:00Z"));
    EXPECT_EQ(parse_iso("2025-03-01"), parse_iso("2025-03-01T00:00:00Z"));
    // Having the right shape is not enough: month 13, 30 February and hour 25 are refused as well.
    for (const char* bad :
         {"", "2025-13-01", "2025-02-30T00:00:00Z", "yesterday", "2025-03-01T25:00:00Z"})
        EXPECT_FALSE(parse_iso(bad)) << bad;
}

// Only the value is replaced. The key, its neighbours and their order stay, so a logged target can
// still be read.
TEST(Redaction, HidesSecretQueryValues) {
    EXPECT_EQ(redact_target("/api/v1/ws?token=abc123"), "/api/v1/ws?token=[REDACTED]");
    EXPECT_EQ(redact_target("/x?a=1&refresh_token=z&b=2"), "/x?a=1&refresh_token=[REDACTED]&b=2");
    EXPECT_EQ(redact_target("/x?page=2"), "/x?page=2");
}

// An allowed entry without a port admits any numeric port. A plain prefix test would also admit
// localhost.evil.test, and the port must be digits to its end. Browsers send "null" for a page
// with an opaque origin.
TEST(Origins, AdmitTheProgramAndLocalPagesOnAnyPort) {
    const std::vector<std::string> allowed = {"quilby://localhost", "http://localhost"};
    EXPECT_TRUE(origin_allowed(allowed, "quilby://localhost"));
    EXPECT_TRUE(origin_allowed(allowed, "http://localhost:5173"));
    EXPECT_FALSE(origin_allowed(allowed, "http://localhost.evil.test"));
    EXPECT_FALSE(origin_allowed(allowed, "http://localhost:80x"));
    EXPECT_FALSE(origin_allowed(allowed, "null"));
}

TEST(Throttle, TheTryThatReachesTheLimitLocksAndARightOneGivesItsCountBack) {
    const Throttle t(ThrottlePolicy{3, 10, 50, 1000, 5000});
    // The Throttle is const and holds only the policy; the tries and the lock live in this count,
    // which the caller keeps.
    ThrottleCount c;
    t.take(c, 3, 100);
    t.take(c, 3, 100);
    EXPECT_EQ(t.locked_for(c, 100), 0);
    t.take(c, 3, 2000);  // the window passed: counting starts again
    EXPECT_EQ(c.tries, 1);
    t.take(c, 3, 2100);
    t.take(c, 3, 2200);  // counted before it is checked: the third locks at once
    EXPECT_EQ(t.locked_for(c, 2200), 5000);
    // Takes the count from 3 back to 2 and lifts the lock with it. The next try at 2300 is
    // therefore the third again and locks anew.
    t.give_back(c, 3);  // it was the right secret
    EXPECT_EQ(t.locked_for(c, 2200), 0);
    t.take(c, 3, 2300);
    EXPECT_EQ(t.locked_for(c, 2300), 5000);
    // The lock set at 2300 lasts 5000, so at 7300 exactly it is over, and the next try counts as 1
    // instead of adding to the old tries.
    EXPECT_EQ(t.locked_for(c, 7300), 0);  // the lock ran out
    t.take(c, 3, 7300);
    EXPECT_EQ(c.tries, 1);
}

}  // namespace
}  // namespace quilby::server
