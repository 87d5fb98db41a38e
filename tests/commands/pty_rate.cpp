// Apart from the other tests: the kernel's termios2 header clashes with <termios.h>.
#include "pty_rate.hpp"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace quilby::testing {

std::uint32_t kernel_output_rate(int fd) {
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0) return 0;
    return tio.c_ospeed;
}

}  // namespace quilby::testing
