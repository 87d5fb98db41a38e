#pragma once
// JSON that comes from outside (request bodies, pushed change texts, socket frames). The
// reader itself does not recurse, but copying, comparing and writing a value recurse once per
// level, so nesting past a fixed depth is refused before anything is built. A lone UTF-16
// surrogate escape (what a text cut in the middle of an emoji becomes) reads as U+FFFD rather
// than failing the whole text.
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quilby::server {

inline constexpr int MAX_JSON_DEPTH = 64;

enum class JsonFault { too_deep, invalid };

std::expected<nlohmann::json, JsonFault> parse_json_input(std::string_view text);

// The refusal text for a fault, as the routes answer it.
std::string json_fault_text(JsonFault fault);

}  // namespace quilby::server
