#pragma once
// Splitting a request target into its decoded path and query.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quilby::server {

// Percent-decoding; `plus_is_space` for query texts. None for a broken escape.
std::optional<std::string> url_decode(std::string_view text, bool plus_is_space);

struct Target {
    std::string path;
    std::map<std::string, std::string> query;
};
std::optional<Target> parse_target(std::string_view target);

// The target with the values of secret query keys (token, …) replaced, for logs.
std::string redact_target(std::string_view target);

}  // namespace quilby::server
