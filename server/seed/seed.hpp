#pragma once
// The demo organisation, written on first start from seed settings (a JSON document: the
// built-in server/seed/demo.json or a file given at start).
#include <nlohmann/json.hpp>
#include <string>

#include "store/store.hpp"

namespace quilby::server {

struct SeedResult {
    bool created = false;  // false: the organisation was already there
    nlohmann::json settings;
};

Result<nlohmann::json> load_seed_settings(const std::string& file);  // empty: built-in
Result<SeedResult> seed_demo(Store& store, const nlohmann::json& settings, bool fast_hash,
                             int64_t now_ms);
// Lines for the console: how to sign in to the demo organisation.
std::string sign_in_help(const nlohmann::json& settings);

}  // namespace quilby::server
