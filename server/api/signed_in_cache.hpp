#pragma once
// What authenticated requests learn of their token, kept between requests: the principal of
// an access token and the profile text of a user. An entry counts only while no write has
// touched the tables it was read from (the store counts them) and, for a token, until the
// token expires; so a sign-out, a password, role, permission or outlet change, a deactivation
// or an organisation change is seen by the very next request.
#include <array>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "api/principal.hpp"

namespace quilby::server {

class SignedInCache {
  public:
    // Every table a principal or a profile is read from.
    static constexpr std::array<std::string_view, 5> SOURCES = {
        "access_tokens", "sessions", "users", "user_outlets", "organizations"};

    std::optional<Principal> principal(const std::string& token_digest, int64_t now_ms,
                                       uint64_t watched) const;
    void keep_principal(const std::string& token_digest, const Principal& p, int64_t expires_ms,
                        uint64_t watched);

    std::optional<std::string> profile(const std::string& user_id, uint64_t watched) const;
    void keep_profile(const std::string& user_id, const std::string& text, uint64_t watched);

  private:
    struct Token {
        Principal principal;
        int64_t expires_ms;
    };
    // Entries of an older count are dropped as soon as one of a newer count comes.
    bool current(uint64_t watched);

    mutable std::shared_mutex mutex_;
    uint64_t watched_ = 0;
    std::unordered_map<std::string, Token> tokens_;
    std::unordered_map<std::string, std::string> profiles_;
};

}  // namespace quilby::server
