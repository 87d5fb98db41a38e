/*
 * Works out what a simulated gateway hands back for a charge without network, clock or storage, so
 * the same arguments give the same result. issue_charge picks a branch by the method's name and
 * fills only that branch's fields; a method that fits no branch leaves them all empty. The QRIS
 * branch nests tagged fields and closes them with a checksum, and the account digits come from a
 * hash of the charge id. Fee and lifetime are separate lookups on the same names, so a new method
 * touches all three functions.
 */
#include "payments/gateway_sim.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace quilby::server {
namespace {

// Writes tag, length and value: tlv("53", "360") gives "5303360". Two digits are only the minimum
// width, so a value has to stay under 100 bytes to keep the length field at two.
std::string tlv(const std::string& tag, const std::string& value) {
    return fmt::format("{}{:02d}{}", tag, value.size(), value);
}

// CRC-16/CCITT-FALSE, the checksum QRIS texts end with.
uint16_t crc16(const std::string& data) {
    uint16_t crc = 0xFFFF;
    for (const unsigned char c : data) {
        crc ^= static_cast<uint16_t>(c << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

uint64_t fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ULL;
    for (const unsigned char c : text) {
        h ^= c;
        // Unsigned overflow wraps modulo 2^64 by the language's rules, so an id hashes alike on
        // every platform.
        h *= 1099511628211ULL;
    }
    return h;
}

// Merchant names in QRIS are plain upper-case ASCII of at most 25 characters.
std::string qris_name(const std::string& name) {
    std::string out;
    for (const unsigned char c : name)
        if (std::isalnum(c) || c == ' ') out += static_cast<char>(std::toupper(c));
    if (out.empty()) out = "MERCHANT";
    return out.substr(0, 25);
}

std::string lower(std::string v) {
    for (auto& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v;
}

}  // namespace

GatewayIssue issue_charge(const std::string& charge_id, const std::string& method, int64_t amount,
                          const std::string& merchant_name) {
    GatewayIssue out;
    if (method == "QRIS") {
        // The text already ends in "6304", the checksum's own tag and length, when crc16 runs over
        // it; the four hex digits appended afterwards therefore cover that part too.
        std::string text =
            tlv("00", "01") + tlv("01", "12") +
            tlv("26",
                tlv("00", "ID.CO.QUILBY.WWW") +
                    tlv("01", fmt::format("9360{:011d}", fnv1a(charge_id) % 100000000000ULL)) +
                    tlv("03", "UMI")) +
            tlv("52", "5812") + tlv("53", "360") + tlv("54", std::to_string(amount)) +
            tlv("58", "ID") + tlv("59", qris_name(merchant_name)) + tlv("60", "JAKARTA") +
            tlv("62", tlv("05", charge_id.substr(0, 25))) + "6304";
        out.qr_string = text + fmt::format("{:04X}", crc16(text));
    } else if (method.starts_with("EWALLET_")) {
        out.checkout_url = fmt::format("https://checkout.gateway.quilby.test/{}/{}",
                                       lower(method.substr(8)), charge_id);
    } else if (method.starts_with("VA_")) {
        static const std::map<std::string, std::string> prefixes{
            {"BCA", "39358"},    {"BNI", "8808"}, {"BRI", "26215"}, {"MANDIRI", "88908"},
            {"PERMATA", "8214"}, {"BSI", "9347"}, {"CIMB", "5919"}};
        const std::string bank = method.substr(3);
        const auto it = prefixes.find(bank);
        out.bank_name = bank;
        // A bank missing from the table gets the 9999 prefix instead of an error; the hash part is
        // padded to ten digits.
        out.account_number = fmt::format("{}{:010d}", it == prefixes.end() ? "9999" : it->second,
                                         fnv1a(charge_id) % 10000000000ULL);
    }
    return out;
}

double gateway_fee(const std::string& method, double amount) {
    // The gateway's published rates, at the low end where it gives a range; LinkAja, which the
    // fee page does not list, pays what OVO and DANA pay.
    static const std::map<std::string, double, std::less<>> RATES{
        {"QRIS", 0.007},        {"EWALLET_GOPAY", 0.02}, {"EWALLET_SHOPEEPAY", 0.02},
        {"EWALLET_OVO", 0.015}, {"EWALLET_DANA", 0.015}, {"EWALLET_LINKAJA", 0.015}};
    constexpr double VIRTUAL_ACCOUNT_FEE = 4000;
    const auto rate = RATES.find(method);
    // A method missing from the table lands here, virtual account or not. The smaller value wins,
    // so the fee can't exceed the charge: 2500 costs 2500, 100000 costs 4000.
    if (rate == RATES.end()) return std::min(amount, VIRTUAL_ACCOUNT_FEE);
    return std::round(amount * rate->second);
}

int64_t charge_lifetime_ms(const std::string& method) {
    return method.starts_with("VA_") ? 24LL * 3600 * 1000 : 15LL * 60 * 1000;
}

}  // namespace quilby::server
