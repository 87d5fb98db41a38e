#pragma once
#include <string_view>

namespace quilby {

// The same texts stand in config/app.json; a test keeps them in step.
inline constexpr std::string_view APP_NAME = "Quilby";
inline constexpr std::string_view APP_VERSION = "0.2.6";
inline constexpr std::string_view APP_IDENTIFIER = "id.quilby.pos";

}  // namespace quilby
