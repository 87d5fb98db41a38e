#pragma once
// The PowerShell side of printing on Windows: the script texts and the reading of what
// PowerShell prints. Pure functions, so they are tested on every system.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilby {

inline constexpr std::string_view LIST_PORTS_SCRIPT =
    "[System.IO.Ports.SerialPort]::GetPortNames()";

/** Every backslash doubled; nothing else changed. */
std::string escape_script_path(std::string_view path);

/** Writes the whole file to the port at once. */
std::string build_print_script(std::string_view temp_path, std::string_view port,
                               std::uint32_t baud_rate);
/** Writes the file in 512-byte chunks with a 30 ms pause between them. */
std::string build_raw_print_script(std::string_view temp_path, std::string_view port,
                                   std::uint32_t baud_rate);

/** The command lines, without the program name "powershell". */
std::vector<std::string> print_script_arguments(std::string_view script);
std::vector<std::string> list_ports_arguments();

/** UTF-8 as it is, with every invalid sequence replaced by U+FFFD. */
std::string decode_utf8_lossy(std::string_view bytes);
/** Unicode white space removed at both ends. */
std::string_view trim_white_space(std::string_view text);

/** "Print failed: " and PowerShell's standard error, decoded and trimmed. */
std::string print_failure_text(std::string_view standard_error);

/**
 * The next port name in decoded listing output from `position` on, which it advances;
 * none at the end. Lines are split at line feeds, trimmed, and empty ones skipped.
 */
std::optional<std::string> next_port_name(std::string_view output, std::size_t& position);
/** Every name of the listing's raw standard output, in its order. */
std::vector<std::string> parse_port_names(std::string_view standard_output);

}  // namespace quilby
