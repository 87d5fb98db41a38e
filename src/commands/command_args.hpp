#pragma once
// Decoders of command arguments. Each names the key and the command in its error text,
// so the page can tell which argument was refused.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "database/commands.hpp"

namespace quilby::args {

Result<std::string> text(const nlohmann::json& args, std::string_view cmd, std::string_view key);
/** Any JSON values; each becomes one positional bind value. */
Result<nlohmann::json> value_array(const nlohmann::json& args, std::string_view cmd,
                                   std::string_view key);
Result<std::vector<database::StatementPair>> statement_pairs(const nlohmann::json& args,
                                                             std::string_view cmd,
                                                             std::string_view key);
Result<std::vector<std::uint8_t>> byte_array(const nlohmann::json& args, std::string_view cmd,
                                             std::string_view key);
/** Absent and null both mean "not given". */
Result<std::optional<std::uint32_t>> optional_u32(const nlohmann::json& args, std::string_view cmd,
                                                  std::string_view key);

}  // namespace quilby::args
