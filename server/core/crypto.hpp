#pragma once
// Thin wrappers over libsodium: random identifiers and tokens, token digests, Argon2id hashes.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quilby::server {

// Call once before anything else; answers false when libsodium cannot start.
bool crypto_init();

std::string random_uuid();
// Hex text of `bytes` random bytes.
std::string random_token(size_t bytes = 32);
// `count` random decimal digits.
std::string random_digits(size_t count);
// Hex BLAKE2b digest: tokens and recovery codes are stored only as this.
std::string token_digest(std::string_view token);

// Argon2id. `fast` uses the minimum cost: test mode only, where nothing real is stored.
Result<std::string> hash_secret(std::string_view secret, bool fast);
bool verify_secret(std::string_view hash, std::string_view secret);

// Constant-time comparison of two texts of equal length.
bool equal_secret(std::string_view a, std::string_view b);

}  // namespace quilby::server
