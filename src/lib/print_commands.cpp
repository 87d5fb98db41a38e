/*
 * Answers the thermal printing calls without reaching any device. Both print functions return the
 * same failure whatever they are given, while the port listing succeeds with an empty vector, so
 * its caller sees no ports rather than an error.
 */
#include "lib/print_commands.hpp"

namespace quilby {

Result<void> print_thermal(std::string_view, std::string_view, std::optional<std::uint32_t>) {
    return fail("Print failed: receipt printing is not built yet");
}

Result<void> print_thermal_raw(std::span<const std::uint8_t>, std::string_view,
                               std::optional<std::uint32_t>) {
    return fail("Print failed: receipt printing is not built yet");
}

Result<std::vector<std::string>> list_serial_ports() { return std::vector<std::string>{}; }

}  // namespace quilby
