#pragma once
// Throttling of secrets typed by people (passwords, PINs, codes): per account and per address.
#include <string>

#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

// 429 while the account or the address is locked out.
std::expected<void, HttpError> check_attempts(Services& s, const std::string& account,
                                              const std::string& remote);
void attempt_failed(Services& s, const std::string& account, const std::string& remote);
void attempt_succeeded(Services& s, const std::string& account);

}  // namespace quilby::server
