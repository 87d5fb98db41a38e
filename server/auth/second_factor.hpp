#pragma once
// Checks a second-factor code: a TOTP code (±1 step, each step usable once) or an unused
// recovery code, which is used up. Runs inside a write transaction. The authenticator key is
// stored sealed (users.totp_secret); one that does not open leaves only the recovery codes.
#include <string>

#include "api/services.hpp"

namespace quilby::server {

Result<bool> accept_second_factor(Db& db, const Services& s, const std::string& user_id,
                                  const std::string& code);
// Recovery codes are compared without dashes, blanks or case.
std::string normalise_recovery_code(const std::string& code);

// Seals every authenticator key still stored in clear (from before keys were sealed).
Result<void> seal_stored_secrets(Store& store, const SecretBox& box);

}  // namespace quilby::server
