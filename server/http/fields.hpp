#pragma once
// Typed reads of request fields: a wrong type is a 400, a missing required field a 422.
#include <cstdint>
#include <optional>
#include <string>

#include "http/exchange.hpp"

namespace quilby::server {

// Trimmed text; required fields must not be blank.
std::expected<std::string, HttpError> text_field(const json& body, const std::string& key);
// Untrimmed text that must not be empty (passwords).
std::expected<std::string, HttpError> secret_field(const json& body, const std::string& key);
std::expected<std::optional<std::string>, HttpError> optional_text(const json& body,
                                                                   const std::string& key);
std::expected<std::optional<bool>, HttpError> optional_bool(const json& body,
                                                            const std::string& key);
std::expected<std::optional<int64_t>, HttpError> optional_int(const json& body,
                                                              const std::string& key);

std::string trim(std::string_view text);
// Characters of UTF-8 text (code points), as length limits count them.
size_t text_length(std::string_view text);
// Something@something.tld without blanks: enough to catch a mistyped address.
bool plausible_email(std::string_view email);

}  // namespace quilby::server
