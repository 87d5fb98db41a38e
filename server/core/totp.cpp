/*
 * Makes authenticator keys and checks the six-digit codes derived from them. A key travels as
 * base32 text and is decoded again for each code. totp_code computes the code of one time step,
 * and totp_match compares the given code with those of the steps around now.
 */
#include "core/totp.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

#include <array>

#include "core/crypto.hpp"

namespace quilby::server {
namespace {
constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
}

std::string base32_encode(std::string_view bytes) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (const unsigned char c : bytes) {
        buffer = (buffer << 8) | c;
        bits += 8;
        // Emits five bits at a time from the top of the pending bits. Older bits stay in buffer,
        // but the mask ignores them and they shift out in time.
        while (bits >= 5) {
            out.push_back(ALPHABET[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    // Leftover bits are filled with zeros on the right, and no "=" is added: the byte 0x66 gives
    // 01100 and 11000, "MY".
    if (bits > 0) out.push_back(ALPHABET[(buffer << (5 - bits)) & 31]);
    return out;
}

std::optional<std::string> base32_decode(std::string_view text) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        // Padding and the spaces people type between groups are skipped; any other character
        // outside the alphabet fails the whole text.
        if (c == '=' || c == ' ') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const auto pos = ALPHABET.find(c);
        if (pos == std::string_view::npos) return std::nullopt;
        buffer = (buffer << 5) | static_cast<uint32_t>(pos);
        bits += 5;
        if (bits >= 8) {
            out.push_back(static_cast<char>((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    // Fewer than eight bits left over are padding and are dropped: "MY" holds ten bits and gives
    // one byte.
    return out;
}

std::string new_totp_secret() {
    std::array<unsigned char, 20> key{};
    randombytes_buf(key.data(), key.size());
    return base32_encode({reinterpret_cast<const char*>(key.data()), key.size()});
}

std::string totp_code(std::string_view secret_base32, int64_t step) {
    const auto key = base32_decode(secret_base32);
    if (!key || key->empty()) return {};
    std::array<unsigned char, 8> counter{};
    // The step goes in as eight bytes, highest first, as the standard requires.
    for (int i = 7; i >= 0; --i) {
        counter[static_cast<size_t>(i)] = static_cast<unsigned char>(step & 0xff);
        step >>= 8;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int len = 0;
    HMAC(EVP_sha1(), key->data(), static_cast<int>(key->size()), counter.data(), counter.size(),
         mac.data(), &len);
    // The low four bits of the last byte choose where to read, 0 to 15, so the four bytes end at
    // index 18 at most, inside the 20-byte SHA-1 result.
    const unsigned offset = mac[len - 1] & 0x0f;
    const uint32_t bin = ((mac[offset] & 0x7fu) << 24) | (mac[offset + 1] << 16) |
                         (mac[offset + 2] << 8) | mac[offset + 3];
    std::string code = std::to_string(bin % 1000000);
    // Restores leading zeros: 42 becomes "000042".
    return std::string(6 - code.size(), '0') + code;
}

std::optional<int64_t> totp_match(std::string_view secret_base32, std::string_view code,
                                  int64_t now_ms) {
    // Also keeps an empty code from matching the empty text that totp_code gives for an unusable
    // key.
    if (code.size() != 6) return std::nullopt;
    const int64_t step = totp_step(now_ms);
    // At 59000 ms the step is 1, so steps 0, 1 and 2 are tried, allowing for clock drift and slow
    // typing.
    for (int64_t s = step - 1; s <= step + 1; ++s)
        if (equal_secret(totp_code(secret_base32, s), code)) return s;
    return std::nullopt;
}

}  // namespace quilby::server
