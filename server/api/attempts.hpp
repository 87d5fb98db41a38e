#pragma once
// Throttling of secrets typed by people (passwords, PINs, codes), per account and per address,
// counted in the server's database so a restart forgets nothing. A try is counted before the
// secret is checked: however many run at once, no key has more than its limit checked.
#include <string>
#include <vector>

#include "api/services.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

struct AttemptKey {
    std::string key;
    int limit = 0;
    bool cleared_by_success = false;  // an account's failures end with the right secret
};

// One try, counted against each of its keys from the start. Unless told otherwise it counts
// as a failure.
class Attempt {
  public:
    Attempt(Services& s, std::vector<AttemptKey> keys) : s_(s), keys_(std::move(keys)) {}
    // The secret was right: the accounts start again, and the other keys get the try back.
    void succeeded();
    // The request ended before a secret was checked: the try does not count.
    void not_counted();

  private:
    void settle(bool right);

    Services& s_;
    std::vector<AttemptKey> keys_;
    bool settled_ = false;
};

// 429 while any key is locked out; else the try, counted. The usual keys: the account (the
// policy's account limit, cleared by success) and the remote address (its address limit).
std::expected<Attempt, HttpError> begin_attempt(Services& s, std::vector<AttemptKey> keys);
std::expected<Attempt, HttpError> begin_attempt(Services& s, const std::string& account,
                                                const std::string& remote);
AttemptKey address_key(const Services& s, const std::string& remote);

}  // namespace quilby::server
