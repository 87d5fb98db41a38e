#pragma once
// Sign-in sessions: random access and refresh tokens, stored only as digests. A refresh
// rotates the pair; the replaced refresh token keeps working for a short grace window so
// parallel refreshes all succeed, and a replay after that ends the whole session.
#include <optional>
#include <string>
#include <string_view>

#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

struct TokenPair {
    std::string access_token;
    std::string refresh_token;
    int64_t expires_in_s = 0;
};

// Inside a write transaction.
Result<TokenPair> start_session(Db& db, const Services& s, const std::string& user_id,
                                const std::string& org_id, const std::string& client);
// No pair: the token was a replay and its session has just been ended (commit, then 401).
std::expected<std::optional<TokenPair>, HttpError> refresh_session(Db& db, const Services& s,
                                                                   std::string_view refresh_token);
Result<void> revoke_other_sessions(Db& db, const Services& s, const std::string& user_id,
                                   const std::string& keep_session);

// The principal of a live access token (a read).
std::expected<Principal, HttpError> principal_for_token(Db& db, const Services& s,
                                                        std::string_view access_token);
struct SignedIn {
    Principal principal;
    int64_t expires_ms = 0;  // of the access token
};
// The same by the token's digest, with the token's expiry.
std::expected<SignedIn, HttpError> signed_in_by_digest(Db& db, const Services& s,
                                                       const std::string& token_digest);

// The sign-in answer: tokens and the user.
std::expected<json, HttpError> sign_in_answer(Db& db, const TokenPair& tokens,
                                              const std::string& user_id);

}  // namespace quilby::server
