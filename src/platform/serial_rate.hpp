#pragma once
// Rates that termios has no constant for, set through the kernel's arbitrary-rate interface.
// Kept apart because its kernel header cannot share a file with <termios.h>.
#include <cstdint>

namespace quilby::platform {

/** Sets input and output rate of an open terminal; 0, or the errno of the failure. */
int set_custom_baud_rate(int fd, std::uint32_t rate);

}  // namespace quilby::platform
