#include "platform/serial_rate.hpp"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace quilby::platform {

int set_custom_baud_rate(int fd, std::uint32_t rate) {
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0) return errno;
    // Input bits left at zero mean "same as output".
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = rate;
    tio.c_ospeed = rate;
    if (::ioctl(fd, TCSETS2, &tio) != 0) return errno;
    return 0;
}

}  // namespace quilby::platform
