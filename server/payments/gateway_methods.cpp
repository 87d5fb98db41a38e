/*
 * Translates between the three spellings of a payment method: settings id, checkout id and gateway
 * name. The two lists of wallets and banks decide what is offered, and the functions add, strip or
 * re-case prefixes around them. gateway_name_of goes through gateway_checkout_id first, so a
 * method added to a list is picked up in all three spellings.
 */
#include "payments/gateway_methods.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace quilby::server {
namespace {

constexpr std::array<std::string_view, 5> WALLETS{"gopay", "shopeepay", "ovo", "dana", "linkaja"};
constexpr std::array<std::string_view, 7> BANKS{"bca",     "bni", "bri", "mandiri",
                                                "permata", "bsi", "cimb"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

std::string upper(std::string_view v) {
    std::string out(v);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string lower(std::string_view v) {
    std::string out(v);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::optional<std::string> gateway_checkout_id(std::string_view id) {
    if (id == "qris") return std::string(id);
    if (listed(WALLETS, id)) return "ewallet_" + std::string(id);
    // Settings ids of banks change prefix: "bank_bca" becomes "va_bca". An unlisted bank falls
    // through to nullopt.
    if (id.starts_with("bank_") && listed(BANKS, id.substr(5)))
        return "va_" + std::string(id.substr(5));
    // Checkout ids come back unchanged, so converting twice is harmless.
    if (id.starts_with("ewallet_") && listed(WALLETS, id.substr(8))) return std::string(id);
    if (id.starts_with("va_") && listed(BANKS, id.substr(3))) return std::string(id);
    return std::nullopt;
}

bool is_gateway_method(std::string_view id) {
    return id == "qris" || id.starts_with("ewallet_") || id.starts_with("va_") ||
           gateway_checkout_id(id).has_value();
}

bool is_known_gateway_name(std::string_view name) {
    if (name == "QRIS") return true;
    // "EWALLET_DANA" is looked up as "dana".
    if (name.starts_with("EWALLET_")) return listed(WALLETS, lower(name.substr(8)));
    if (name.starts_with("VA_")) return listed(BANKS, lower(name.substr(3)));
    return false;
}

std::optional<std::string> gateway_name_of(std::string_view id) {
    const auto checkout = gateway_checkout_id(id);
    if (!checkout) return std::nullopt;
    // From here the id is one of three forms, so what is neither QRIS nor a wallet is a bank.
    if (*checkout == "qris") return "QRIS";
    if (checkout->starts_with("ewallet_")) return "EWALLET_" + upper(checkout->substr(8));
    return "VA_" + upper(checkout->substr(3));
}

}  // namespace quilby::server
