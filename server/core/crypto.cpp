/*
 * Produces random identifiers and tokens, and turns secrets into forms that can be stored and
 * checked later. Random bytes from libsodium become hex text through one shared helper. Long
 * random tokens get a quick digest, while secrets people choose get a slow, salted hash that only
 * verify_secret can check. crypto_init has to succeed before the rest is used.
 */
#include "core/crypto.hpp"

#include <sodium.h>

#include <array>
#include <vector>

namespace quilby::server {
namespace {
std::string to_hex(const unsigned char* data, size_t size) {
    // One byte more than the text needs, because sodium_bin2hex also writes a terminating NUL;
    // pop_back drops it.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}
}  // namespace

bool crypto_init() { return sodium_init() >= 0; }

std::string random_uuid() {
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    // Keeps the low four bits and forces the high ones, so 0xff becomes 0x4f and the third group
    // starts with 4.
    b[6] = (b[6] & 0x0f) | 0x40;  // version 4
    b[8] = (b[8] & 0x3f) | 0x80;  // RFC 4122 variant
    const std::string hex = to_hex(b.data(), b.size());
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20);
}

std::string random_token(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    randombytes_buf(b.data(), b.size());
    return to_hex(b.data(), b.size());
}

std::string random_digits(size_t count) {
    std::string out;
    out.reserve(count);
    // randombytes_uniform gives each digit the same chance, which a random byte modulo 10 would
    // not.
    for (size_t i = 0; i < count; ++i)
        out.push_back(static_cast<char>('0' + randombytes_uniform(10)));
    return out;
}

std::string token_digest(std::string_view token) {
    // No key and no salt: the same token gives the same digest, so a digest can be compared with a
    // stored one.
    std::array<unsigned char, crypto_generichash_BYTES> out{};
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return to_hex(out.data(), out.size());
}

Result<std::string> hash_secret(std::string_view secret, bool fast) {
    std::array<char, crypto_pwhash_STRBYTES> out{};
    const auto ops = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str_alg(out.data(), secret.data(), secret.size(), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return fail("password hashing ran out of memory");
    return std::string(out.data());
}

bool verify_secret(std::string_view hash, std::string_view secret) {
    // A string from hash_secret is shorter than this buffer size, so anything longer cannot be
    // one.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    const std::string h(hash);  // must be NUL-terminated
    return crypto_pwhash_str_verify(h.c_str(), secret.data(), secret.size()) == 0;
}

bool equal_secret(std::string_view a, std::string_view b) {
    // The sizes go first because sodium_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace quilby::server
