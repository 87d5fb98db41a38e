// Test-only controls, registered only when the server runs with its test flag: the clock
// and the simulated WhatsApp number check.
#include "api/api.hpp"
#include "api/settings_kv.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "testing/routes.hpp"

namespace quilby::server {
namespace {

// Shared answer of the clock controls. The time is read once, so the text, the milliseconds and
// the business date all describe the same instant.
Outcome clock_answer(const Services& s) {
    const int64_t now = s.now();
    return Reply::of(
        {{"now", iso_utc(now)}, {"now_ms", now}, {"business_date", business_date(now)}});
}

// Common part of verify and expire. It sets the status whatever the challenge's present one is,
// and reads the body in both cases, so a malformed phone is refused even when expiring.
Outcome set_challenge(Services& s, Exchange& ex, const std::string& status) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto phone = optional_text(*body, "phone");
    if (!phone) return std::unexpected(phone.error());
    auto changed = s.store.write([&](Db& db) -> Result<int64_t> {
        // With a phone in the body, verified_phone takes it, which lets a test verify a different
        // number; without one, COALESCE falls back to the phone of the challenge.
        if (status == "verified")
            return db.run(
                "UPDATE otp_challenges SET status = 'verified', verified_phone = COALESCE(?, "
                "phone) "
                "WHERE id = ?",
                {*phone, ex.params.at("id")});
        return db.run("UPDATE otp_challenges SET status = 'expired' WHERE id = ?",
                      {ex.params.at("id")});
    });
    if (!changed) return internal(changed.error());
    // No changed row means no challenge has this id.
    if (*changed == 0) return not_found("Verifikasi tidak ditemukan");
    return Reply::of({{"id", ex.params.at("id")}, {"status", status}});
}

Outcome read_clock(Services& s, Exchange&) { return clock_answer(s); }

// {"now": ISO text or epoch milliseconds}
Outcome set_clock(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    // ms stays empty when now is missing, a fraction such as 1.5, another type or text that
    // parse_iso can't read, and all of these end in the one bad request below.
    const auto it = body->find("now");
    std::optional<int64_t> ms;
    if (it != body->end() && it->is_number_integer()) ms = it->get<int64_t>();
    if (it != body->end() && it->is_string()) ms = parse_iso(it->get<std::string>());
    if (!ms) return bad_request("now harus teks ISO 8601 atau milidetik");
    // Set before answering, so the reply already shows the new time.
    s.clock.set_ms(*ms);
    return clock_answer(s);
}

// {"seconds": n} or {"ms": n}
Outcome advance_clock(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto seconds = optional_int(*body, "seconds");
    auto ms = optional_int(*body, "ms");
    if (!seconds) return std::unexpected(seconds.error());
    if (!ms) return std::unexpected(ms.error());
    // Presence counts, not size: {"seconds": 0} is accepted and moves nothing, while an empty
    // object is refused.
    if (!*seconds && !*ms) return bad_request("seconds atau ms wajib diisi");
    // The two add up, so 90 seconds and 500 ms advance the clock by 90500 ms.
    s.clock.advance_ms(seconds->value_or(0) * 1000 + ms->value_or(0));
    return clock_answer(s);
}

// Stores the switch as a server setting, as text "1" or "0".
Outcome configure_otp(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto enabled = optional_bool(*body, "enabled");
    if (!enabled) return std::unexpected(enabled.error());
    // The inner optional tells a missing enabled from an explicit false; only the missing one is
    // refused.
    if (!*enabled) return bad_request("enabled wajib diisi");
    if (auto r = set_server_setting(s, "otp_enabled", **enabled ? "1" : "0"); !r)
        return internal(r.error());
    return Reply::of({{"enabled", **enabled}});
}

// Fixes the status for set_challenge, so the route and not the request body decides it.
Outcome verify_challenge(Services& s, Exchange& ex) { return set_challenge(s, ex, "verified"); }

Outcome expire_challenge(Services& s, Exchange& ex) { return set_challenge(s, ex, "expired"); }

}  // namespace

// Registered as open, so the handlers get no Principal and work on a challenge by its id alone.
void register_clock_and_otp_test_routes(Api& api) {
    api.open({
        {http::verb::get, "/test/clock", read_clock},
        {http::verb::post, "/test/clock/set", set_clock},
        {http::verb::post, "/test/clock/advance", advance_clock},
        {http::verb::post, "/test/otp/config", configure_otp},
        {http::verb::post, "/test/otp/:id/verify", verify_challenge},
        {http::verb::post, "/test/otp/:id/expire", expire_challenge},
    });
}

}  // namespace quilby::server
