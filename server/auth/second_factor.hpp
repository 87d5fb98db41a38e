#pragma once
// Checks a second-factor code: a TOTP code (±1 step, each step usable once) or an unused
// recovery code, which is used up. Runs inside a write transaction.
#include <string>

#include "api/services.hpp"

namespace quilby::server {

Result<bool> accept_second_factor(Db& db, const Services& s, const std::string& user_id,
                                  const std::string& code);
// Recovery codes are compared without dashes, blanks or case.
std::string normalise_recovery_code(const std::string& code);

}  // namespace quilby::server
