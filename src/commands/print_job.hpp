#pragma once
// The checks every print job passes and the framing of receipt text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace quilby {

inline constexpr std::array<std::uint32_t, 11> ALLOWED_BAUD_RATES = {
    1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200, 230400};
inline constexpr std::uint32_t DEFAULT_BAUD_RATE = 9600;
inline constexpr std::size_t MAX_RECEIPT_TEXT_BYTES = 65536;
inline constexpr std::size_t MAX_RAW_PAYLOAD_BYTES = 524288;

// Initialise, then character code table 0.
inline constexpr std::array<std::uint8_t, 5> ESC_POS_RECEIPT_HEADER = {0x1B, 0x40, 0x1B, 0x74,
                                                                       0x00};
// Print and feed 2 lines, then feed to the cutter and cut partially.
inline constexpr std::array<std::uint8_t, 7> ESC_POS_RECEIPT_TRAILER = {0x1B, 0x64, 0x02, 0x1D,
                                                                        0x56, 0x42, 0x00};

/** COM1..COM9999, or a /dev/tty* or /dev/cu* name of plain path characters. */
Result<void> validate_port_name(std::string_view port);
/** The rate to use: the given one, or 9600 when none is given; refused when not allowed. */
Result<std::uint32_t> resolve_baud_rate(std::optional<std::uint32_t> baud_rate);
/** Header, the text's bytes unchanged, trailer. */
std::vector<std::uint8_t> build_receipt_job(std::string_view text);

}  // namespace quilby
