#pragma once
// RFC 6238 time-based one-time codes (HMAC-SHA1, 30 s steps, 6 digits) and base32 keys.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilby::server {

std::string base32_encode(std::string_view bytes);
std::optional<std::string> base32_decode(std::string_view text);

// A new random key as base32 text (160 bits).
std::string new_totp_secret();
std::string totp_code(std::string_view secret_base32, int64_t step);
inline int64_t totp_step(int64_t epoch_ms) { return epoch_ms / 30000; }

// The step that `code` matches within ±1 step of `now_ms`, if any.
std::optional<int64_t> totp_match(std::string_view secret_base32, std::string_view code,
                                  int64_t now_ms);

}  // namespace quilby::server
