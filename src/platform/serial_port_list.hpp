#pragma once
// The serial ports the system has, as device paths the print commands accept.
#include <filesystem>
#include <string>
#include <vector>

namespace quilby::platform {

inline constexpr const char* SYS_CLASS_TTY = "/sys/class/tty";

/**
 * "/dev/ttyS*", "/dev/ttyUSB*" and "/dev/ttyACM*" for each terminal in `sys_class_tty` that
 * belongs to a device, ordered by kind and then by number; empty when there are none.
 */
std::vector<std::string> list_serial_devices(
    const std::filesystem::path& sys_class_tty = SYS_CLASS_TTY);

}  // namespace quilby::platform
