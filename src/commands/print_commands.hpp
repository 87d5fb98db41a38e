#pragma once
// Receipt printing and the port list, as the dispatcher calls them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace quilby {

Result<void> print_thermal(std::string_view text, std::string_view port,
                           std::optional<std::uint32_t> baud_rate);
Result<void> print_thermal_raw(std::span<const std::uint8_t> bytes, std::string_view port,
                               std::optional<std::uint32_t> baud_rate);
Result<std::vector<std::string>> list_serial_ports();

}  // namespace quilby
