#pragma once
// The handler of the page's own commands. Plugin commands never come here.
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "base/app_handle.hpp"
#include "base/result.hpp"

namespace quilby {

/** Answers nullopt when `cmd` is none of the ten commands (the caller then answers "not found");
 *  otherwise the command's JSON reply or its error text. Runs the body on the calling thread. */
std::optional<Result<nlohmann::json>> dispatch_command(std::string_view cmd,
                                                       const nlohmann::json& args, AppHandle& app);

/** The caller's text for a command name that nobody handles. */
std::string command_not_found(std::string_view cmd);

}  // namespace quilby
