/*
 * Reads and checks the values a sale-side request carries and shapes amounts and numbers for the
 * answer. The readers tell a missing value from a wrong one: a missing one comes back as empty, a
 * wrong one as an error the route can return as it stands. Only `write_outlet` touches the store,
 * for one read; the rest work on their arguments alone, apart from the random part of a
 * transaction number.
 */
#include "api/cashier_common.hpp"

#include <fmt/format.h>

#include "core/crypto.hpp"
#include "core/time_text.hpp"

namespace quilby::server {

std::expected<std::optional<double>, HttpError> optional_number(const json& body,
                                                                const std::string& key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::optional<double>{};
    // A quoted number such as "5" is refused, not converted.
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        return bad_request(key + " harus berupa angka");
    return std::optional<double>(it->get<double>());
}

std::expected<std::string, HttpError> write_outlet(Services& s, const Exchange& ex,
                                                   const Principal& p, const json& body) {
    const std::string header = ex.header("X-Outlet-ID");
    const std::string named = text_of(body, "outlet_id");
    // One source alone is enough, so only two filled and different values conflict; a non-text
    // `outlet_id` reads as empty here.
    if (!header.empty() && !named.empty() && header != named)
        return bad_request("outlet_id tidak sama dengan outlet yang dipilih");
    const std::string outlet = header.empty() ? named : header;
    if (outlet.empty()) return bad_request("Outlet belum dipilih");
    auto ok = s.store.read([&](Db& db) { return user_has_outlet(db, p, outlet); });
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
    return outlet;
}

json money_json(double v) {
    // The bound lies just under 2^53, where doubles still hold every integer, so the cast is
    // exact: 12500.0 goes out as 12500, 0.5 stays a double.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15)
        return static_cast<int64_t>(v);
    return v;
}

std::string rupiah_text(double v) {
    const double whole = std::round(v);
    std::string digits = fmt::format("{:.0f}", std::fabs(whole)), out = whole < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in wherever the digits left are a multiple of three: 1234500 has seven, so
        // dots precede indexes 1 and 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return "Rp " + out;
}

std::string text_of(const json& obj, const char* key) {
    if (!obj.is_object()) return {};
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string transaction_number(const std::string& outlet_code, int64_t now_ms) {
    std::string day = iso_utc(now_ms).substr(0, 10);
    std::erase(day, '-');
    return fmt::format("TRX-{}-{}-{}", outlet_code.empty() ? "0000" : outlet_code, day,
                       random_uuid().substr(0, 4));
}

}  // namespace quilby::server
